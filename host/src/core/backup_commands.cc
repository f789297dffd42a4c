// backup_database, restore_database and the commands of the Backups dialog.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/backup_folder.h"
#include "core/backup_names.h"
#include "core/checked_copy.h"
#include "core/chosen_file.h"
#include "core/commands.h"
#include "core/db_state.h"
#include "core/desktop.h"
#include "core/json_out.h"
#include "core/list_read_ahead.h"
#include "core/platform_file.h"
#include "core/restore.h"

namespace quotes::commands {
namespace {

namespace fs = std::filesystem;

// The filter offered to every open and save dialog in this file.
const FileFilter kDatabaseFilter{"SQLite database", {"db", "sqlite", "sqlite3"}};
constexpr const char* kOpenTitle = "Restore from a backup";

// The file `conn` has open. Requires the lock.
fs::path LiveFile(Connection& conn) {
  // SQLite gives null or an empty name for a temporary or in-memory database, which has no file to
  // back up or replace.
  const char* name = sqlite3_db_filename(conn.handle(), "main");
  if (name == nullptr || *name == '\0') throw CommandError("the database has no file");
  return platform::PathFromUtf8(name);
}

std::time_t Now() {
  return std::time(nullptr);
}

// The listed copy `name`: only a name the program makes, of a regular file
// in the backups folder. Requires the lock.
fs::path ListedCopy(Connection& conn, const std::string& name) {
  // The name is parsed before it is joined onto the folder, so only names ParseCopyName accepts
  // ever reach the file system.
  if (!backup::ParseCopyName(name)) throw CommandError("not the name of a backup: " + name);
  const fs::path path = backup::FolderFor(LiveFile(conn)) / platform::PathFromUtf8(name);
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link counts as no backup, as does any
  // error reading the status.
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
    throw CommandError("no such backup: " + name);
  }
  return path;
}

std::string Confirmation(std::string_view name, std::string_view time, int64_t quotes,
                         int64_t current_quotes, std::optional<int64_t> ticket) {
  // Example output with a ticket:
  // {"ticket":3,"name":"a.db","time":"…","quotes":12,"current_quotes":10}; without one the ticket
  // member is left out.
  std::string out = "{";
  if (ticket) {
    out += "\"ticket\":";
    json_out::AppendInt(out, *ticket);
    out += ",";
  }
  out += "\"name\":";
  json_out::AppendStringLossy(out, name);
  out += ",\"time\":";
  json_out::AppendStringLossy(out, time);
  out += ",\"quotes\":";
  json_out::AppendInt(out, quotes);
  out += ",\"current_quotes\":";
  json_out::AppendInt(out, current_quotes);
  out += "}";
  return out;
}

// An empty time when the file's write time cannot be read.
std::string FileTime(const fs::path& path) {
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return "";
  // The file clock may differ from the system clock, so the time is moved across by the difference
  // between the two clocks' present readings.
  const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      written - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  return backup::LocalTime(std::chrono::system_clock::to_time_t(system));
}

// The number of quotes now, -1 when the data cannot be counted (damaged):
// a restore is what is wanted then.
int64_t CurrentQuotes(Connection& conn) {
  // Only CommandError is turned into -1; any other exception still propagates.
  try {
    return backup::CountQuotes(conn);
  } catch (const CommandError&) {
    return -1;
  }
}

// Checks and restores `path`. The read-ahead of the list reads the old
// data: it ends first. Takes the lock.
std::string RestoreFile(DbState& state, ListReadAhead* list_ahead, const fs::path& path) {
  if (list_ahead != nullptr) list_ahead->Stop();
  // Refusal, check and restore run within one WithConnection call, so the live path they use is
  // the one the connection has at that moment.
  return state.WithConnection([&](Connection& conn) {
    const fs::path live = LiveFile(conn);
    backup::RefuseLiveFile(path, live);
    backup::CheckedFile source(path);
    return json_out::Int(backup::RestoreInto(conn, live, source, path, Now()));
  });
}

}  // namespace

std::string BackupDatabase(DbState& state, Desktop& desktop) {
  std::string proposed =
      "Marrowfield Quotes backup " + backup::LocalStamp(Now()).substr(0, 10) + ".db";
  std::optional<std::string> path = desktop.ChooseSavePath(proposed, kDatabaseFilter);
  // A cancelled dialog writes nothing and answers JSON null.
  if (!path) return "null";
  // The copy is written while the lock is held, from the open connection's handle.
  state.WithConnection([&](Connection& conn) {
    backup::WriteCheckedCopy(conn.handle(), platform::PathFromUtf8(*path));
  });
  return json_out::String(*path);
}

