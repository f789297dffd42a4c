/*
 * Joins the platform's per-user data folder with the program identifier as one path component;
 * when the platform gives no base folder, nullopt passes through.
 */
#include "core/app_data_dir.h"

#include <string>

#include "core/app_config.h"
#include "core/platform_file.h"

namespace quotes {

std::optional<std::filesystem::path> AppDataDir() {
  std::optional<std::filesystem::path> base = platform::UserDataFolder();
  if (!base) return std::nullopt;
  return *base / std::string(config::kIdentifier);
}

}  // namespace quotes
