// Opening the database: schema, seed row, repeatability, bad files, the
// application-data folder.
#include <stdlib.h>

#include <chrono>
#include <cwchar>

#include "core/app_data_dir.h"
#include "core/errors.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

using DatabaseTest = DbTest;

TEST_F(DatabaseTest, FreshFileHasFourTablesAndTheSeedRow) {
  EXPECT_EQ(One("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                "WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name)"),
            "business,catalog,customers,quotes");
  auto rows = Rows("SELECT id,name,email,phone,address,logo,currency,quote_prefix FROM business");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"1", "My Business", "", "", "", "NULL", "USD", "QT-"}));
  // Column defaults as declared.
  Sql("INSERT INTO quotes (quote_number) VALUES ('x')");
  EXPECT_EQ(Rows("SELECT currency,discount_type,discount_value,status FROM quotes")[0],
            (std::vector<std::string>{"USD", "percent", "0.0", "draft"}));
  Sql("INSERT INTO catalog (name) VALUES ('x')");
  EXPECT_EQ(One("SELECT typeof(price) || price FROM catalog"), "real0.0");
}

TEST_F(DatabaseTest, ReopeningChangesNothing) {
  Ok("save_business", {{"business", {{"name", "Northgate Joinery"}, {"currency", "EUR"}}}});
  Ok("save_quote", {{"quote", {{"quote_number", "QT-0001"}}}});
  const std::string schema_before = One("SELECT group_concat(sql, ';') FROM sqlite_master");
  for (int i = 0; i < 2; ++i) {
    table_.reset();
    state_.reset();
    state_ = OpenDatabase(db_path_);
    table_ = std::make_unique<CommandTable>(state_.get(), &desktop_);
  }
  EXPECT_EQ(One("SELECT group_concat(sql, ';') FROM sqlite_master"), schema_before);
  EXPECT_EQ(One("SELECT name || '/' || currency FROM business WHERE id=1"),
            "Northgate Joinery/EUR");
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "1");
}

TEST_F(DatabaseTest, RemovedSeedRowComesBackOnNextOpen) {
  Sql("DELETE FROM business");
  EXPECT_EQ(Err("get_business"), "Query returned no rows");
  state_.reset();
  state_ = OpenDatabase(db_path_);
  EXPECT_EQ(One("SELECT name FROM business WHERE id=1"), "My Business");
}

TEST_F(DatabaseTest, IdsOfDeletedQuotesAreNeverReused) {
  const int64_t first = Ok("save_quote", {{"quote", Json::object()}}).get<int64_t>();
  const int64_t second = Ok("save_quote", {{"quote", Json::object()}}).get<int64_t>();
  Ok("delete_quote", {{"id", second}});
  const int64_t third = Ok("save_quote", {{"quote", Json::object()}}).get<int64_t>();
  EXPECT_GT(second, first);
  EXPECT_GT(third, second);
}

TEST_F(DatabaseTest, CreatedAtIsUtc) {
  Ok("save_quote", {{"quote", Json::object()}});
  // SQLite's datetime('now') is UTC; compare against the second connection's.
  EXPECT_EQ(One("SELECT abs(strftime('%s', created_at) - strftime('%s', 'now')) < 60 "
                "FROM quotes"),
            "1");
}

// Another program holding the file locked: the command waits for the busy
// time-out, then fails with SQLite's text and the connection stays usable.
// The time-out is shortened here; the program's own is kCommandBusyTimeoutMs.
TEST_F(DatabaseTest, LockedFileFailsAfterTheBusyTimeOut) {
  constexpr int kShortMs = 300;
  table_.reset();
  state_ = OpenDatabase(db_path_, kShortMs);
  table_ = std::make_unique<CommandTable>(state_.get(), &desktop_);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(U8(db_path_).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Err("save_quote", {{"quote", Json::object()}}), "database is locked");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShortMs - 30));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(Call("save_quote", {{"quote", Json::object()}}).ok);
}

