#include "core/app_data_dir.h"

#include <cstdlib>
#include <string>

#include "core/app_config.h"

namespace quotes {

std::optional<std::filesystem::path> AppDataDir() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / std::string(config::kIdentifier);
}

}  // namespace quotes
