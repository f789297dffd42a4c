// Where the program keeps its data.
#ifndef QUOTES_CORE_APP_DATA_DIR_H_
#define QUOTES_CORE_APP_DATA_DIR_H_

#include <filesystem>
#include <optional>

namespace quotes {

// The per-user application-data folder joined with the identifier
// ($XDG_DATA_HOME, else $HOME/.local/share). nullopt when neither is set.
// Does not create it.
std::optional<std::filesystem::path> AppDataDir();

}  // namespace quotes

#endif  // QUOTES_CORE_APP_DATA_DIR_H_
