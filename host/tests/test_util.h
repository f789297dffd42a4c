// Shared fixture: a fresh database file in its own temporary folder, the real
// command table over it, and a fake desktop standing in for the user of the
// save dialog and the system's link handler.
#ifndef QUOTES_TESTS_TEST_UTIL_H_
#define QUOTES_TESTS_TEST_UTIL_H_

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/command_table.h"
#include "core/open_database.h"
#include "core/db_state.h"
#include "core/desktop.h"
#include "core/platform_file.h"

namespace quotes::testing {

using Json = nlohmann::ordered_json;

// A path as the UTF-8 text the program's interfaces take.
inline std::string U8(const std::filesystem::path& p) {
  return platform::PathToUtf8(p);
}

// Runs `sql` on the SQLite file at `path` (created when missing) on a
// connection of its own, as another program would.
inline void SqlOnFile(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(U8(path).c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message << " in " << sql;
}

class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937_64 rng((uint64_t{seed()} << 32) ^ seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path p = base / ("quotes-test-" + std::to_string(rng() % 1000000000));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) path_ = p;  // false when it already existed
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class FakeDesktop : public Desktop {
 public:
  std::optional<std::string> ChooseSavePath(const std::string& proposed_name,
                                            const FileFilter& filter) override {
    proposed_names.push_back(proposed_name);
    last_filter = filter;
    return next_path;
  }
  std::optional<std::string> ChooseOpenPath(const std::string& title,
                                            const FileFilter& filter) override {
    open_titles.push_back(title);
    last_filter = filter;
    return next_open_path;
  }
  std::optional<std::string> OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return open_error;
  }

  std::optional<std::string> next_path;       // what the "user" picks; nullopt cancels
  std::optional<std::string> next_open_path;  // the same for an open dialog
  std::vector<std::string> open_titles;
  std::optional<std::string> open_error;
  std::vector<std::string> proposed_names;
  FileFilter last_filter;
  std::vector<std::string> opened;
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_path_ = dir_.path() / "quotes.db";
    state_ = OpenDatabase(db_path_);
    table_ = std::make_unique<CommandTable>(state_.get(), &desktop_);
  }
  void TearDown() override {
    table_.reset();
    state_.reset();
  }

  Reply Call(std::string_view name, const Json& args = Json::object()) {
    return table_->Invoke(name, args.dump());
  }
  // Runs a command that must succeed and returns its parsed result.
  Json Ok(std::string_view name, const Json& args = Json::object()) {
    Reply r = Call(name, args);
    EXPECT_TRUE(r.ok) << name << " failed: " << r.text;
    if (!r.ok) return Json();
    return Json::parse(r.text);
  }
  // Runs a command that must fail and returns its error text.
  std::string Err(std::string_view name, const Json& args = Json::object()) {
    Reply r = Call(name, args);
    EXPECT_FALSE(r.ok) << name << " succeeded: " << r.text;
    return r.text;
  }

  // Direct SQL on a second connection, as another program would.
  void Sql(const std::string& sql) { SqlOnFile(db_path_, sql); }
  // The rows of a query as text values ("NULL" for NULL), one row per element.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open(U8(db_path_).c_str(), &db) != SQLITE_OK) return rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
          const unsigned char* t = sqlite3_column_text(st, i);
          row.push_back(
              sqlite3_column_type(st, i) == SQLITE_NULL
                  ? "NULL"
                  : std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, i)));
        }
        rows.push_back(row);
      }
    } else {
      ADD_FAILURE() << sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }
  std::string One(const std::string& sql) {
    auto rows = Rows(sql);
    if (rows.empty() || rows[0].empty()) return "<no row>";
    return rows[0][0];
  }

  TempDir dir_;
  std::filesystem::path db_path_;
  std::unique_ptr<DbState> state_;
  FakeDesktop desktop_;
  std::unique_ptr<CommandTable> table_;
};

}  // namespace quotes::testing

#endif  // QUOTES_TESTS_TEST_UTIL_H_
