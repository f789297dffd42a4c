// Backups on real files: checked copies, the refusals of a restore and a
// backup, restoring (from a chosen file, by ticket, by listed name), the
// rotation, the automatic copy's schedule and the damaged-file recovery.
#include <sqlite3.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/backup_folder.h"
#include "core/backup_names.h"
#include "core/checked_copy.h"
#include "core/damaged_database.h"
#include "core/file_moves.h"
#include "core/stale_temporaries.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

namespace fs = std::filesystem;

// Files in `folder` (names), sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(U8(it->path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool HasTemporary(const fs::path& folder) {
  for (const std::string& n : Names(folder)) {
    if (n.find(".tmp-") != std::string::npos || n.find("-journal") != std::string::npos)
      return true;
  }
  return false;
}

// Overwrites `size` bytes at `offset` of `path` with `byte`.
void Scribble(const fs::path& path, std::streamoff offset, size_t size, char byte) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  const std::string junk(size, byte);
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

#ifndef _WIN32
// Makes `folder` refuse new files, for root too (chattr +i); false when the
// file system cannot.
bool MakeUnwritable(const fs::path& folder, bool on) {
  if (geteuid() != 0) {
    fs::permissions(folder,
                    on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
    return true;
  }
  const std::string cmd =
      std::string("chattr ") + (on ? "+i " : "-i ") + "'" + folder.string() + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}
#endif

class BackupTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Enough quotes for several pages, so damage can hit one in the middle.
    Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
        "INSERT INTO quotes (quote_number, customer_name, notes) "
        "SELECT 'QT-' || i, 'Customer ' || i, printf('%.300c', 'n') FROM n");
  }
  fs::path Backups() const { return dir_.path() / "backups"; }
  // A good copy of the current data, written through backup_database.
  fs::path Copy(const std::string& name) {
    const fs::path path = dir_.path() / name;
    desktop_.next_path = U8(path);
    EXPECT_EQ(Ok("backup_database"), U8(path));
    return path;
  }
  std::string Quote1() { return One("SELECT customer_name FROM quotes WHERE id=1"); }
};

TEST_F(BackupTest, ABackupIsACheckedCopyThatRestoresTheOldData) {
  const fs::path copy = Copy("mine.db");
  EXPECT_EQ(desktop_.proposed_names.back().rfind("Marrowfield Quotes backup ", 0), 0u);
  EXPECT_EQ(desktop_.proposed_names.back().size(),
            std::string("Marrowfield Quotes backup 2026-12-16.db").size());
  EXPECT_EQ(desktop_.last_filter.name, "SQLite database");
  EXPECT_EQ(backup::CheckedFile(copy).quotes(), 60);
  EXPECT_FALSE(HasTemporary(dir_.path()));

  Ok("save_quote", {{"quote", {{"id", 1}, {"customer_name", "Changed"}}}});
  Ok("delete_quote", {{"id", 2}});
  desktop_.next_open_path = U8(copy);
  EXPECT_EQ(Ok("restore_database"), 60);
  EXPECT_EQ(Quote1(), "Customer 1");
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "60");
  // The data replaced is kept, checked, under a name of its own.
  const auto copies = backup::ListCopies(Backups(), true);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].name.kind, backup::CopyKind::kBeforeRestore);
  EXPECT_EQ(copies[0].quotes, 59);
  // The connection goes on working on the restored data.
  EXPECT_EQ(Ok("get_quote", {{"id", 1}})["customer_name"], "Customer 1");
  EXPECT_EQ(Ok("save_quote", {{"quote", {{"quote_number", "after"}}}}), 61);

  desktop_.next_path.reset();
  EXPECT_TRUE(Ok("backup_database").is_null());
  desktop_.next_open_path.reset();
  EXPECT_TRUE(Ok("restore_database").is_null());
}

