// Opening the program's database at start-up.
#ifndef QUOTES_CORE_OPEN_DATABASE_H_
#define QUOTES_CORE_OPEN_DATABASE_H_

#include <filesystem>
#include <memory>

namespace quotes {

class DbState;

// How long a command's statement waits for another program's lock before it
// fails (the list read-ahead has its own, shorter wait).
inline constexpr int kCommandBusyTimeoutMs = 5000;

// Opens (creating when missing) the SQLite file at `path`, runs the schema
// batch when a table is missing and the seed row when business row 1 is
// missing, and wraps the connection in a DbState whose
// statements wait up to `busy_timeout_ms` for another program's lock. Safe to
// repeat on an existing file. Throws DbError (a std::runtime_error carrying
// SQLite's message) on any failure; what it created before the failure stays.
// A file that needs neither is only read, so a program that holds it open
// for reading (a backup, a sqlite3 session) does not hold up the start.
std::unique_ptr<DbState> OpenDatabase(const std::filesystem::path& path,
                                      int busy_timeout_ms = kCommandBusyTimeoutMs);

}  // namespace quotes

#endif  // QUOTES_CORE_OPEN_DATABASE_H_
