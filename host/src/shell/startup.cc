#include "startup.h"

#include <filesystem>
#include <stdexcept>

#include "core/app_config.h"
#include "core/app_data_dir.h"
#include "core/db_state.h"
#include "core/open_database.h"

namespace quotes::shell {

std::unique_ptr<DbState> OpenProgramData() {
  std::optional<std::filesystem::path> dir = AppDataDir();
  if (!dir) {
    throw std::runtime_error("no application-data folder: neither XDG_DATA_HOME nor HOME is set");
  }
  std::filesystem::create_directories(*dir);  // throws filesystem_error naming the path
  if (!std::filesystem::is_directory(*dir)) {
    throw std::runtime_error(dir->string() + " is not a folder");
  }
  return OpenDatabase(*dir / config::kDatabaseFileName);
}

}  // namespace quotes::shell
