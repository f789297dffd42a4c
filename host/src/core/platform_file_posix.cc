/*
 * Passes paths and arguments to the system as the same bytes, since POSIX takes UTF-8 unchanged,
 * and finds the data folder by the XDG rule.
 */
#include <cstdlib>

#include "core/platform_file.h"

namespace quotes::platform {

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  return path.string();
}

std::optional<std::filesystem::path> UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty or relative XDG_DATA_HOME is ignored, and the folder falls back to HOME.
  if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home) / ".local" / "share";
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

}  // namespace quotes::platform
