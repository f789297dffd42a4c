// Opening the program's database.
#ifndef QUOTES_CORE_DATABASE_H_
#define QUOTES_CORE_DATABASE_H_

#include <filesystem>
#include <memory>
#include <optional>

namespace quotes {

class DbState;

// Opens (creating when missing) the SQLite file at `path`, runs the schema
// batch and the seed row, and wraps the connection in a DbState. Safe to repeat
// on an existing file. Throws DbError (a std::runtime_error carrying SQLite's
// message) on any failure; what it created before the failure stays.
std::unique_ptr<DbState> OpenDatabase(const std::filesystem::path& path);

// The per-user application-data folder joined with the identifier
// ($XDG_DATA_HOME, else $HOME/.local/share). nullopt when neither is set.
// Does not create it.
std::optional<std::filesystem::path> AppDataDir();

}  // namespace quotes

#endif  // QUOTES_CORE_DATABASE_H_