// Every refused restore says why and changes nothing: no data, no safety copy.
TEST_F(BackupTest, RefusedRestoresChangeNothing) {
  const fs::path good = Copy("good.db");
  const fs::path text = dir_.path() / "notes.txt";
  WriteFile(text, "Dear customer,\nthis is not a database at all.\n" + std::string(5000, 'x'));
  const fs::path empty = dir_.path() / "empty.db";
  WriteFile(empty, "");
  const fs::path truncated = dir_.path() / "truncated.db";
  fs::copy_file(good, truncated);
  fs::resize_file(truncated, fs::file_size(good) / 2);
  const fs::path other = dir_.path() / "other.db";
  SqlOnFile(other,
            "CREATE TABLE moz_bookmarks(id INTEGER PRIMARY KEY, title TEXT);"
            "INSERT INTO moz_bookmarks(title) VALUES('x');");
  const fs::path old_shape = dir_.path() / "old-shape.db";
  SqlOnFile(old_shape, "CREATE TABLE quotes(id INTEGER PRIMARY KEY, quote_number TEXT);");
  const fs::path damaged = dir_.path() / "damaged.db";
  fs::copy_file(good, damaged);
  // A page in the middle of the quotes table turned to junk.
  Scribble(damaged, 4096 * 4, 4096, 'A');
  const fs::path folder = dir_.path() / "a-folder";
  fs::create_directory(folder);

  struct Case {
    fs::path path;
    const char* reason;
  } cases[] = {
      {text, "file is not a database"},
      {empty, "the file is empty"},
      {truncated, "damaged"},
      {other, "it has no quotes table: not a Marrowfield Quotes database"},
      {old_shape, "not a Marrowfield Quotes database: no such column: customer_name"},
      {damaged, "damaged"},
      {dir_.path() / "missing.db", "No such file or directory"},
      {folder, "it is a folder, not a file"},
      {db_path_, "that file is the database in use"},
  };
  Ok("save_quote", {{"quote", {{"id", 1}, {"customer_name", "Current"}}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.path));
    desktop_.next_open_path = U8(c.path);
    const std::string error = Err("restore_database");
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // The two-step form refuses it at its first step.
    EXPECT_NE(Err("check_restore_file").find(c.reason), std::string::npos);
    EXPECT_EQ(Quote1(), "Current");
    EXPECT_EQ(One("SELECT count(*) FROM quotes"), "60");
    EXPECT_FALSE(fs::exists(Backups()) && !Names(Backups()).empty());
  }
#ifndef _WIN32
  if (geteuid() != 0) {
    const fs::path locked = dir_.path() / "locked.db";
    fs::copy_file(good, locked);
    fs::permissions(locked, fs::perms::none);
    desktop_.next_open_path = U8(locked);
    EXPECT_NE(Err("restore_database").find("Permission denied"), std::string::npos);
  }
#endif
}

TEST_F(BackupTest, RefusedBackupsLeaveNoFileBehind) {
  const fs::path folder = dir_.path() / "target";
  fs::create_directory(folder);
  WriteFile(folder / "keep.db", "precious");
  struct Case {
    fs::path path;
    const char* reason;
  } cases[] = {
      {folder, "it is a folder: choose a file name"},
      {dir_.path() / "no-such-folder" / "x.db", "no such folder"},
      {db_path_, "that file is the database in use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.path));
    desktop_.next_path = U8(c.path);
    EXPECT_NE(Err("backup_database").find(c.reason), std::string::npos);
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{"keep.db"});
  EXPECT_EQ(ReadFile(folder / "keep.db"), "precious");
#ifndef _WIN32
  // A folder that takes no new file.
  if (MakeUnwritable(folder, true)) {
    desktop_.next_path = U8(folder / "keep.db");
    const std::string error = Err("backup_database");
    MakeUnwritable(folder, false);
    EXPECT_TRUE(error.find("Permission denied") != std::string::npos ||
                error.find("Operation not permitted") != std::string::npos)
        << error;
    EXPECT_EQ(Names(folder), std::vector<std::string>{"keep.db"});
  } else {
    ADD_FAILURE() << "cannot make a folder unwritable here";
  }
  // A full disk, as a file-size limit below the copy's size.
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  desktop_.next_path = U8(folder / "keep.db");
  Reply r = Call("backup_database");
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(r.ok);
  // What the system says of a disk that is full, or of the limit standing in.
  EXPECT_TRUE(r.text.find("full") != std::string::npos ||
              r.text.find("File too large") != std::string::npos)
      << r.text;
  EXPECT_EQ(Names(folder), std::vector<std::string>{"keep.db"});
  EXPECT_EQ(ReadFile(folder / "keep.db"), "precious");
#endif
  // The program's own data is unharmed by all of it.
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "60");
  EXPECT_EQ(Ok("save_quote", {{"quote", {{"quote_number", "after"}}}}), 61);
}

