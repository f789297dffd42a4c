// Closing the window gives the page a moment to put its unsaved work aside.
//
// The page writes what the user typed and has not saved to the recovery file
// about once a second; the last second would be lost when the window simply
// went. So a close asked for by the user (the window's close button, the
// window manager, Alt+F4) first awaits the page's
// window.__MARROWFIELD_BEFORE_CLOSE__() when the page defines it, for at
// most kCloseWaitMs, and then destroys the window. A second close request
// while waiting destroys it at once.
#ifndef QUOTES_SHELL_CLOSE_FLUSH_H_
#define QUOTES_SHELL_CLOSE_FLUSH_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quotes::shell {

inline constexpr unsigned kCloseWaitMs = 2000;

// `window` holds `view`; both live until the window is destroyed.
void InstallCloseFlush(GtkWindow* window, WebKitWebView* view);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_CLOSE_FLUSH_H_
