// Printing the quote and saving it as PDF: the shell's half.
//
// The page lays the quote out into sheets itself (it needs the size of the
// printable area for that), so printing is a short conversation, reached
// through the object window.__MARROWFIELD_PRINT__ whose methods return
// promises (rejections carry the reason as text):
//
//   pageSize()          -> {width, height}: the printable area, in points,
//                          of the paper that printing and saving use now.
//   choosePrinter(name) -> {width, height} of the chosen paper, or null when
//                          the print dialog was cancelled. The dialog starts
//                          from the printer and settings chosen last in this
//                          run and proposes `name` for "Print to File", in
//                          the folder a PDF was last put in.
//   print()             -> null once the sheets went to the printer chosen by
//                          the last accepted choosePrinter.
//
// choosePrinter and print are one GtkPrintOperation (inside a sandbox GTK
// shows the print portal's dialog): WebKit prints the sheets into a
// temporary PDF, whose pages the operation draws for the chosen printer.
//   savePdf(name)       -> the path written, or null when the save dialog
//                          was cancelled (nothing changes then). The file is
//                          replaced safely: temporary file, then rename.
//
// Every PDF the program writes is drawn again through poppler and cairo,
// which embed only the glyphs used: saving is compacted (pdf_compact.h), and
// the print dialog's "Print to File" is drawn so by the operation.
//
// Under automated tests, QUOTES_PRINT_TO_PDF (an absolute path) makes
// choosePrinter choose "Print to File" into that path without a dialog, and
// QUOTES_PRINT_PAPER (a GTK paper name such as iso_a4 or na_letter) then sets
// the paper; neither is read otherwise.
#ifndef QUOTES_SHELL_PRINTING_H_
#define QUOTES_SHELL_PRINTING_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "page_channel.h"

namespace quotes::shell {

class Printing {
 public:
  // Puts the object into private-origin pages of `manager` and serves it
  // for `view` until destroyed; dialogs are kept above `window`. `view` and
  // `window` must outlive the calls. A job under way when it is destroyed
  // still answers its call.
  Printing(WebKitUserContentManager* manager, WebKitWebView* view, GtkWindow* window);
  Printing(const Printing&) = delete;
  Printing& operator=(const Printing&) = delete;
  ~Printing();

  struct State;

 private:
  std::unique_ptr<State> state_;  // before the channel, whose calls use it
  PageChannel channel_;
};

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_PRINTING_H_
