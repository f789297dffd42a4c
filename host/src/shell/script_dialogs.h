// The page's alert, confirmation and prompt dialogs, titled with the
// program's name instead of WebKit's "JavaScript - <address of the page>".
//
// Under WebDriver WebKit keeps drawing these dialogs itself (and does not ask
// the view), so WebDriver's user-prompt commands still see and answer them.
#ifndef QUOTES_SHELL_SCRIPT_DIALOGS_H_
#define QUOTES_SHELL_SCRIPT_DIALOGS_H_

#include <webkit2/webkit2.h>

namespace quotes::shell {

// Connects to `view`'s script-dialog signal: each dialog is a GTK message
// dialog, modal over the view's window, answered asynchronously (no nested
// main loop). Must be called once per view.
void InstallScriptDialogs(WebKitWebView* view);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_SCRIPT_DIALOGS_H_
