// Keeps every frame on the private origin. A navigation or new-window request
// that the user started (a click) to an http, https, mailto or tel link is
// handed to the system's default handler (this also covers links with
// target=_blank and Ctrl/Shift clicks); every other one is ignored.
#ifndef QUOTES_SHELL_NAVIGATION_POLICY_H_
#define QUOTES_SHELL_NAVIGATION_POLICY_H_

#include <string_view>

#include <webkit2/webkit2.h>

namespace quotes::shell {

enum class Destination { kPrivateOrigin, kSystemHandler, kIgnore };

// Classifies a URI by its scheme (case-insensitive) and, for the private
// scheme, its host.
Destination Classify(std::string_view uri);

// Connects the policy to `view`'s decide-policy and create signals.
void InstallNavigationPolicy(WebKitWebView* view);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_NAVIGATION_POLICY_H_