// Another program reading the database, or in the middle of writing to it,
// does not stop a copy; the copy has what was committed.
TEST_F(BackupTest, CopiesWhileAnotherConnectionHoldsTheDatabase) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(U8(db_path_).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM quotes;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(backup::CheckedFile(Copy("while-reading.db")).quotes(), 60);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT; BEGIN IMMEDIATE; DELETE FROM quotes WHERE id > 10;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(backup::CheckedFile(Copy("while-writing.db")).quotes(), 60);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST_F(BackupTest, ListedCopiesRestoreByTheirNameOnly) {
  const fs::path copy = Copy("x.db");
  fs::create_directories(Backups());
  const std::string name = "quotes-2026-12-01T080000.db";
  fs::copy_file(copy, Backups() / name);
  WriteFile(Backups() / "quotes-2026-12-02T080000.db", "junk");  // listed, unreadable
  WriteFile(Backups() / "notes.db", "not ours");
  const Json list = Ok("list_backups");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "quotes-2026-12-02T080000.db");
  EXPECT_TRUE(list[0]["quotes"].is_null());
  EXPECT_EQ(list[1], (Json{{"name", name},
                           {"kind", "automatic"},
                           {"time", "2026-12-01T08:00:00"},
                           {"size", fs::file_size(copy)},
                           {"quotes", 60}}));

  Ok("delete_quote", {{"id", 5}});
  EXPECT_EQ(Ok("check_backup", {{"name", name}}), (Json{{"name", name},
                                                        {"time", "2026-12-01T08:00:00"},
                                                        {"quotes", 60},
                                                        {"current_quotes", 59}}));
  EXPECT_NE(Err("check_backup", {{"name", "quotes-2026-12-02T080000.db"}}).find("not a database"),
            std::string::npos);
  for (const char* bad :
       {"notes.db", "../quotes.db", "quotes.db", "/etc/passwd",
        "quotes-2026-12-01T080000.db/../../quotes.db", "", "quotes-2026-12-03T080000.db"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Err("restore_backup", {{"name", bad}}).empty());
  }
  EXPECT_EQ(Ok("restore_backup", {{"name", name}}), 60);
  EXPECT_EQ(Ok("list_backups").size(), 3u);  // and the copy before the restore
}

TEST_F(BackupTest, TheTwoStepRestoreTakesOnlyItsOwnTicket) {
  const fs::path copy = Copy("x.db");
  Ok("delete_quote", {{"id", 5}});
  desktop_.next_open_path = U8(copy);
  const Json check = Ok("check_restore_file");
  EXPECT_EQ(check["name"], "x.db");
  EXPECT_EQ(check["quotes"], 60);
  EXPECT_EQ(check["current_quotes"], 59);
  EXPECT_EQ(check["time"].get<std::string>().size(), 19u);
  const int64_t ticket = check["ticket"];
  desktop_.next_open_path.reset();  // no second dialog
  EXPECT_FALSE(Err("restore_database", {{"ticket", ticket + 1}}).empty());
  EXPECT_EQ(Ok("restore_database", {{"ticket", ticket}}), 60);
  EXPECT_FALSE(Err("restore_database", {{"ticket", ticket}}).empty());  // used up
  EXPECT_EQ(desktop_.open_titles.size(), 1u);
}

