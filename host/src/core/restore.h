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

// Writes, to a temporary beside `beside`, a database of the program's own
// shape filled from `source` (opened from `source_file`): the four tables,
// created as this version creates them (the file's identity is left
// behind: the restored data gets one of its own, see file_identity.h), with
// the rows of the columns both have (what the copy lacks takes the
// column's default; anything else it holds, triggers, views, indexes,
// other tables and columns, stays behind), the id high-water marks, and
// business row 1. Refuses (CommandError, naming it) a file written by a
// newer version (its user_version above ours). Returns the temporary's
// path; the caller removes it.
std::filesystem::path StageOwnShape(const CheckedFile& source,
                                    const std::filesystem::path& source_file,
                                    const std::filesystem::path& beside);

// Replaces the content of `live` (the connection open on `live_file`) by
// that of `source` (opened from `source_file`):
//  1. a checked copy of the current data, `quotes-before-restore-<now>.db`
//     in the backups folder beside `live_file` (WriteCheckedCopy); when the
//     current data is damaged and cannot pass that check, its bytes as
//     they are, `<live_file>.damaged-<now>` beside it (KeepRawCopy);
//  2. StageOwnShape of `source`, beside `live_file`;
//  3. every page of that into `live` with SQLite's backup API: one write
//     transaction, journaled like any other, so a process killed at any
//     instant leaves the old data or the new, whole. The live file keeps
//     its journal mode (the staged file records none of its own).
// Returns the number of quotes now stored. Throws CommandError with the
// reason; when a step fails nothing changed in `live`.
// `live` must have no statement open (the caller holds the DbState lock).
int64_t RestoreInto(Connection& live, const std::filesystem::path& live_file,
                    const CheckedFile& source, const std::filesystem::path& source_file,
                    std::time_t now);

// Whether SQLite finds `live` damaged (PRAGMA quick_check, or a read of it
// failing as malformed or not a database).
bool IsDamaged(Connection& live);

// The number of quotes in `live` now.
int64_t CountQuotes(Connection& live);

}  // namespace quotes::backup

#endif  // QUOTES_CORE_RESTORE_H_
