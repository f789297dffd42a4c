// Letting WebKitWebDriver drive the program in end-to-end tests.
//
// WebKitWebDriver starts the program with WEBKIT_INSPECTOR_SERVER set; that
// variable alone switches automation on, so no command-line option exists.
#ifndef QUOTES_SHELL_AUTOMATION_H_
#define QUOTES_SHELL_AUTOMATION_H_

#include <webkit2/webkit2.h>

namespace quotes::shell {

// True when the program was started by a WebDriver server.
bool UnderAutomation();

// Allows automation on `context` and hands `view` (the program's one view,
// which must have been created as controlled by automation) to each session
// that asks for a browsing context. The application name reported to the
// client is "quotes" (a client must omit browserName or use that name), its
// version the program's (core/version.h).
void EnableAutomation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_AUTOMATION_H_