TEST(BackupNames, OnlyTheProgramsOwnNamesParse) {
  struct Case {
    const char* name;
    bool ours;
  } cases[] = {
      {"quotes-2026-12-16T093012.db", true},
      {"quotes-before-restore-2026-12-16T093012.db", true},
      {"quotes-2026-12-16T093012-2.db", true},
      {"quotes-2026-12-16T093012-1.db", false},
      {"quotes-2026-12-16T093012-02.db", false},
      {"quotes-2026-12-16T093012.db.bak", false},
      {"quotes-2026-12-16T0930.db", false},
      {"quotes-2026-12-16 093012.db", false},
      {"Quotes-2026-12-16T093012.db", false},
      {"quotes.db", false},
      {"quotes-before-restore-.db", false},
      {"../quotes-2026-12-16T093012.db", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = backup::ParseCopyName(c.name);
    EXPECT_EQ(parsed.has_value(), c.ours);
    if (parsed) {
      EXPECT_EQ(backup::MakeCopyName(*parsed), c.name);
    }
  }
}

TEST(BackupRotation, KeepsTheNewestTenAutomaticCopiesAndEverythingElse) {
  TempDir dir;
  std::vector<std::string> automatic;
  for (int day = 1; day <= 11; ++day) {
    char name[64];
    std::snprintf(name, sizeof name, "quotes-2026-11-%02dT120000.db", day);
    automatic.push_back(name);
    WriteFile(dir.path() / name, "x");
  }
  const std::vector<std::string> others = {"quotes-before-restore-2026-10-01T120000.db",
                                           "quotes-2026-10-01T120000.db.bak", "my-notes.txt",
                                           "quotes.db", "quotes-2026-10-01.db"};
  for (const std::string& n : others) WriteFile(dir.path() / n, "x");
  fs::create_directory(dir.path() / "quotes-2026-01-01T000000.db");  // a folder of our pattern

  EXPECT_EQ(backup::RotateAutomaticCopies(dir.path()), 1);
  std::vector<std::string> expected(automatic.begin() + 1, automatic.end());
  expected.insert(expected.end(), others.begin(), others.end());
  expected.push_back("quotes-2026-01-01T000000.db");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.path()), expected);
  EXPECT_EQ(backup::RotateAutomaticCopies(dir.path()), 0);
}

TEST_F(BackupTest, TheAutomaticCopyIsTakenWhenDueAndTheDataChanged) {
  using backup::AutoCopy;
  const std::time_t now = std::time(nullptr);
  EXPECT_EQ(backup::TakeAutomaticCopyIfDue(db_path_, now), AutoCopy::kWritten);
  EXPECT_EQ(backup::TakeAutomaticCopyIfDue(db_path_, now), AutoCopy::kRecentEnough);
  auto copies = backup::ListCopies(Backups(), true);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].file_name, "quotes-" + backup::LocalStamp(now) + ".db");
  EXPECT_EQ(copies[0].quotes, 60);

  // A day later, nothing written since: no copy.
  const auto day_ago = fs::file_time_type::clock::now() - std::chrono::hours(25);
  fs::last_write_time(copies[0].path, day_ago);
  fs::last_write_time(db_path_, day_ago - std::chrono::hours(1));
  EXPECT_EQ(backup::TakeAutomaticCopyIfDue(db_path_, now + 90000), AutoCopy::kUnchanged);
  // A save since: a copy.
  Ok("save_quote", {{"quote", {{"quote_number", "new"}}}});
  EXPECT_EQ(backup::TakeAutomaticCopyIfDue(db_path_, now + 90000), AutoCopy::kWritten);
  copies = backup::ListCopies(Backups(), true);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].quotes, 61);
  EXPECT_FALSE(HasTemporary(Backups()));
}

TEST_F(BackupTest, ADamagedFileIsMovedAsideAndTheNewestGoodCopyTakesItsPlace) {
  fs::create_directories(Backups());
  const fs::path older = Backups() / "quotes-2026-12-01T080000.db";
  fs::copy_file(Copy("x.db"), older);
  WriteFile(Backups() / "quotes-2026-12-02T080000.db", "junk");  // newer, but no good
  EXPECT_EQ(backup::DamageOf(db_path_), std::nullopt);
  table_.reset();
  state_.reset();

  Scribble(db_path_, 0, 100, 'Z');  // the header
  const std::optional<std::string> damage = backup::DamageOf(db_path_);
  ASSERT_TRUE(damage.has_value());
  EXPECT_EQ(*damage, "file is not a database");
  EXPECT_THROW(OpenDatabase(db_path_), std::exception);

  const auto good = backup::NewestGoodCopy(Backups());
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->entry.path, older);
  EXPECT_EQ(good->quotes, 60);
  const std::time_t now = std::time(nullptr);
  WriteFile(db_path_.string() + "-journal", "a journal of the damaged file");
  EXPECT_EQ(backup::ReplaceDamaged(db_path_, good->entry.path, now), 60);
  const std::string aside = "quotes.db.damaged-" + backup::LocalStamp(now);
  const auto names = Names(dir_.path());
  EXPECT_NE(std::find(names.begin(), names.end(), aside), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), aside + "-journal"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "quotes.db-journal"), names.end());
  state_ = OpenDatabase(db_path_);
  table_ = std::make_unique<CommandTable>(state_.get(), &desktop_);
  EXPECT_EQ(Ok("list_quotes").size(), 60u);

  // Locked or missing is not damaged.
  EXPECT_EQ(backup::DamageOf(dir_.path() / "none.db"), std::nullopt);
}

}  // namespace
}  // namespace quotes::testing

