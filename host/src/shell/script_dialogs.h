// The page's alert, confirmation and prompt dialogs carry the program's name
// as their title instead of WebKit's "JavaScript - <address of the page>".
//
// WebKit still draws and runs the dialogs itself: a dialog the program drew
// on its own would be invisible to WebKit's automation (WebDriver's user
// prompts), and the end-to-end tests answer these dialogs through it. Only
// the title text of WebKit's own dialog is replaced, right after WebKit has
// built it and before it is first drawn.
#ifndef QUOTES_SHELL_SCRIPT_DIALOGS_H_
#define QUOTES_SHELL_SCRIPT_DIALOGS_H_

#include <webkit2/webkit2.h>

namespace quotes::shell {

// Connects to `view`'s script-dialog signal. Must be called once per view.
void InstallScriptDialogTitles(WebKitWebView* view);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_SCRIPT_DIALOGS_H_
