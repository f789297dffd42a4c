// The editor's unsaved work kept in a file beside the database: the commands
// over real files, including files that cannot be read.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_config.h"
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

}  // namespace
}  // namespace quotes::testing