// Start-up writes only what is missing, so a program merely reading the file
// (a backup, a sqlite3 session holding a SHARED lock) cannot hold it up. The
// short time-out makes any write attempt fail at once instead of after 5 s.
TEST_F(DatabaseTest, ReaderHoldingASharedLockDoesNotHoldUpTheStart) {
  table_.reset();
  state_.reset();
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(U8(db_path_).c_str(), &reader), SQLITE_OK);
  auto hold_shared_lock = [&] {
    ASSERT_EQ(
        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM quotes;", nullptr, nullptr, nullptr),
        SQLITE_OK);
  };
  hold_shared_lock();
  EXPECT_NO_THROW(OpenDatabase(db_path_, 100));
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);

  // With the seed row gone there is something to write: then the reader does
  // hold it up (which shows the check above would catch a write).
  Sql("DELETE FROM business");
  hold_shared_lock();
  try {
    OpenDatabase(db_path_, 100);
    ADD_FAILURE() << "wrote the seed row under another program's SHARED lock";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "database is locked");
  }
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  OpenDatabase(db_path_, 100);
  EXPECT_EQ(One("SELECT name FROM business WHERE id=1"), "My Business");
}

// A business table that lacks the seed row's columns stops the start even
// when row 1 is there.
TEST(OpenDatabaseTest, SeedColumnsAreCheckedWhenTheRowExists) {
  TempDir dir;
  const auto path = dir.path() / "quotes.db";
  OpenDatabase(path);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(U8(path).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "DROP TABLE business; CREATE TABLE business (id INTEGER PRIMARY KEY, "
                         "name TEXT); INSERT INTO business VALUES (1, 'x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_THROW(OpenDatabase(path), DbError);
}

TEST(OpenDatabaseTest, FileThatIsNotADatabaseFails) {
  TempDir dir;
  const auto path = dir.path() / "quotes.db";
  WriteFile(path, std::string(4096, 'x'));
  try {
    OpenDatabase(path);
    FAIL() << "opened a file that is not a database";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "file is not a database");
  }
  EXPECT_EQ(ReadFile(path), std::string(4096, 'x'));
}

TEST(OpenDatabaseTest, MissingFolderFails) {
  TempDir dir;
  EXPECT_THROW(OpenDatabase(dir.path() / "no" / "such" / "quotes.db"), DbError);
}

// The name reaches the system intact (not through an 8-bit code page).
TEST(OpenDatabaseTest, NonAsciiFolderAndFileName) {
  TempDir dir;
  const auto folder =
      dir.path() / platform::PathFromUtf8("Angebot-M\u00fcller-\u20ac \u898b\u7a4d");
  std::filesystem::create_directory(folder);
  const auto path = folder / platform::PathFromUtf8("\u898b\u7a4d.db");
  OpenDatabase(path);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(U8(entry.path().filename()));
  }
  EXPECT_EQ(names, std::vector<std::string>{"\u898b\u7a4d.db"});
}

TEST(OpenDatabaseTest, TableWithoutSeedColumnsFailsTheSeedRow) {
  TempDir dir;
  const auto path = dir.path() / "quotes.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(U8(path).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE business (id INTEGER PRIMARY KEY, name TEXT)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  try {
    OpenDatabase(path);
    FAIL() << "seed row into an incomplete table succeeded";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("email"), std::string::npos) << e.what();
  }
}

#ifndef _WIN32
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = getenv(name);
    if (v) old_ = v;
  }
  ~EnvGuard() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AppDataDirTest, FollowsXdgDataHomeThenHome) {
  EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(AppDataDir(), std::filesystem::path("/data/xdg/com.marrowfield.quotes"));
  setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
  EXPECT_EQ(AppDataDir(),
            std::filesystem::path("/home/someone/.local/share/com.marrowfield.quotes"));
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(AppDataDir(),
            std::filesystem::path("/home/someone/.local/share/com.marrowfield.quotes"));
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(AppDataDir(), std::nullopt);
}
#else
// The roaming folder (%APPDATA%), not the local one (%LOCALAPPDATA%).
TEST(AppDataDirTest, IsTheRoamingFolderJoinedWithTheIdentifier) {
  const wchar_t* roaming = _wgetenv(L"APPDATA");
  ASSERT_NE(roaming, nullptr);
  std::optional<std::filesystem::path> dir = AppDataDir();
  ASSERT_TRUE(dir.has_value());
  EXPECT_TRUE(std::filesystem::equivalent(dir->parent_path(), roaming)) << U8(*dir);
  EXPECT_EQ(dir->filename(), std::filesystem::path("com.marrowfield.quotes"));
}
#endif

}  // namespace
}  // namespace quotes::testing
