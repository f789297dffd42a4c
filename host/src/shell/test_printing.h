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

#include <memory>
#include <string>

#include "page_channel.h"

namespace quotes::shell {

class TestPrinting {
 public:
  // Sets up the dialog-less path on `view` (whose user content manager is
  // `manager`) if the variable is set, until the result is destroyed;
  // returns null otherwise. A path that has no file URI is reported on
  // stderr and ignored.
  static std::unique_ptr<TestPrinting> InstallIfAsked(WebKitWebView* view,
                                                      WebKitUserContentManager* manager);

  TestPrinting(WebKitWebView* view, WebKitUserContentManager* manager, std::string uri);
  TestPrinting(const TestPrinting&) = delete;
  TestPrinting& operator=(const TestPrinting&) = delete;
  ~TestPrinting();

 private:
  static gboolean OnPrintSignal(WebKitWebView* view, WebKitPrintOperation* op, gpointer self);
  void PrintToFile(WebKitPrintOperation* op) const;

  GWeakRef view_;
  std::string uri_;  // file:// URI of the PDF
  gulong print_signal_ = 0;
  PageChannel channel_;  // window.print
};

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_TEST_PRINTING_H_
