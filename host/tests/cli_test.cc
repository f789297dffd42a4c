// The real quotes-cli binary: exit codes, standard input, --save-as and the
// default database in the data folder.
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "core/app_config.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// Runs the runner through the shell with `env` and `args` (already quoted),
// feeding `input` to its standard input.
CliRun RunCli(const TempDir& dir, const std::string& env, const std::string& args,
           const std::string& input = "") {
  const auto in = dir.path() / "stdin.txt";
  const auto out = dir.path() / "stdout.txt";
  const auto err = dir.path() / "stderr.txt";
  WriteFile(in, input);
  const std::string cmd = env + " " + Quote(QUOTES_CLI_PATH) + " " + args + " <" +
                          Quote(in.string()) + " >" + Quote(out.string()) + " 2>" +
                          Quote(err.string());
  CliRun r;
  const int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

class CliTest : public ::testing::Test {
 protected:
  CliRun Cli(const std::string& args, const std::string& input = "") {
    return RunCli(dir_, "", "--db " + Quote(db_.string()) + " " + args, input);
  }
  TempDir dir_;
  std::filesystem::path db_ = dir_.path() / "q.db";
};

TEST_F(CliTest, SuccessPrintsOneLineOfJson) {
  CliRun r = Cli("save_quote " + Quote(R"({"quote":{"quote_number":"QT-0001","total":12}})"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.err, "");
  r = Cli("list_quotes");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            R"([{"id":1,"quote_number":"QT-0001","customer_name":"","quote_date":"",)"
            R"("valid_until":"","total":12.0,"status":"","currency":"USD"}])"
            "\n");
}

TEST_F(CliTest, ArgumentsFromStandardInput) {
  Cli("save_quote '{\"quote\":{\"notes\":\"from args\"}}'");
  CliRun r = Cli("get_quote -", "{\"id\": 1}\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["notes"], "from args");
}

TEST_F(CliTest, FailedCommandGoesToStandardErrorWithStatusOne) {
  struct Case {
    std::string args;
    std::string err;
  } cases[] = {
      {"get_quote '{\"id\":5}'", "Query returned no rows\n"},
      {"get_quote", "invalid args `id` for command `get_quote`: missing required key id\n"},
      {"Get_Quote '{\"id\":1}'", "command `Get_Quote` not found\n"},
      {"save_customer '{\"customer\":{\"name\":\"  \"}}'", "name required\n"},
      {"open_url '{\"url\":\"file:///bin/sh\"}'",
       "refused to open link: only mailto:, tel:, http: and https: links are allowed\n"},
  };
  for (const Case& c : cases) {
    CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

TEST_F(CliTest, UsageErrorsExitTwoAndHelpExitsZero) {
  for (const char* args : {"", "--db", "--bogus list_quotes", "list_quotes {} extra"}) {
    CliRun r = RunCli(dir_, "", args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("usage: quotes-cli"), std::string::npos) << args;
    EXPECT_EQ(r.out, "");
  }
  CliRun r = RunCli(dir_, "", "--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: quotes-cli"), std::string::npos);
  // The list of commands comes from the command table.
  for (std::string_view name : CommandTable::Names()) {
    EXPECT_NE(r.out.find(std::string(name) + (name == "open_url" ? "." : ",")),
              std::string::npos)
        << name << " missing from:\n" << r.out;
  }
  r = RunCli(dir_, "", "--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "quotes-cli " + std::string(config::kVersion) + "\n");
}

// The runner loads the system's link handler only to open a link, and passes
// its refusal on: here no program is registered for any scheme.
TEST_F(CliTest, OpenUrlReportsTheSystemsRefusal) {
  const auto empty = dir_.path() / "no-handlers";
  std::filesystem::create_directories(empty);
  const std::string env = "env -u DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME=" + Quote(empty.string()) +
                          " XDG_DATA_DIRS=" + Quote(empty.string()) +
                          " XDG_CONFIG_HOME=" + Quote(empty.string()) +
                          " XDG_CONFIG_DIRS=" + Quote(empty.string());
  CliRun r = RunCli(dir_, env,
                    "--db " + Quote(db_.string()) + " open_url '{\"url\":\"mailto:a@b.example\"}'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_GT(r.err.size(), 1u);
  EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
}

TEST_F(CliTest, SaveAsStandsForTheDialog) {
  const auto csv = dir_.path() / "export.csv";
  CliRun r = Cli("export_csv");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "null\n");
  EXPECT_FALSE(std::filesystem::exists(csv));
  r = Cli("--save-as " + Quote(csv.string()) + " export_csv");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out), csv.string());
  EXPECT_EQ(ReadFile(csv).size(), 99u);
  r = Cli("--save-as " + Quote(dir_.path().string()) + " export_csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Is a directory\n");
}

TEST_F(CliTest, DefaultDatabaseIsCreatedInTheDataFolder) {
  const auto data = dir_.path() / "xdg" / "deep";
  CliRun r = RunCli(dir_, "XDG_DATA_HOME=" + Quote(data.string()), "get_business");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["name"], "My Business");
  EXPECT_TRUE(std::filesystem::exists(data / "com.marrowfield.quotes" / "quotes.db"));
  // Without XDG_DATA_HOME: $HOME/.local/share.
  r = RunCli(dir_, "env -u XDG_DATA_HOME HOME=" + Quote(dir_.path().string()), "list_quotes");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / ".local/share/com.marrowfield.quotes/quotes.db"));
}

TEST_F(CliTest, UnopenableDatabaseFails) {
  WriteFile(db_, std::string(2048, 'z'));
  CliRun r = Cli("list_quotes");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("file is not a database"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quotes::testing
