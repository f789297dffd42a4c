// Handing links to the system's default handlers.
#ifndef QUOTES_SHELL_SYSTEM_LINKS_H_
#define QUOTES_SHELL_SYSTEM_LINKS_H_

#include <optional>
#include <string>

namespace quotes::shell {

// Asks the desktop to open `uri` with the program registered for its scheme
// and returns without waiting for that program. Returns nullopt once the
// request was accepted, otherwise the system's error text.
std::optional<std::string> OpenWithSystem(const std::string& uri);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_SYSTEM_LINKS_H_
