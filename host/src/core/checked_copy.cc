#include "core/checked_copy.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

#include "core/errors.h"
#include "core/field_sql.h"
#include "core/file_moves.h"
#include "core/open_database.h"
#include "core/platform_file.h"
#include "core/schema.h"
#include "core/records.h"
#include "core/stale_temporaries.h"

namespace quotes::backup {
namespace {

namespace fs = std::filesystem;

// Every column of `quotes` the program reads: a table that lacks one is not
// this program's.
constexpr const char* kCountQuotes =
    "SELECT count(*) FROM (SELECT id,quote_number,customer_name,customer_email,customer_phone,"
    "customer_address,quote_date,valid_until,items,subtotal,tax,total,notes,currency,"
    "discount_type,discount_value,status,created_at FROM quotes)";
static_assert(ListsColumns(kCountQuotes, "SELECT count(*) FROM (SELECT ", kQuoteFields,
                           ",created_at FROM quotes)"));

// Pages per step of a copy: about 4 MB at the default page size. Between
// steps the source is unlocked, so the window's saves wait at most one step.
constexpr int kPagesPerStep = 1024;

// Opens `path` without URI names; a failure throws CommandError with
// SQLite's text and the system's reason ("Permission denied") when it has one.
Connection OpenExplained(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const std::string system =
        db != nullptr ? platform::SystemErrorText(sqlite3_system_errno(db)) : std::string();
    sqlite3_close_v2(db);
    if (!system.empty()) message += " (" + system + ")";
    throw CommandError(message);
  }
  sqlite3_close_v2(db);
  try {
    return Connection::Open(path, flags | SQLITE_OPEN_NOMUTEX, kCommandBusyTimeoutMs);
  } catch (const DbError& e) {
    throw CommandError(e.what());
  }
}

// Copies the main database of `from` into that of `to` with the backup API,
// in steps, waiting out short locks. Throws CommandError with SQLite's text.
void CopyPages(sqlite3* from, sqlite3* to, int pages_per_step) {
  sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
  if (copy == nullptr) throw CommandError(sqlite3_errmsg(to));
  int rc = SQLITE_OK;
  do {
    rc = BackupStepWaiting(copy, pages_per_step);
  } while (rc == SQLITE_OK);
  // Rolls back what the destination took in on any failure.
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) {
    std::string message =
        sqlite3_errcode(to) != SQLITE_OK ? sqlite3_errmsg(to) : sqlite3_errstr(rc);
    // "disk I/O error" alone does not say that the disk is full.
    const std::string system = platform::SystemErrorText(sqlite3_system_errno(to));
    if (!system.empty()) message += " (" + system + ")";
    throw CommandError(message);
  }
}

}  // namespace

fs::path TemporaryBeside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The name RemoveStaleTemporaries knows, so a killed copy is swept later.
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "." + string.
    std::string name = ".";
    name += platform::PathToUtf8(target.filename());
    name += ".tmp-";
    name += std::to_string(platform::ProcessId());
    name += '-';
    name += std::to_string(counter.fetch_add(1));
    name += '-';
    name += std::to_string(stamp % 1000000);
    fs::path temp = folder / platform::PathFromUtf8(name);
    if (!fs::exists(fs::symlink_status(temp, ec))) return temp;
  }
  throw CommandError("no free temporary name in " + platform::PathToUtf8(folder));
}

