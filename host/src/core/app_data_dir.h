// Where the program keeps its data.
#ifndef QUOTES_CORE_APP_DATA_DIR_H_
#define QUOTES_CORE_APP_DATA_DIR_H_

#include <filesystem>
#include <optional>

namespace quotes {

// The per-user application-data folder (platform::UserDataFolder: %APPDATA%
// on Windows, $XDG_DATA_HOME or $HOME/.local/share elsewhere) joined with the
// identifier. nullopt when the system gives no such folder. Does not create it.
std::optional<std::filesystem::path> AppDataDir();

}  // namespace quotes

#endif  // QUOTES_CORE_APP_DATA_DIR_H_
