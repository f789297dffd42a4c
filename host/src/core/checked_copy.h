// Checked copies of a quotes database: the one check every copy passes
// before it is trusted, and writing a copy that passed it.
#ifndef QUOTES_CORE_CHECKED_COPY_H_
#define QUOTES_CORE_CHECKED_COPY_H_

#include <cstdint>
#include <filesystem>

#include "core/connection.h"

struct sqlite3;
struct sqlite3_backup;

namespace quotes::backup {

// A file opened read-only that passed the check: SQLite opens it,
// `PRAGMA integrity_check` says "ok", and it has the `quotes` table with
// every column the program reads. The connection holds a read transaction
// from the check on, so the content checked is the content a restore takes,
// whatever another program does to the file meanwhile.
class CheckedFile {
 public:
  // Throws CommandError with the reason when `file` does not pass: it is
  // missing, a folder, empty, unreadable, not a database, damaged, or no
  // quotes database, or written by a newer version. Opening takes no URI and never creates
  // anything.
  explicit CheckedFile(const std::filesystem::path& file);

  int64_t quotes() const { return quotes_; }
  // PRAGMA user_version; one above schema::kUserVersion is refused.
  int64_t user_version() const { return user_version_; }
  sqlite3* handle() const { return conn_.handle(); }

 private:
  Connection conn_;
  int64_t quotes_ = 0;
  int64_t user_version_ = 0;
};

// Copies the main database of `source` (read consistently, in steps that
// let other connections commit between them; a change meanwhile starts the
// copy over) into a temporary file in the folder of `target`, flushed to
// disk by SQLite's commit, checks it as CheckedFile does, and only then
// renames it to `target`, replacing a file there. Returns the copy's number
// of quotes. On failure throws CommandError with the reason; the temporary
// file is removed and `target` is as it was. `target` must not be the
// database `source` has open (checked: refused).
int64_t WriteCheckedCopy(sqlite3* source, const std::filesystem::path& target);

// A free name for a temporary beside `target`, of the pattern the start-up
// sweep (RemoveLeftoverTemporaries) knows, so a killed writer's file goes.
// Throws CommandError when no name is free.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// Runs one sqlite3_backup_step of `copy` over `pages` pages (-1: all that
// are left). While the source or the destination is locked the step is
// tried again, 10 ms apart, for about kCommandBusyTimeoutMs, as long as a
// command waits for a lock. Returns the code of the last step: SQLITE_OK
// (more to copy), SQLITE_DONE, SQLITE_BUSY or SQLITE_LOCKED when the lock
// outlasted the wait, or the error. Never finishes `copy`.
int BackupStepWaiting(sqlite3_backup* copy, int pages);

}  // namespace quotes::backup

#endif  // QUOTES_CORE_CHECKED_COPY_H_
