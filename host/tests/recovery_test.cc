// The editor's unsaved work kept in a file beside the database: the commands
// over real files, including files that cannot be read.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_config.h"
#include "core/recovery_store.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

namespace fs = std::filesystem;

class RecoveryTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    table_->UseDataFolder(dir_.path());
  }
  fs::path File() const { return dir_.path() / "recovery.json"; }
  // Every file name in the folder but the database's own.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("quotes.db", 0) != 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(RecoveryTest, KeepsReplacesAndForgetsTheWorkWithoutTouchingTheQuotes) {
  EXPECT_EQ(Ok("load_recovery"), Json());  // nothing kept
  const Json state = {{"id", 7},
                      {"fields", {{"fNum", "QT-0007"}, {"fNotes", "two\nlines \u2014 \u20a6"}}},
                      {"scroll", 120}};
  EXPECT_EQ(Ok("save_recovery", {{"text", state.dump()}}), Json());
  Json got = Ok("load_recovery");
  EXPECT_EQ(got["state"], state);
  // An ISO time in UTC, for "from <time>".
  ASSERT_TRUE(got["saved_at"].is_string());
  EXPECT_EQ(got["saved_at"].get<std::string>().size(), 20u) << got["saved_at"];
  EXPECT_EQ(got["saved_at"].get<std::string>().back(), 'Z');

  const Json newer = {{"id", 0}, {"fields", {{"fNum", "QT-0008"}}}};
  Ok("save_recovery", {{"text", newer.dump()}});
  EXPECT_EQ(Ok("load_recovery")["state"], newer);
  // One file, no temporaries left beside it.
  EXPECT_EQ(Others(), std::vector<std::string>{"recovery.json"});
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "0");

  EXPECT_EQ(Ok("discard_recovery"), Json());
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(Ok("load_recovery"), Json());
  EXPECT_EQ(Ok("discard_recovery"), Json());  // nothing kept is no error
}

TEST_F(RecoveryTest, RefusesWhatCouldNotBeReadBackAndKeepsTheEarlierWork) {
  const Json kept = {{"fields", {{"fNum", "QT-0001"}}}};
  Ok("save_recovery", {{"text", kept.dump()}});
  const std::string before = ReadFile(File());
  struct Case {
    Json args;
    std::string error_part;
  };
  const std::vector<Case> cases = {
      {{{"text", "[1,2]"}}, "not a JSON object"},
      {{{"text", "{\"a\":"}}, "not a JSON object"},
      {{{"text", ""}}, "not a JSON object"},
      {{{"text", "{} {}"}}, "not a JSON object"},
      {Json::object(), "text"},
      {{{"text", 5}}, "text"},
  };
  for (const Case& c : cases) {
    const std::string error = Err("save_recovery", c.args);
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.args << ": " << error;
  }
  EXPECT_EQ(ReadFile(File()), before);
  EXPECT_EQ(Ok("load_recovery")["state"], kept);
}

TEST_F(RecoveryTest, AFileThatCannotBeReadIsSetAsideAndReportedNeverDeleted) {
  struct Case {
    const char* what;
    std::string content;  // empty with dir: a folder in the file's place
    bool dir;
  };
  const std::vector<Case> cases = {
      {"garbage", "\x01\x02not json at all", false},
      {"empty", "", false},
      {"cut short", "{\"format\":1,\"saved_at\":\"2026-01-01T00:00:00Z\",\"state\":{\"fNum\":\"QT",
       false},
      {"another format", "{\"format\":2,\"saved_at\":\"x\",\"state\":{}}", false},
      {"state not an object", "{\"format\":1,\"saved_at\":\"x\",\"state\":[1]}", false},
      {"a folder", "", true},
  };
  for (const Case& c : cases) {
    if (c.dir) {
      fs::create_directory(File());
    } else {
      WriteFile(File(), c.content);
    }
    const Json got = Ok("load_recovery");
    ASSERT_TRUE(got.contains("unreadable")) << c.what << ": " << got;
    const std::string aside = got["set_aside"];
    ASSERT_FALSE(aside.empty()) << c.what;
    EXPECT_EQ(aside.rfind("recovery.unreadable-", 0), 0u) << aside;
    EXPECT_FALSE(fs::exists(File())) << c.what;
    if (!c.dir) {
      EXPECT_EQ(ReadFile(dir_.path() / aside), c.content) << c.what;
    }
    // The next start meets nothing, and new work is kept as usual.
    EXPECT_EQ(Ok("load_recovery"), Json()) << c.what;
  }
  // Six set-aside files side by side, none overwritten.
  EXPECT_EQ(Others().size(), cases.size());
  Ok("save_recovery", {{"text", "{\"a\":1}"}});
  EXPECT_EQ(Ok("load_recovery")["state"], Json({{"a", 1}}));
}

