// Restoring a checked copy into the program's open database.
#ifndef QUOTES_CORE_RESTORE_H_
#define QUOTES_CORE_RESTORE_H_

#include <cstdint>
#include <ctime>
#include <filesystem>

namespace quotes {
class Connection;
}

namespace quotes::backup {

class CheckedFile;

// Refuses (CommandError) when `file` is the database open at `live_file`:
// restoring a file onto itself would only wait for its own lock.
void RefuseLiveFile(const std::filesystem::path& file, const std::filesystem::path& live_file);

// Replaces the content of `live` (the connection open on `live_file`) by
// that of `source`:
//  1. a checked copy of the current data, `quotes-before-restore-<now>.db`
//     in the backups folder beside `live_file` (WriteCheckedCopy);
//  2. every page of `source` into `live` with SQLite's backup API: one write
//     transaction, journaled like any other, so a process killed at any
//     instant leaves the old data or the new, whole;
//  3. the tables and the business row the program needs, should the copy
//     lack them (the start-up's own safe-to-repeat statements).
// Returns the number of quotes now stored. Throws CommandError with the
// reason; when step 1 or 2 fails nothing changed in `live`.
// `live` must have no statement open (the caller holds the DbState lock).
int64_t RestoreInto(Connection& live, const std::filesystem::path& live_file,
                    const CheckedFile& source, std::time_t now);

// The number of quotes in `live` now.
int64_t CountQuotes(Connection& live);

}  // namespace quotes::backup

#endif  // QUOTES_CORE_RESTORE_H_
