// The program's one window: a GTK window holding the web view on the private
// origin, with the bridge, the link policy and the desktop services wired in.
#ifndef QUOTES_SHELL_MAIN_WINDOW_H_
#define QUOTES_SHELL_MAIN_WINDOW_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "bridge.h"
#include "core/command_table.h"
#include "desktop_look.h"
#include "gtk_desktop.h"
#include "printing.h"
#include "test_printing.h"

namespace quotes::shell {

class MainWindow {
 public:
  // Builds the window and its web view (not shown yet). Commands reach
  // `state`, and list_quotes_page the pages of `list_ahead` (may be null);
  // both must outlive the window. Destroying the window (closing
  // it, or the page/WebDriver closing the view) quits the GTK main loop.
  // Throws std::runtime_error when the page's content filter cannot be made.
  MainWindow(DbState* state, ListReadAhead* list_ahead);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows the window and starts loading the page.
  void Show();

  GtkWindow* window() const { return window_; }

 private:
  GtkWindow* window_;
  GtkDesktop desktop_;
  CommandTable table_;
  WebKitWebView* view_ = nullptr;
  // The page's channels, undone before the table they reach goes.
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<Printing> printing_;
  std::unique_ptr<TestPrinting> test_printing_;  // null unless a test asks for it
  std::unique_ptr<DesktopLook> look_;
};

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_MAIN_WINDOW_H_
