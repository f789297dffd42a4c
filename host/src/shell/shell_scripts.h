// The scripts the shell puts into the page: scripts/*.js, built into the
// program by embed_tool as they are (ESLint reads the same files).
#ifndef QUOTES_SHELL_SHELL_SCRIPTS_H_
#define QUOTES_SHELL_SHELL_SCRIPTS_H_

#include <string>
#include <string_view>

namespace quotes::shell {

// The text of scripts/<name> ("bridge.js"). Every name the shell asks for is
// built in by CMakeLists.txt; a missing one is a broken build and aborts.
std::string ShellScript(std::string_view name);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_SHELL_SCRIPTS_H_
