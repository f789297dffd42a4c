#include "core/damaged_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

#include "core/backup_names.h"
#include "core/checked_copy.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/file_moves.h"
#include "core/open_database.h"
#include "core/platform_file.h"

namespace quotes::backup {

namespace fs = std::filesystem;

std::optional<std::string> DamageOf(const fs::path& db_file) {
  std::error_code ec;
  if (!fs::is_regular_file(db_file, ec)) return std::nullopt;
  // Read-write, as the start-up opens it: a hot journal is rolled back as
  // it would be there, where a read-only look would stop at it.
  sqlite3* db = nullptr;
  const int open_rc = sqlite3_open_v2(platform::PathToUtf8(db_file).c_str(), &db,
                                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::optional<std::string> damage;
  auto judge = [&](int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) damage = sqlite3_errmsg(db);
    return rc == SQLITE_OK;
  };
  if (open_rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kCommandBusyTimeoutMs);
    for (const char* sql :
         {"SELECT count(*) FROM sqlite_master", "SELECT * FROM quotes ORDER BY id DESC LIMIT 1",
          "SELECT * FROM business LIMIT 1"}) {
      sqlite3_stmt* st = nullptr;
      int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
      if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
          rc = SQLITE_OK;
        else
          rc = sqlite3_extended_errcode(db);
      }
      sqlite3_finalize(st);
      if (!judge(rc)) break;
    }
  }
  sqlite3_close_v2(db);
  return damage;
}

fs::path DamagedAsidePath(const fs::path& db_file, std::time_t now) {
  const std::string stamp = LocalStamp(now);
  fs::path aside = db_file;
  aside += ".damaged-" + stamp;
  std::error_code ec;
  for (int serial = 2; fs::exists(fs::symlink_status(aside, ec)) && serial < 1000; ++serial) {
    aside = db_file;
    aside += ".damaged-" + stamp + "-" + std::to_string(serial);
  }
  return aside;
}

void KeepRawCopy(const fs::path& file, const fs::path& target) {
  const fs::path temp = TemporaryBeside(target);
  std::error_code ec;
  fs::copy_file(file, temp, fs::copy_options::none, ec);
  std::optional<std::string> error;
  if (ec) {
    error = ec.message();
  } else {
    error = platform::MoveReplacing(temp, target);
  }
  if (error) {
    fs::remove(temp, ec);
    throw CommandError("cannot keep a copy of " + platform::PathToUtf8(file) + " as " +
                       platform::PathToUtf8(target) + ": " + *error);
  }
}

int64_t ReplaceDamaged(const fs::path& db_file, const fs::path& copy, std::time_t now) {
  CheckedFile source(copy);
  // The long part first, beside the damaged file, which stays in place
  // meanwhile: a kill here leaves it as it was, and a temporary the next
  // start sweeps.
  const fs::path staged = TemporaryBeside(db_file);
  const int64_t quotes = WriteCheckedCopy(source.handle(), staged);
  auto drop_staged = [&] {
    std::error_code ignored;
    fs::remove(staged, ignored);
  };
  // The damaged file is kept under a second name before its own name is
  // given to the copy: a link, or where the file system has none, its bytes.
  const fs::path aside = DamagedAsidePath(db_file, now);
  std::error_code ec;
  fs::create_hard_link(db_file, aside, ec);
  if (ec) {
    try {
      KeepRawCopy(db_file, aside);
    } catch (const CommandError& e) {
      drop_staged();
      throw CommandError(std::string("cannot keep the damaged file: ") + e.what());
    }
  }
  // Its journal or write-ahead files go along before the copy takes the
  // name: SQLite would apply them to the copy.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path companion = db_file;
    companion += suffix;
    if (!fs::exists(fs::symlink_status(companion, ec))) continue;
    fs::path companion_aside = aside;
    companion_aside += suffix;
    if (auto error = platform::MoveReplacing(companion, companion_aside)) {
      drop_staged();
      throw CommandError("cannot move " + platform::PathToUtf8(companion) + " aside: " + *error);
    }
  }
  if (auto error = platform::MoveReplacing(staged, db_file)) {
    drop_staged();
    throw CommandError("cannot put the copy in place of " + platform::PathToUtf8(db_file) + ": " +
                       *error);
  }
  return quotes;
}

std::optional<EarlierData> EarlierDataOf(const fs::path& db_file) {
  std::error_code ec;
  // Only a file surely not there: one that cannot be looked at is no start
  // to offer anything at.
  if (fs::symlink_status(db_file, ec).type() != fs::file_type::not_found) return std::nullopt;
  EarlierData found;
  const std::string prefix = platform::PathToUtf8(db_file.filename()) + ".damaged-";
  fs::path folder = db_file.parent_path();
  if (folder.empty()) folder = ".";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = platform::PathToUtf8(it->path().filename());
    // The damaged file itself, not its journal kept beside it.
    if (name.rfind(prefix, 0) != 0 || name.find("-journal") != std::string::npos ||
        name.find("-wal") != std::string::npos || name.find("-shm") != std::string::npos) {
      continue;
    }
    std::error_code entry_ec;
    if (fs::is_regular_file(it->symlink_status(entry_ec))) found.damaged.push_back(it->path());
  }
  std::sort(found.damaged.begin(), found.damaged.end());
  found.copies = ListCopies(FolderFor(db_file), false).size();
  if (found.damaged.empty() && found.copies == 0) return std::nullopt;
  if (found.copies > 0) found.good_copy = NewestGoodCopy(FolderFor(db_file));
  return found;
}

int64_t RestoreMissing(const fs::path& db_file, const fs::path& copy) {
  CheckedFile source(copy);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(db_file, ec))) {
    throw CommandError(platform::PathToUtf8(db_file) + " is there after all: nothing was replaced");
  }
  return WriteCheckedCopy(source.handle(), db_file);
}

}  // namespace quotes::backup
