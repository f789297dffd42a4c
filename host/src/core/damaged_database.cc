#include "core/damaged_database.h"

#include <sqlite3.h>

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

int64_t ReplaceDamaged(const fs::path& db_file, const fs::path& copy, std::time_t now) {
  CheckedFile source(copy);
  const std::string stamp = LocalStamp(now);
  fs::path aside = db_file;
  aside += ".damaged-" + stamp;
  std::error_code ec;
  for (int serial = 2; fs::exists(fs::symlink_status(aside, ec)) && serial < 1000; ++serial) {
    aside = db_file;
    aside += ".damaged-" + stamp + "-" + std::to_string(serial);
  }
  if (auto error = platform::MoveReplacing(db_file, aside)) {
    throw CommandError("cannot move the damaged file aside: " + *error);
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path companion = db_file;
    companion += suffix;
    if (!fs::exists(fs::symlink_status(companion, ec))) continue;
    fs::path companion_aside = aside;
    companion_aside += suffix;
    if (auto error = platform::MoveReplacing(companion, companion_aside)) {
      throw CommandError("cannot move " + platform::PathToUtf8(companion) + " aside: " + *error);
    }
  }
  return WriteCheckedCopy(source.handle(), db_file);
}

}  // namespace quotes::backup