namespace quotes::testing {
namespace {

class ReplaceTest : public BackupTest {
 protected:
  // Closes the program's connection and damages the header of quotes.db;
  // returns its bytes. A good copy waits in the backups folder.
  std::string DamageWithACopyWaiting() {
    fs::create_directories(Backups());
    fs::copy_file(Copy("x.db"), Backups() / "quotes-2026-12-01T080000.db");
    table_.reset();
    state_.reset();
    Scribble(db_path_, 0, 100, 'Z');
    return ReadFile(db_path_);
  }
  void Reopen() {
    state_ = OpenDatabase(db_path_);
    table_ = std::make_unique<CommandTable>(state_.get(), &desktop_);
  }
};

#ifndef _WIN32
// The copy is written beside the damaged file before anything moves: a
// restore that fails (here: the disk fills) leaves the damaged file where
// it was, to be offered again, and no half copy.
TEST_F(ReplaceTest, AFailedRestoreOfADamagedFileLeavesItInPlace) {
  const std::string damaged = DamageWithACopyWaiting();
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    backup::ReplaceDamaged(db_path_, Backups() / "quotes-2026-12-01T080000.db", std::time(nullptr));
  } catch (const CommandError&) {
    threw = true;
  }
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(threw);
  ASSERT_TRUE(fs::exists(db_path_));
  EXPECT_EQ(ReadFile(db_path_), damaged);
  EXPECT_FALSE(HasTemporary(dir_.path()));
  EXPECT_TRUE(backup::DamageOf(db_path_).has_value());
}

// Killed at any moment, the restore of a damaged file leaves quotes.db the
// damaged file or the whole copy, and the damaged bytes kept aside once
// the copy is in place.
TEST_F(ReplaceTest, AKilledRestoreOfADamagedFileLeavesTheOldFileOrTheNew) {
  const std::string damaged = DamageWithACopyWaiting();
  const fs::path copy = Backups() / "quotes-2026-12-01T080000.db";
  int old_file = 0, new_file = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        backup::ReplaceDamaged(db_path_, copy, std::time(nullptr) + round);
      } catch (...) {
        _exit(2);
      }
      _exit(0);
    }
    usleep(static_cast<useconds_t>(round * 400));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(db_path_));
    if (ReadFile(db_path_) == damaged) {
      ++old_file;
      continue;
    }
    ++new_file;
    EXPECT_EQ(backup::CheckedFile(db_path_).quotes(), 60);
    bool kept = false;
    for (const std::string& n : Names(dir_.path())) {
      if (n.rfind("quotes.db.damaged-", 0) == 0 && ReadFile(dir_.path() / n) == damaged)
        kept = true;
    }
    EXPECT_TRUE(kept);
    WriteFile(db_path_, damaged);  // damaged again for the next round
  }
  EXPECT_EQ(old_file + new_file, 24);
  // What killed copies left is the next start's to sweep.
  RemoveLeftoverTemporaries(dir_.path());
  EXPECT_FALSE(HasTemporary(dir_.path()));
}
#endif

