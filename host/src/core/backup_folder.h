// The folder of copies beside the database: listing, rotation, and the
// automatic copy taken when the window starts.
#ifndef QUOTES_CORE_BACKUP_FOLDER_H_
#define QUOTES_CORE_BACKUP_FOLDER_H_

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/backup_names.h"

namespace quotes::backup {

struct CopyEntry {
  CopyName name;
  std::string file_name;
  std::filesystem::path path;
  uint64_t size = 0;
  // Counted only when asked; nullopt when the copy cannot be read.
  std::optional<int64_t> quotes;
};

// The regular files in `folder` whose names ParseCopyName accepts, newest
// first; a missing folder has none. With `count_quotes` each copy's number
// of quotes is read (remembered per file, size and time for the process's
// life: a listing at a hundred thousand quotes does not read every copy
// again).
std::vector<CopyEntry> ListCopies(const std::filesystem::path& folder, bool count_quotes);

// Deletes the oldest automatic copies in `folder` beyond the newest `keep`.
// Copies taken before a restore and files of other names are never touched.
// Returns the number deleted; failures to delete are skipped.
int RotateAutomaticCopies(const std::filesystem::path& folder, int keep = kKeptAutomaticCopies);

// Whether the data changed since the newest automatic copy: the database
// file (or its write-ahead log) was written at or after the copy was. Every
// commit writes the file, so no change is missed; an equal time counts as a
// change, so the worst case is one copy too many.
bool ChangedSince(const std::filesystem::path& db_file, const std::filesystem::path& copy);

enum class AutoCopy { kWritten, kRecentEnough, kUnchanged };

// Takes the automatic copy when it is due: there is none, or the newest is
// 24 hours old or more and the data changed since (ChangedSince). The copy
// is read on a read-only connection of its own, so the program's connection
// can go on meanwhile; then the rotation runs. Throws CommandError with the
// reason when writing fails (nothing half-written is left under a copy's name).
AutoCopy TakeAutomaticCopyIfDue(const std::filesystem::path& db_file, std::time_t now);

// The newest copy in `folder` that passes CheckedFile, with its number of
// quotes; nullopt when none does.
struct GoodCopy {
  CopyEntry entry;
  int64_t quotes = 0;
};
std::optional<GoodCopy> NewestGoodCopy(const std::filesystem::path& folder);

}  // namespace quotes::backup

#endif  // QUOTES_CORE_BACKUP_FOLDER_H_
