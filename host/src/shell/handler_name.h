// Checking that a page channel's script talks to its own message handler.
#ifndef QUOTES_SHELL_HANDLER_NAME_H_
#define QUOTES_SHELL_HANDLER_NAME_H_

#include <string>
#include <string_view>

namespace quotes::shell {

// Whether `script` names window.webkit.messageHandlers.<name> as a whole
// member name: followed by whatever ends a JavaScript name (".", ";", ")",
// a space, the end), not by more name characters, so "marrowfieldPrint"
// is not found in "messageHandlers.marrowfieldPrintX".
inline bool ScriptNamesHandler(std::string_view script, std::string_view name) {
  const std::string member = "messageHandlers." + std::string(name);
  for (size_t at = script.find(member); at != std::string_view::npos;
       at = script.find(member, at + 1)) {
    const size_t end = at + member.size();
    if (end == script.size()) return true;
    const char next = script[end];
    const bool name_char = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
                           (next >= '0' && next <= '9') || next == '_' || next == '$' ||
                           static_cast<unsigned char>(next) >= 0x80;
    if (!name_char) return true;
  }
  return false;
}

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_HANDLER_NAME_H_
