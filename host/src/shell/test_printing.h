// Printing without the dialog, for automated tests only.
//
// When QUOTES_PRINT_TO_PDF names a file path at start-up, window.print()
// writes the page to that file as a PDF through GTK's "Print to File"
// printer, the same vector path the print dialog uses, but without showing
// the dialog (which a test cannot drive reliably). Without the variable
// printing is left entirely to WebKit and its dialog.
#ifndef QUOTES_SHELL_TEST_PRINTING_H_
#define QUOTES_SHELL_TEST_PRINTING_H_

#include <webkit2/webkit2.h>

namespace quotes::shell {

// Connects the dialog-less path to `view` if the variable is set.
void InstallTestPrinting(WebKitWebView* view);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_TEST_PRINTING_H_
