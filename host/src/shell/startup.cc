#include "startup.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/app_config.h"
#include "core/app_data_dir.h"
#include "core/backup_names.h"
#include "core/db_state.h"
#include "core/open_database.h"
#include "core/stale_temporaries.h"
#include "damaged_start.h"

namespace quotes::shell {

std::unique_ptr<DbState> OpenProgramData(std::filesystem::path* db_file) {
  std::optional<std::filesystem::path> dir = AppDataDir();
  if (!dir) {
    throw std::runtime_error("no application-data folder: neither XDG_DATA_HOME nor HOME is set");
  }
  std::filesystem::create_directories(*dir);  // throws filesystem_error naming the path
  if (!std::filesystem::is_directory(*dir)) {
    throw std::runtime_error(dir->string() + " is not a folder");
  }
  const std::filesystem::path file = *dir / config::kDatabaseFileName;
  *db_file = file;
  // What copies, restores and exports killed midway left: their processes
  // are gone, so nothing writes those files any more.
  RemoveLeftoverTemporaries(*dir);
  RemoveLeftoverTemporaries(backup::FolderFor(file));
  // Never an empty database in place of earlier data without asking.
  std::string problem;
  switch (OfferEarlierData(file, &problem)) {
    case MissingStart::kFirstStart:
    case MissingStart::kStartNew:
    case MissingStart::kRestored:
      break;
    case MissingStart::kQuit:
      throw std::runtime_error(file.string() +
                               " is missing, and the earlier data was left as it is");
    case MissingStart::kRestoreFailed:
      throw std::runtime_error(problem + ": " + file.string());
  }
  try {
    return OpenDatabase(file);
  } catch (const std::exception& e) {
    // SQLite's texts ("unable to open database file") name no file.
    throw std::runtime_error(std::string(e.what()) + ": " + file.string());
  }
}

}  // namespace quotes::shell
