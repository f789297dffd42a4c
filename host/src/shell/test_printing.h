// Printing without the dialog, for automated tests only.
//
// When QUOTES_PRINT_TO_PDF names an absolute file path at start-up, printing
// the page writes it to that file as a PDF through GTK's "Print to File"
// printer, the same vector path the print dialog's "Print to File" takes, but
// without showing the dialog (which a test cannot drive reliably).
// A WebDriver-controlled view never delivers window.print() to the program,
// so with the variable set window.print is also routed here directly.
// Without the variable, printing is left entirely to WebKit and its dialog.
#ifndef QUOTES_SHELL_TEST_PRINTING_H_
#define QUOTES_SHELL_TEST_PRINTING_H_

#include <webkit2/webkit2.h>

namespace quotes::shell {

// Sets up the dialog-less path on `view` (whose user content manager is
// `manager`) if the variable is set; does nothing otherwise. A path that is
// not absolute is reported on stderr and ignored.
void InstallTestPrinting(WebKitWebView* view, WebKitUserContentManager* manager);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_TEST_PRINTING_H_
