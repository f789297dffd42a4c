#include "core/restore.h"

#include <sqlite3.h>

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/backup_names.h"
#include "core/checked_copy.h"
#include "core/connection.h"
#include "core/damaged_database.h"
#include "core/errors.h"
#include "core/file_moves.h"
#include "core/open_database.h"
#include "core/platform_file.h"
#include "core/schema.h"

namespace quotes::backup {

namespace fs = std::filesystem;

void RefuseLiveFile(const fs::path& file, const fs::path& live_file) {
  std::error_code ec;
  if (fs::equivalent(file, live_file, ec) && !ec) {
    throw CommandError("that file is the database in use");
  }
}

int64_t CountQuotes(Connection& live) {
  Statement st = live.Prepare("SELECT count(*) FROM quotes");
  st.StepOneRow();
  return st.Int(0);
}

namespace {

// The program's own tables. Its companion file_identity is not carried: the
// restored data is given an identity of its own on first asking, so work
// kept from before the restore is never applied to it.
constexpr const char* kOwnTables[] = {"quotes", "business", "customers", "catalog"};

// `path` as an SQLite URI that opens it read-only.
std::string ReadOnlyUri(const fs::path& path) {
  std::string uri = "file:";
  for (char c : platform::PathToUtf8(fs::absolute(path))) {
    if (c == '%' || c == '?' || c == '#') {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      uri += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?mode=ro";
}

// The columns of `table` in the attached database `src`, in order.
std::vector<std::string> ColumnsOf(Connection& conn, const char* table) {
  std::vector<std::string> columns;
  Statement st =
      conn.Prepare(std::string("SELECT name FROM pragma_table_info('") + table + "', 'src')");
  while (st.Step()) {
    if (std::optional<std::string_view> name = st.TextIfReadable(0)) columns.emplace_back(*name);
  }
  return columns;
}

std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

fs::path StageOwnShape(const CheckedFile& source, const fs::path& source_file,
                       const fs::path& beside) {
  // CheckedFile refuses a newer file.
  if (source.user_version() > schema::kUserVersion) throw CommandError("a newer version's file");
  const fs::path staged = TemporaryBeside(beside);
  auto drop = [&] {
    std::error_code ignored;
    fs::remove(staged, ignored);
  };
  try {
    if (std::optional<std::string> error = platform::CreateNewFile(staged)) {
      throw CommandError("cannot write beside " + platform::PathToUtf8(beside) + ": " + *error);
    }
    Connection conn = Connection::Open(
        platform::PathToUtf8(staged), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
        kCommandBusyTimeoutMs);
    // Thrown away on any failure, and read into the live file by a journaled
    // transaction: no journal and no flushing of its own.
    conn.ExecBatch("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    {
      Statement attach = conn.Prepare("ATTACH ?1 AS src");
      attach.BindText(1, ReadOnlyUri(source_file));
      attach.Run();
    }
    conn.ExecBatch("BEGIN");
    conn.ExecBatch(schema::kSchemaBatch);
    for (const char* table : kOwnTables) {
      // Only the columns both shapes have; what the copy lacks takes the
      // column's default, what it has beyond them stays behind.
      std::vector<std::string> theirs = ColumnsOf(conn, table);
      if (theirs.empty()) continue;
      conn.ExecBatch((std::string("DELETE FROM main.") + table).c_str());
      std::string list;
      Statement ours =
          conn.Prepare(std::string("SELECT name FROM pragma_table_info('") + table + "', 'main')");
      while (ours.Step()) {
        const std::string name(ours.TextIfReadable(0).value_or(""));
        for (const std::string& t : theirs) {
          if (t == name) {
            if (!list.empty()) list += ",";
            list += Quoted(name);
          }
        }
      }
      if (list.empty()) continue;
      conn.ExecBatch((std::string("INSERT INTO main.") + table + " (" + list + ") SELECT " + list +
                      " FROM src." + table)
                         .c_str());
    }
    // The ids deleted in the copy are not given again.
    bool has_sequence = false;
    {
      Statement seq = conn.Prepare(
          "SELECT 1 FROM src.sqlite_master WHERE type='table' AND name='sqlite_sequence'");
      has_sequence = seq.Step();
    }
    if (has_sequence) {
      conn.ExecBatch(
          "DELETE FROM main.sqlite_sequence;"
          "INSERT INTO main.sqlite_sequence (name, seq) SELECT s.name, max(s.seq, "
          "  coalesce((SELECT max(rowid) FROM main.quotes WHERE s.name='quotes'),"
          "           (SELECT max(rowid) FROM main.customers WHERE s.name='customers'),"
          "           (SELECT max(rowid) FROM main.catalog WHERE s.name='catalog'), 0))"
          "  FROM src.sqlite_sequence s WHERE s.name IN ('quotes','customers','catalog')"
          "  AND typeof(s.seq)='integer';");
    }
    conn.ExecBatch(schema::kSeedRow);
    conn.ExecBatch(("PRAGMA main.user_version=" + std::to_string(schema::kUserVersion)).c_str());
    conn.ExecBatch("COMMIT; DETACH src;");
  } catch (const DbError& e) {
    drop();
    throw CommandError(std::string("the copy could not be read into the program's shape: ") +
                       e.what());
  } catch (...) {
    drop();
    throw;
  }
  return staged;
}

int64_t RestoreInto(Connection& live, const fs::path& live_file, const CheckedFile& source,
                    const fs::path& source_file, std::time_t now) {
  const fs::path folder = FolderFor(live_file);
  try {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      throw CommandError("cannot create the backups folder " + platform::PathToUtf8(folder) + ": " +
                         ec.message());
    }
    WriteCheckedCopy(live.handle(), FreeCopyPath(folder, CopyKind::kBeforeRestore, now));
  } catch (const CommandError& e) {
    // A damaged file cannot pass the check its copy is held to: its bytes
    // are kept as they are instead, and the restore goes ahead.
    if (!IsDamaged(live)) {
      throw CommandError(std::string("the current data could not be copied first: ") + e.what());
    }
    KeepRawCopy(live_file, DamagedAsidePath(live_file, now));
  }

  const fs::path staged = StageOwnShape(source, source_file, live_file);
  struct DropStaged {
    const fs::path& path;
    ~DropStaged() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } drop_staged{staged};
  Connection own =
      Connection::Open(platform::PathToUtf8(staged), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                       kCommandBusyTimeoutMs);

  sqlite3_backup* copy = sqlite3_backup_init(live.handle(), "main", own.handle(), "main");
  if (copy == nullptr) live.ThrowLastError();
  // All pages in one step: one transaction on `live`.
  const int rc = BackupStepWaiting(copy, -1);
  sqlite3_backup_finish(copy);  // rolls `live` back unless done
  if (rc != SQLITE_DONE) {
    throw CommandError(sqlite3_errcode(live.handle()) != SQLITE_OK ? sqlite3_errmsg(live.handle())
                                                                   : sqlite3_errstr(rc));
  }
  return CountQuotes(live);
}

bool IsDamaged(Connection& live) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(live.handle(), "PRAGMA quick_check(1)", -1, &st, nullptr);
  bool damaged = false;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* verdict = sqlite3_column_text(st, 0);
      damaged =
          verdict == nullptr || std::string_view(reinterpret_cast<const char*>(verdict)) != "ok";
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_OK && rc != SQLITE_DONE) {
    const int primary = sqlite3_extended_errcode(live.handle()) & 0xff;
    damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
  }
  sqlite3_finalize(st);
  return damaged;
}

}  // namespace quotes::backup
