/*
 * Finds a built-in script by exact name, scanning the table in order, and returns a copy of its
 * bytes.
 */
#include "shell_scripts.h"

#include <glib.h>

#include "embedded_file.h"

namespace quotes::shell {

std::string ShellScript(std::string_view name) {
  for (size_t i = 0; i < kShellScripts_count; ++i) {
    const EmbeddedFile& file = kShellScripts[i];
    if (name == file.name) {
      return std::string(reinterpret_cast<const char*>(file.data), file.size);
    }
  }
  g_error("the script %.*s is not built into the program", static_cast<int>(name.size()),
          name.data());
}

}  // namespace quotes::shell