// Restores take the program's own tables and columns and nothing else, so
// nothing in the copy acts on later saves; the live file keeps its journal.
TEST_F(BackupTest, ARestoreCarriesOnlyTheProgramsOwnShape) {
  const fs::path good = Copy("good.db");
  struct Case {
    const char* name;
    const char* sql;  // run on a copy of `good`
  } cases[] = {
      {"trigger",
       "CREATE TRIGGER eat AFTER INSERT ON quotes BEGIN DELETE FROM quotes WHERE id < NEW.id; "
       "END;"},
      {"view, index, other table",
       "CREATE VIEW v AS SELECT * FROM quotes; CREATE INDEX qn ON quotes(quote_number);"
       "CREATE TABLE spy(x); INSERT INTO spy VALUES (1);"},
      {"a quotes table the program cannot write",
       "ALTER TABLE quotes RENAME TO q_old;"
       "CREATE TABLE quotes (id INTEGER PRIMARY KEY AUTOINCREMENT, quote_number TEXT NOT NULL,"
       " customer_name TEXT, customer_email TEXT, customer_phone TEXT, customer_address TEXT,"
       " quote_date TEXT, valid_until TEXT, items TEXT, subtotal REAL, tax REAL, total REAL,"
       " notes TEXT, currency TEXT, discount_type TEXT, discount_value REAL, status TEXT,"
       " created_at TEXT, secret TEXT NOT NULL DEFAULT 'x');"
       "INSERT INTO quotes SELECT *, 'x' FROM q_old; DROP TABLE q_old;"},
      {"write-ahead log", "PRAGMA journal_mode=WAL;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_.path() / "odd.db";
    fs::remove(file);
    fs::copy_file(good, file);
    SqlOnFile(file, c.sql);
    desktop_.next_open_path = U8(file);
    EXPECT_EQ(Ok("restore_database"), 60);
    EXPECT_EQ(One("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                  "ORDER BY name)"),
              "business,catalog,customers,quotes,sqlite_sequence");
    EXPECT_EQ(Rows("PRAGMA journal_mode")[0][0], "delete");
    // Saves store what they should: a new quote beside the 60.
    Ok("save_quote", {{"quote", {{"quote_number", "new"}}}});
    Ok("save_quote", {{"quote", {{"id", 3}, {"customer_name", "Changed"}}}});
    EXPECT_EQ(One("SELECT count(*) FROM quotes"), "61");
    EXPECT_EQ(One("SELECT customer_name FROM quotes WHERE id=3"), "Changed");
  }
  // A copy whose quotes had higher ids before: they are not given again.
  Sql("DELETE FROM quotes WHERE id > 50");
  const fs::path gaps = Copy("gaps.db");
  desktop_.next_open_path = U8(gaps);
  EXPECT_EQ(Ok("restore_database"), 50);
  EXPECT_GT(Ok("save_quote", {{"quote", {{"quote_number", "n"}}}}).get<int64_t>(), 61);
}

TEST_F(BackupTest, AFileFromANewerVersionIsRefusedByName) {
  const fs::path newer = Copy("newer.db");
  SqlOnFile(newer, "PRAGMA user_version=7;");
  desktop_.next_open_path = U8(newer);
  const std::string error = Err("restore_database");
  EXPECT_NE(error.find("newer version of Marrowfield Quotes"), std::string::npos) << error;
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "60");
}

// Damage found while running: the current file cannot give a checked copy,
// so its bytes are kept as they are and the restore goes ahead.
TEST_F(ReplaceTest, ARestoreOverADamagedFileKeepsItsBytesAndGoesAhead) {
  fs::create_directories(Backups());
  fs::copy_file(Copy("x.db"), Backups() / "quotes-2026-12-01T080000.db");
  table_.reset();
  state_.reset();
  // Pages of the quotes table zeroed; the file still opens.
  Scribble(db_path_, 4096 * 8, 4096 * 3, '\0');
  const std::string damaged = ReadFile(db_path_);
  Reopen();
  EXPECT_NE(Err("list_quotes").find("malformed"), std::string::npos);
  EXPECT_EQ(Ok("check_backup", {{"name", "quotes-2026-12-01T080000.db"}})["current_quotes"], -1);
  EXPECT_EQ(Ok("restore_backup", {{"name", "quotes-2026-12-01T080000.db"}}), 60);
  EXPECT_EQ(Ok("list_quotes").size(), 60u);
  bool kept = false;
  for (const std::string& n : Names(dir_.path())) {
    if (n.rfind("quotes.db.damaged-", 0) == 0) kept = ReadFile(dir_.path() / n) == damaged;
  }
  EXPECT_TRUE(kept);
}