CheckedFile::CheckedFile(const fs::path& file)
    : conn_([&] {
        std::error_code ec;
        const fs::file_status st = fs::status(file, ec);
        if (ec || !fs::exists(st)) {
          throw CommandError(
              ec ? ec.message()
                 : std::make_error_code(std::errc::no_such_file_or_directory).message());
        }
        if (fs::is_directory(st)) throw CommandError("it is a folder, not a file");
        if (fs::is_regular_file(st) && fs::file_size(file, ec) == 0 && !ec) {
          throw CommandError("the file is empty");
        }
        return OpenExplained(platform::PathToUtf8(file), SQLITE_OPEN_READONLY);
      }()) {
  try {
    conn_.ExecBatch("BEGIN");
    {
      Statement check = conn_.Prepare("PRAGMA integrity_check(1)");
      if (!check.Step()) throw CommandError("the integrity check gave no answer");
      const std::optional<std::string_view> verdict = check.TextIfReadable(0);
      if (!verdict || *verdict != "ok") {
        // SQLite's report spans lines ("*** in database main ***\nPage 5: ...").
        std::string report(verdict.value_or("?"));
        for (char& c : report) {
          if (c == '\n') c = ' ';
        }
        throw CommandError("the file is damaged: " + report);
      }
    }
    // One statement at a time: finalizing a finished one would clear the
    // error code the catch below reads.
    {
      Statement has_quotes =
          conn_.Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='quotes'");
      if (!has_quotes.Step()) {
        throw CommandError("it has no quotes table: not a Marrowfield Quotes database");
      }
    }
    {
      Statement version = conn_.Prepare("PRAGMA user_version");
      version.StepOneRow();
      user_version_ = version.Int(0);
    }
    if (user_version_ > schema::kUserVersion) {
      throw CommandError("it was written by a newer version of Marrowfield Quotes (file version " +
                         std::to_string(user_version_) + "; this version reads up to " +
                         std::to_string(schema::kUserVersion) + ")");
    }
    Statement count = conn_.Prepare(kCountQuotes);
    count.StepOneRow();
    quotes_ = count.Int(0);
  } catch (const DbError& e) {
    const int code = sqlite3_errcode(conn_.handle()) & 0xff;
    if (code == SQLITE_ERROR) {
      throw CommandError(std::string("not a Marrowfield Quotes database: ") + e.what());
    }
    if (code == SQLITE_CORRUPT) throw CommandError(std::string("the file is damaged: ") + e.what());
    throw CommandError(e.what());
  }
}

int BackupStepWaiting(sqlite3_backup* copy, int pages) {
  // How often a step that finds a lock is tried again, 10 ms apart.
  constexpr int kBusyRetries = kCommandBusyTimeoutMs / 10;
  int rc = sqlite3_backup_step(copy, pages);
  for (int busy = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && busy < kBusyRetries; ++busy) {
    sqlite3_sleep(10);
    rc = sqlite3_backup_step(copy, pages);
  }
  return rc;
}

int64_t WriteCheckedCopy(sqlite3* source, const fs::path& target) {
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  if (fs::is_directory(st)) throw CommandError("it is a folder: choose a file name");
  const char* source_file = sqlite3_db_filename(source, "main");
  if (fs::exists(st) && source_file != nullptr && *source_file != '\0' &&
      fs::equivalent(platform::PathFromUtf8(source_file), target, ec)) {
    throw CommandError("that file is the database in use: choose another");
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) {
    throw CommandError("no such folder: " + platform::PathToUtf8(folder));
  }
  RemoveStaleTemporaries(folder);

  const fs::path temp = TemporaryBeside(target);
  auto remove_temp = [&] {
    std::error_code ignored;
    fs::remove(temp, ignored);
  };
  int64_t quotes = 0;
  try {
    // Created here first: SQLite's own attempt names no reason when the
    // folder takes no new file.
    if (std::optional<std::string> error = platform::CreateNewFile(temp)) {
      throw CommandError(*error);
    }
    {
      Connection copy =
          OpenExplained(platform::PathToUtf8(temp), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      // No journal beside the temporary (nothing to roll back: a failed copy
      // is thrown away), and the commit flushes the file to disk.
      copy.ExecBatch("PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL;");
      CopyPages(source, copy.handle(), kPagesPerStep);
    }
    try {
      quotes = CheckedFile(temp).quotes();
    } catch (const CommandError& e) {
      throw CommandError(std::string("the copy failed its check: ") + e.what());
    }
  } catch (const DbError& e) {
    remove_temp();
    throw CommandError(e.what());
  } catch (...) {
    remove_temp();
    throw;
  }
  if (std::optional<std::string> error = platform::MoveReplacing(temp, target)) {
    remove_temp();
    throw CommandError(*error);
  }
  return quotes;
}

}  // namespace quotes::backup