TEST_F(RecoveryTest, AFolderThatCannotTakeTheFileFailsWithAText) {
  table_->UseDataFolder(dir_.path() / "missing");
  const std::string error = Err("save_recovery", {{"text", "{}"}});
  EXPECT_NE(error.find("cannot write the recovery file"), std::string::npos) << error;
  EXPECT_EQ(Ok("load_recovery"), Json());
}

TEST_F(DbTest, WithoutADataFolderTheRecoveryCommandsFailAndAppInfoHasNoPaths) {
  for (const char* name : {"save_recovery", "load_recovery", "discard_recovery"}) {
    const std::string error = Err(name, {{"text", "{}"}});
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find("no data folder"), std::string::npos) << error;
  }
  const Json info = Ok("get_app_info");
  EXPECT_EQ(
      info,
      Json({{"version", std::string(config::kVersion)}, {"data_folder", ""}, {"database", ""}}));
}

TEST_F(RecoveryTest, AppInfoNamesTheDataFolderAndTheDatabase) {
  const Json info = Ok("get_app_info");
  EXPECT_EQ(info["version"], std::string(config::kVersion));
  EXPECT_EQ(info["data_folder"], U8(dir_.path()));
  EXPECT_EQ(info["database"], U8(dir_.path() / "quotes.db"));
}

// The kept work says which database and which version of its quote it was
// taken from: work of another database, or from before a restore, is set
// aside; work whose quote is gone or was written since says so.
TEST_F(RecoveryTest, KeptWorkBelongsToOneDatabaseAndOneVersionOfItsQuote) {
  const int64_t id = Ok("save_quote", {{"quote", {{"quote_number", "QT-1"}}}});
  const Json work = {{"quote_id", id}, {"snap", {{"id", id}}}};
  Ok("save_recovery", {{"text", work.dump()}});
  EXPECT_EQ(Ok("load_recovery")["row"], "same");
  Ok("save_quote", {{"quote", {{"id", id}, {"quote_number", "QT-1 changed"}}}});
  EXPECT_EQ(Ok("load_recovery")["row"], "changed");
  Ok("delete_quote", {{"id", id}});
  EXPECT_EQ(Ok("load_recovery")["row"], "gone");
  // A new quote's work has no row to hold to.
  Ok("save_recovery", {{"text", "{\"snap\":{}}"}});
  EXPECT_FALSE(Ok("load_recovery").contains("row"));

  // The same file beside another database.
  Ok("save_recovery", {{"text", work.dump()}});
  const std::string kept = ReadFile(File());
  {
    TempDir other_dir;
    auto other = OpenDatabase(other_dir.path() / "quotes.db");
    CommandTable table(other.get(), &desktop_);
    table.UseDataFolder(other_dir.path());
    WriteFile(other_dir.path() / "recovery.json", kept);
    const Json got = Json::parse(table.Invoke("load_recovery", "{}").text);
    EXPECT_NE(got["unreadable"].get<std::string>().find("another database"), std::string::npos)
        << got;
    EXPECT_FALSE(fs::exists(other_dir.path() / "recovery.json"));
  }

  // A restore sets kept work aside, and work written before it (by a second
  // window, say) no longer fits the restored data.
  desktop_.next_path = U8(dir_.path() / "copy.db");
  Ok("backup_database");
  desktop_.next_open_path = U8(dir_.path() / "copy.db");
  Ok("restore_database");
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(Ok("load_recovery"), Json());
  WriteFile(File(), kept);
  EXPECT_TRUE(Ok("load_recovery").contains("unreadable"));
}

// Files past the limits are set aside, never fatal; a state past them is
// refused with the earlier work kept.
TEST_F(RecoveryTest, DeepOrHugeFilesAreSetAsideAndReported) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  WriteFile(File(), "{\"format\":1,\"saved_at\":\"x\",\"state\":{\"a\":" + deep + "}}");
  Json got = Ok("load_recovery");
  EXPECT_EQ(got["unreadable"], "it is nested too deeply");
  EXPECT_FALSE(fs::exists(File()));

  Ok("save_recovery", {{"text", "{\"a\":1}"}});
  EXPECT_NE(Err("save_recovery", {{"text", "{\"a\":" + deep + "}"}}).find("nested too deeply"),
            std::string::npos);
  const std::string huge = "{\"notes\":\"" + std::string(RecoveryStore::kMaxBytes, 'n') + "\"}";
  EXPECT_NE(Err("save_recovery", {{"text", huge}}).find("too large"), std::string::npos);
  EXPECT_EQ(Ok("load_recovery")["state"], Json({{"a", 1}}));
  WriteFile(File(), huge + std::string(8192, ' '));
  EXPECT_EQ(Ok("load_recovery")["unreadable"], "it is too large");
  // Work as deep as an editor's is kept as usual.
  Ok("save_recovery", {{"text", "{\"a\":[[[[{\"b\":[1]}]]]]}"}});
  EXPECT_EQ(Ok("load_recovery")["state"]["a"][0][0][0][0]["b"][0], 1);
}

}  // namespace
}  // namespace quotes::testing
