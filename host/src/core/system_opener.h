// Handing a link to the desktop's default handler: the one opener, shared by
// the window and the runner.
#ifndef QUOTES_CORE_SYSTEM_OPENER_H_
#define QUOTES_CORE_SYSTEM_OPENER_H_

#include <optional>
#include <string>

namespace quotes {

// Asks the desktop to open `url` with the program registered for its scheme
// and returns without waiting for that program: nullopt once the request was
// accepted, otherwise the system's error text (never empty). Checks nothing
// about `url`; callers apply IsAllowedUrl first. The system's link library is
// loaded on the first call only, so programs that never open a link never
// load it.
std::optional<std::string> OpenWithSystem(const std::string& url);

}  // namespace quotes

#endif  // QUOTES_CORE_SYSTEM_OPENER_H_