TEST(LeftoverTemporaries, OnlyTheProgramsOwnOfGoneProcessesGo) {
  TempDir dir;
  const std::string mine = std::to_string(platform::ProcessId());
  const std::vector<std::string> gone = {".quotes.db.tmp-999999999-0-12345",
                                         ".quotes-2026-12-01T080000.db.tmp-999999998-3-1"};
  const std::vector<std::string> kept = {".quotes.db.tmp-" + mine + "-0-1",
                                         "quotes.db.tmp-999999999-0-1",
                                         ".quotes.db.tmp-999999999-0",
                                         ".quotes.db.tmp-x-0-1",
                                         "quotes.db",
                                         "quotes-2026-12-01T080000.db"};
  for (const auto& n : gone) WriteFile(dir.path() / n, "x");
  for (const auto& n : kept) WriteFile(dir.path() / n, "x");
  fs::create_directory(dir.path() / ".folder.tmp-999999999-0-1");
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path()), 2);
  std::vector<std::string> expected = kept;
  expected.push_back(".folder.tmp-999999999-0-1");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.path()), expected);
}

}  // namespace
}  // namespace quotes::testing

namespace quotes::testing {
namespace {

// A start that finds no quotes.db but what earlier data left (a damaged
// file kept aside, the program's copies) is told so, not left to start empty.
TEST_F(BackupTest, AMissingFileWithEarlierDataLeftIsFound) {
  fs::create_directories(Backups());
  fs::copy_file(Copy("x.db"), Backups() / "quotes-2026-12-01T080000.db");
  EXPECT_EQ(backup::EarlierDataOf(db_path_), std::nullopt);  // the file is there
  table_.reset();
  state_.reset();
  const fs::path kept = dir_.path() / "quotes.db.damaged-2026-12-02T080000";
  fs::rename(db_path_, kept);
  WriteFile(U8(kept) + "-journal", "j");

  std::optional<backup::EarlierData> found = backup::EarlierDataOf(db_path_);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->damaged, std::vector<fs::path>{kept});
  EXPECT_EQ(found->copies, 1u);
  ASSERT_TRUE(found->good_copy.has_value());
  EXPECT_EQ(found->good_copy->quotes, 60);
  EXPECT_EQ(backup::RestoreMissing(db_path_, found->good_copy->entry.path), 60);
  EXPECT_EQ(backup::CheckedFile(db_path_).quotes(), 60);
  for (const std::string& n : Names(dir_.path())) EXPECT_EQ(n.find(".tmp-"), std::string::npos);

  // Only damaged files left, no copy: still found, with nothing to restore.
  fs::remove(db_path_);
  fs::remove_all(Backups());
  found = backup::EarlierDataOf(db_path_);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->copies, 0u);
  EXPECT_FALSE(found->good_copy.has_value());
  // A first start: nothing of the kind.
  fs::remove(kept);
  EXPECT_EQ(backup::EarlierDataOf(db_path_), std::nullopt);
}

}  // namespace
}  // namespace quotes::testing

namespace quotes::testing {
namespace {

// A backups folder that cannot be read is a failure naming it and the
// cause, never an empty list; a missing one is an empty list.
TEST_F(BackupTest, ListingFailsWhenTheFolderCannotBeRead) {
  EXPECT_EQ(Ok("list_backups"), Json::array());
  WriteFile(Backups(), "a file where the folder belongs");
  std::string error = Err("list_backups");
  EXPECT_NE(error.find("cannot read the backups folder " + U8(Backups())), std::string::npos)
      << error;
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
  fs::remove(Backups());
#ifndef _WIN32
  if (geteuid() != 0) {
    fs::create_directory(Backups());
    fs::permissions(Backups(), fs::perms::none);
    error = Err("list_backups");
    fs::permissions(Backups(), fs::perms::owner_all);
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  }
#endif
}

}  // namespace
}  // namespace quotes::testing
