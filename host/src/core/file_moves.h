// Moving whole files into place, durably: the platform edge of the backups.
#ifndef QUOTES_CORE_FILE_MOVES_H_
#define QUOTES_CORE_FILE_MOVES_H_

#include <filesystem>
#include <optional>
#include <string>

namespace quotes::platform {

// Renames `from` to `to` in one step, replacing a file at `to`, and makes
// the rename itself durable (POSIX: rename, then fsync of the folder;
// Windows: MoveFileExW with write-through). Both must be on one volume.
// nullopt on success, else the system's error text; `from` then stays.
std::optional<std::string> MoveReplacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

// Creates the empty file `path`, which must not exist yet. nullopt on
// success, else the system's error text ("Permission denied").
std::optional<std::string> CreateNewFile(const std::filesystem::path& path);

// The system's text for the last error a SQLite VFS call saw
// (sqlite3_system_errno): strerror on POSIX, FormatMessage on Windows.
// Empty for 0.
std::string SystemErrorText(int code);

// This process's id, for names of temporary files.
unsigned long ProcessId();

// Whether a process with the id `pid` runs now (possibly another program
// that was given the number since). Unknown counts as running.
bool ProcessRunning(unsigned long pid);

}  // namespace quotes::platform

#endif  // QUOTES_CORE_FILE_MOVES_H_
