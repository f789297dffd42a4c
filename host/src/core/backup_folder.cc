/*
 * Lists, rotates and takes the backup copies in the folder beside the database. ListCopies scans
 * for regular files whose names parse as copy names, sorts them newest first and can attach each
 * file's quote count. Counts come from a process-wide cache keyed by path and kept while size and
 * write time match. RotateAutomaticCopies, TakeAutomaticCopyIfDue and NewestGoodCopy each work
 * from that listing. The automatic copy is written through WriteCheckedCopy, and the rotation runs
 * after it.
 */
#include "core/backup_folder.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>

#include "core/checked_copy.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/open_database.h"
#include "core/platform_file.h"

namespace quotes::backup {
namespace {

namespace fs = std::filesystem;

// Minimum age of the newest automatic copy before another is due, measured from the file's write
// time rather than the time in its name.
constexpr auto kAutomaticEvery = std::chrono::hours(24);

std::optional<int64_t> CountQuotes(const fs::path& file) {
  try {
    Connection conn =
        Connection::Open(platform::PathToUtf8(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                         kCommandBusyTimeoutMs);
    Statement st = conn.Prepare("SELECT count(*) FROM quotes");
    st.StepOneRow();
    return st.Int(0);
  } catch (const DbError&) {
    // Any DbError, such as a file that is not a database or lacks the quotes table, gives nullopt,
    // so one unreadable copy does not fail the whole listing.
    return std::nullopt;
  }
}

// The counts of copies already read, by path, valid while size and time hold.
std::optional<int64_t> CachedCount(const fs::path& file, uint64_t size) {
  struct Known {
    uint64_t size;
    fs::file_time_type time;
    std::optional<int64_t> quotes;
  };
  static std::mutex mu;
  static std::map<std::string, Known> known;
  std::error_code ec;
  // When the time cannot be read, ec stays set, so the cache is neither consulted nor filled and
  // the file is counted afresh on every call.
  const fs::file_time_type time = fs::last_write_time(file, ec);
  const std::string key = platform::PathToUtf8(file);
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = known.find(key);
    if (!ec && it != known.end() && it->second.size == size && it->second.time == time) {
      return it->second.quotes;
    }
  }
  // The count runs outside the lock, so listings do not wait on each other's reads; two callers
  // may count the same file, and the later store wins.
  std::optional<int64_t> quotes = CountQuotes(file);
  if (!ec) {
    std::lock_guard<std::mutex> lock(mu);
    known[key] = Known{size, time, quotes};
  }
  return quotes;
}

fs::file_time_type WrittenAt(const fs::path& file) {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(file, ec);
  return ec ? fs::file_time_type::min() : t;
}

}  // namespace

std::vector<CopyEntry> ListCopies(const fs::path& folder, bool count_quotes) {
  std::vector<CopyEntry> copies;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file_name = platform::PathToUtf8(it->path().filename());
    std::optional<CopyName> name = ParseCopyName(file_name);
    if (!name) continue;
    std::error_code entry_ec;
    // symlink_status does not follow links, so a symlink carrying a copy's name is skipped.
    if (!fs::is_regular_file(it->symlink_status(entry_ec))) continue;
    CopyEntry entry{*name, file_name, it->path(), 0, std::nullopt};
    entry.size = it->file_size(entry_ec);
    // An unreadable size becomes 0, and that 0 is then part of the cache key in CachedCount.
    if (entry_ec) entry.size = 0;
    copies.push_back(std::move(entry));
  }
  std::sort(copies.begin(), copies.end(),
            [](const CopyEntry& a, const CopyEntry& b) { return a.name.NewerThan(b.name); });
  if (count_quotes) {
    for (CopyEntry& c : copies) c.quotes = CachedCount(c.path, c.size);
  }
  return copies;
}

int RotateAutomaticCopies(const fs::path& folder, int keep) {
  int seen = 0;
  int removed = 0;
  for (const CopyEntry& c : ListCopies(folder, false)) {
    if (c.name.kind != CopyKind::kAutomatic) continue;
    // Only automatic copies are counted, newest first. With keep 10, the eleventh and later are
    // removed, and a removal that fails is simply not counted.
    if (++seen <= keep) continue;
    std::error_code ec;
    if (fs::remove(c.path, ec)) ++removed;
  }
  return removed;
}

bool ChangedSince(const fs::path& db_file, const fs::path& copy) {
  fs::path wal = db_file;
  wal += "-wal";
  const fs::file_time_type copied = WrittenAt(copy);
  // Example: copy written at 10:00, database at 09:00, log at 10:00 gives a maximum of 10:00,
  // which is at least 10:00, so it counts as changed. A missing log yields min() and drops out of
  // the max.
  return std::max(WrittenAt(db_file), WrittenAt(wal)) >= copied;
}

AutoCopy TakeAutomaticCopyIfDue(const fs::path& db_file, std::time_t now) {
  const fs::path folder = FolderFor(db_file);
  std::optional<CopyEntry> newest;
  // The listing is newest first, so the first automatic entry is the newest automatic copy, and
  // before-restore copies in between are passed over.
  for (CopyEntry& c : ListCopies(folder, false)) {
    if (c.name.kind == CopyKind::kAutomatic) {
      newest = std::move(c);
      break;
    }
  }
  if (newest) {
    if (fs::file_time_type::clock::now() - WrittenAt(newest->path) < kAutomaticEvery) {
      return AutoCopy::kRecentEnough;
    }
    if (!ChangedSince(db_file, newest->path)) return AutoCopy::kUnchanged;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The second test rejects a name that exists but is not a folder. The message then says so, and
  // otherwise it gives the system's reason.
  if (ec || !fs::is_directory(folder)) {
    const std::string cause = ec ? ec.message() : std::string();
    throw CommandError("cannot create the backups folder " + platform::PathToUtf8(folder) + ": " +
                       (fs::exists(fs::symlink_status(folder, ec))
                            ? std::string("something that is not a folder has its name")
                            : cause));
  }
  try {
    Connection source =
        Connection::Open(platform::PathToUtf8(db_file), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                         kCommandBusyTimeoutMs);
    // The name comes from `now`, with a serial added when another copy already took that second.
    WriteCheckedCopy(source.handle(), FreeCopyPath(folder, CopyKind::kAutomatic, now));
  } catch (const CommandError& e) {
    throw CommandError("cannot write a copy in " + platform::PathToUtf8(folder) + ": " + e.what());
  }
  // Runs only after a successful write, with the default keep; the number removed is not used.
  RotateAutomaticCopies(folder);
  return AutoCopy::kWritten;
}

std::optional<GoodCopy> NewestGoodCopy(const fs::path& folder) {
  // Copies of both kinds are tried, newest first, and each try opens and fully checks the file
  // before the next is considered.
  for (CopyEntry& c : ListCopies(folder, false)) {
    try {
      const int64_t quotes = CheckedFile(c.path).quotes();
      return GoodCopy{std::move(c), quotes};
    } catch (const CommandError&) {
      // A damaged copy is passed over for the one before it.
    }
  }
  return std::nullopt;
}

}  // namespace quotes::backup