std::string RestoreDatabase(DbState& state, Desktop& desktop, ListReadAhead* list_ahead,
                            ChosenFile& chosen, std::optional<int64_t> ticket) {
  std::string path;
  if (ticket) {
    // A ticket of 0 means none is held; a mismatch, or a ticket already used, is refused.
    if (chosen.ticket == 0 || *ticket != chosen.ticket) {
      throw CommandError("the chosen file is no longer at hand: choose it again");
    }
    // Moving the path out and resetting the choice makes each ticket usable once.
    path = std::move(chosen.path);
    chosen = ChosenFile{};
  } else {
    std::optional<std::string> picked = desktop.ChooseOpenPath(kOpenTitle, kDatabaseFilter);
    if (!picked) return "null";
    path = std::move(*picked);
  }
  return RestoreFile(state, list_ahead, platform::PathFromUtf8(path));
}

std::string CheckRestoreFile(DbState& state, Desktop& desktop, ChosenFile& chosen) {
  // Any earlier choice is dropped first, so a cancel or a failure below leaves no ticket that
  // still works.
  chosen = ChosenFile{};
  std::optional<std::string> picked = desktop.ChooseOpenPath(kOpenTitle, kDatabaseFilter);
  if (!picked) return "null";
  const fs::path path = platform::PathFromUtf8(*picked);
  int64_t current = 0;
  state.WithConnection([&](Connection& conn) {
    backup::RefuseLiveFile(path, LiveFile(conn));
    current = CurrentQuotes(conn);
  });
  // The chosen file is checked outside the lock, after the live database has been counted.
  const int64_t quotes = backup::CheckedFile(path).quotes();
  // Shared by all calls: the first ticket is 1 and tickets only grow, so none is ever 0, which
  // RestoreDatabase reads as "no ticket".
  static std::atomic<int64_t> last_ticket{0};
  chosen = ChosenFile{++last_ticket, *picked};
  return Confirmation(platform::PathToUtf8(path.filename()), FileTime(path), quotes, current,
                      chosen.ticket);
}

std::string ListBackups(DbState& state) {
  // Only the folder is worked out under the lock; the listing runs after the lock is released.
  const fs::path folder =
      state.WithConnection([](Connection& conn) { return backup::FolderFor(LiveFile(conn)); });
  // A folder that is missing holds no copies yet; one that cannot be read
  // is a failure to say, not an empty list.
  std::error_code ec;
  // A missing folder gives not_found and can leave ec as no_such_file_or_directory, which the
  // check below lets through.
  const fs::file_status st = fs::status(folder, ec);
  if (fs::exists(st)) {
    if (!fs::is_directory(st)) {
      throw CommandError("cannot read the backups folder " + platform::PathToUtf8(folder) +
                         ": it is not a folder");
    }
    // Opening an iterator only probes whether the folder can be read, setting ec on failure; the
    // iterator itself is discarded.
    fs::directory_iterator probe(folder, ec);
  }
  if (ec && ec != std::errc::no_such_file_or_directory) {
    throw CommandError("cannot read the backups folder " + platform::PathToUtf8(folder) + ": " +
                       ec.message());
  }
  std::string out = "[";
  for (const backup::CopyEntry& c : backup::ListCopies(folder, true)) {
    // A comma goes before every entry except the first, since out holds only "[" until then.
    if (out.size() > 1) out += ",";
    out += "{\"name\":";
    json_out::AppendStringLossy(out, c.file_name);
    out += ",\"kind\":";
    out += c.name.kind == backup::CopyKind::kAutomatic ? "\"automatic\"" : "\"before-restore\"";
    out += ",\"time\":";
    json_out::AppendString(out, c.name.Time());
    out += ",\"size\":";
    json_out::AppendInt(out, static_cast<int64_t>(c.size));
    out += ",\"quotes\":";
    if (c.quotes) {
      json_out::AppendInt(out, *c.quotes);
    } else {
      // null when the copy's quotes could not be counted.
      out += "null";
    }
    out += "}";
  }
  return out + "]";
}

std::string CheckBackup(DbState& state, const std::string& name) {
  fs::path path;
  int64_t current = 0;
  state.WithConnection([&](Connection& conn) {
    // The name check and the count of current quotes run under the lock; the copy itself is
    // checked after it is released.
    path = ListedCopy(conn, name);
    current = CurrentQuotes(conn);
  });
  const int64_t quotes = backup::CheckedFile(path).quotes();
  // ListedCopy already parsed this name successfully, so dereferencing the result here always
  // holds a value.
  return Confirmation(name, backup::ParseCopyName(name)->Time(), quotes, current, std::nullopt);
}

std::string RestoreBackup(DbState& state, ListReadAhead* list_ahead, const std::string& name) {
  // The copy is looked up under one hold of the lock; RestoreFile then takes the lock again for
  // the restore itself.
  const fs::path path =
      state.WithConnection([&](Connection& conn) { return ListedCopy(conn, name); });
  return RestoreFile(state, list_ahead, path);
}

}  // namespace quotes::commands
