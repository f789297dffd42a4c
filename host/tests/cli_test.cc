// The real quotes-cli binary: exit codes, standard input, --save-as, names and
// arguments beyond ASCII, and the default database in the data folder.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/app_config.h"
#include "core/app_data_dir.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

// Result of one run: status is the exit code, or -1 when the child could not be started or waited
// for, or, on POSIX, ended without a normal exit. out and err hold the whole files its standard
// output and error went to.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Environment changes for one run: a value sets the variable, nullopt removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

#ifdef _WIN32
// One argument in the quoting CommandLineToArgvW and the C runtime undo.
std::wstring QuoteArgument(const std::wstring& arg) {
  // A non-empty argument with no blanks or quotes goes through bare. An empty one falls through
  // and becomes "", because an empty argument written bare would drop out of the child's argument
  // list.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote. Before a literal quote they are doubled and one more
    // escapes it, so a\"b is written "a\\\"b". Before any other character they stay, so C:\dir
    // keeps its single backslash.
    q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    q.push_back(c);
  }
  q.append(backslashes * 2, L'\\');
  return q + L"\"";
}

int Spawn(const std::vector<std::string>& argv, const EnvChanges& env,
          const std::filesystem::path& in, const std::filesystem::path& out,
          const std::filesystem::path& err) {
  // The child gets no environment block of its own, so it inherits this process's. The changes are
  // therefore made here, and each earlier value (nullopt when unset) is kept in saved and put back
  // after the child ends.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
  for (const auto& [name, value] : env) {
    const std::wstring wname = platform::Utf8ToWide(name);
    const wchar_t* old = _wgetenv(wname.c_str());
    saved.emplace_back(wname, old ? std::optional<std::wstring>(old) : std::nullopt);
    // A null value pointer deletes the variable, which is how a nullopt removes it for the run.
    SetEnvironmentVariableW(wname.c_str(), value ? platform::Utf8ToWide(*value).c_str() : nullptr);
  }
  std::wstring command_line;
  for (const std::string& a : argv) {
    if (!command_line.empty()) command_line += L' ';
    command_line += QuoteArgument(platform::Utf8ToWide(a));
  }
  // The handles are made inheritable and CreateProcessW is called with inheritance on, so the
  // child can take the three files as its standard streams through STARTF_USESTDHANDLES.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE hin =
      CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE hout =
      CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  HANDLE herr =
      CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = hin;
  si.hStdOutput = hout;
  si.hStdError = herr;
  PROCESS_INFORMATION pi{};
  int status = -1;
  // The program is started from argv[0] as given, with no PATH search. The quoted command line
  // still begins with it, so the child sees it as its own argv[0].
  const std::wstring exe = platform::Utf8ToWide(argv[0]);
  // CreateProcessW may write into its command-line buffer, hence the writable command_line.data().
  if (CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) status = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(hin);
  CloseHandle(hout);
  CloseHandle(herr);
  // The environment is restored only after the child has exited, so the test process leaves each
  // variable as it found it.
  for (const auto& [name, value] : saved) {
    SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }
  return status;
}
#else
int Spawn(const std::vector<std::string>& argv, const EnvChanges& env,
          const std::filesystem::path& in, const std::filesystem::path& out,
          const std::filesystem::path& err) {
  // execv takes a null-terminated array of char pointers. The strings are not changed, and the
  // pointers stay valid in the child because fork copies this memory.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  // In the child the variable changes touch only its own environment, so unlike the Windows branch
  // nothing needs restoring.
  if (pid == 0) {
    for (const auto& [name, value] : env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // The files are opened in the order input, output, error, so dup2 below moves fds[i] onto
    // descriptor i.
    const int fds[3] = {open(in.c_str(), O_RDONLY),
                        open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                        open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int i = 0; i < 3; ++i) {
      // A file that cannot be opened or moved ends the child with 126 before exec. _exit skips the
      // atexit handlers and the stdio buffers copied from the test process.
      if (fds[i] < 0 || dup2(fds[i], i) < 0) _exit(126);
    }
    execv(args[0], args.data());
    // This line is reached only when execv fails. 127 matches none of the statuses the tests
    // expect.
    _exit(127);
  }
  int rc = 0;
  if (waitpid(pid, &rc, 0) != pid) return -1;
  // A child killed by a signal gives -1, so a crash cannot pass as an expected exit code.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
#endif

// Runs the runner with `args` and the environment changes `env`, feeding
// `input` to its standard input.
CliRun RunCli(const TempDir& dir, const EnvChanges& env, std::vector<std::string> args,
              const std::string& input = "") {
  // Every run rewrites the same three files in dir, so each reply is read into CliRun before the
  // next run. With no input the program reads an empty file and sees end of input at once.
  const auto in = dir.path() / "stdin.txt";
  const auto out = dir.path() / "stdout.txt";
  const auto err = dir.path() / "stderr.txt";
  WriteFile(in, input);
  args.insert(args.begin(), QUOTES_CLI_PATH);
  CliRun r;
  r.status = Spawn(args, env, in, out, err);
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

class CliTest : public ::testing::Test {
 protected:
  // Every call puts --db and the fixture's database ahead of the caller's arguments. Calls in one
  // test therefore share state, as a save followed by a get needs.
  CliRun Cli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--db", U8(db_)});
    return RunCli(dir_, {}, std::move(args), input);
  }
  TempDir dir_;
  // db_ is declared after dir_ because members are built in declaration order and db_ reads
  // dir_.path().
  std::filesystem::path db_ = dir_.path() / "q.db";
};

TEST_F(CliTest, SuccessPrintsOneLineOfJson) {
  // On a fresh database the first quote gets id 1, and that id alone is the reply.
  CliRun r = Cli({"save_quote", R"({"quote":{"quote_number":"QT-0001","total":12}})"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.err, "");
  r = Cli({"list_quotes"});
  EXPECT_EQ(r.status, 0);
  // Fields not given come back empty, currency takes the default USD, and the integer 12 is
  // printed as the real 12.0.
  EXPECT_EQ(r.out, R"([{"id":1,"quote_number":"QT-0001","customer_name":"","quote_date":"",)"
                   R"("valid_until":"","total":12.0,"status":"","currency":"USD"}])"
                   "\n");
}

TEST_F(CliTest, ArgumentsFromStandardInput) {
  Cli({"save_quote", "{\"quote\":{\"notes\":\"from args\"}}"});
  // "-" tells the program to read the JSON arguments from standard input; the trailing newline is
  // accepted.
  CliRun r = Cli({"get_quote", "-"}, "{\"id\": 1}\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["notes"], "from args");
}

// Text beyond ASCII and line breaks pass through arguments, standard input and
// output unchanged (on Windows: the wide command line, binary streams).
TEST_F(CliTest, TextBeyondAsciiAndLineBreaksArriveIntact) {
  const std::string notes = "Angebot \u898b\u7a4d \u20ac M\u00fcller\nline two\r\nthree";
  CliRun r = Cli({"save_quote", Json{{"quote", {{"notes", notes}}}}.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The same text goes once as an argument and once through standard input, as customer_name.
  r = Cli({"save_quote", "-"}, Json{{"quote", {{"customer_name", notes}}}}.dump());
  ASSERT_EQ(r.status, 0) << r.err;
  r = Cli({"get_quote", R"({"id":1})"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["notes"], notes);
  // The raw reply keeps the letters as UTF-8 and writes the breaks as the JSON escapes \n and
  // \r\n.
  EXPECT_NE(r.out.find("M\u00fcller\\nline two\\r\\nthree"), std::string::npos) << r.out;
  // A raw CR would come from LF being translated to CR LF, which a text-mode stream does on
  // Windows.
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << "a CR was added to the reply";
  r = Cli({"list_quotes"});
  EXPECT_EQ(Json::parse(r.out)[0]["customer_name"], notes);
}

TEST_F(CliTest, FailedCommandGoesToStandardErrorWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"get_quote", "{\"id\":5}"}, "Query returned no rows\n"},
      {{"get_quote"}, "invalid args `id` for command `get_quote`: missing required key id\n"},
      {{"Get_Quote", "{\"id\":1}"}, "command `Get_Quote` not found\n"},
      {{"save_customer", "{\"customer\":{\"name\":\"  \"}}"}, "name required\n"},
      {{"open_url", "{\"url\":\"file:///bin/sh\"}"},
       "refused to open link: only mailto:, tel:, http: and https: links are allowed\n"},
  };
  // Each failure leaves standard output empty, puts exactly the message and a newline on standard
  // error, and exits 1.
  for (const Case& c : cases) {
    CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

TEST_F(CliTest, UsageErrorsExitTwoAndHelpExitsZero) {
  // The cases are no arguments, --db without its value, an unknown option, and one argument too
  // many. RunCli adds no --db, so the second case really ends on --db.
  const std::vector<std::string> cases[] = {
      {}, {"--db"}, {"--bogus", "list_quotes"}, {"list_quotes", "{}", "extra"}};
  for (const auto& args : cases) {
    CliRun r = RunCli(dir_, {}, args);
    const std::string shown = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("usage: quotes-cli"), std::string::npos) << shown;
    EXPECT_EQ(r.out, "");
  }
  CliRun r = RunCli(dir_, {}, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: quotes-cli"), std::string::npos);
  // The list of commands comes from the command table.
  for (std::string_view name : CommandTable::Names()) {
    // Each name must be followed by a comma, except open_url, which takes a period. The list is
    // therefore comma-separated and ends with open_url.
    EXPECT_NE(r.out.find(std::string(name) + (name == "open_url" ? "." : ",")), std::string::npos)
        << name << " missing from:\n"
        << r.out;
  }
  r = RunCli(dir_, {}, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "quotes-cli " + std::string(config::kVersion) + "\n");
}

// The numbers the desktop program reports to WebDriver are kVersion's.
static_assert(config::VersionPart("12.3.456", 0) == 12 && config::VersionPart("12.3.456", 1) == 3 &&
              config::VersionPart("12.3.456", 2) == 456);
// The static_assert checks that VersionPart reads the dotted parts in order. This test checks that
// the three numeric constants, joined with dots, spell kVersion.
TEST(VersionTest, NumbersSpellTheVersion) {
  EXPECT_EQ(std::to_string(config::kVersionMajor) + "." + std::to_string(config::kVersionMinor) +
                "." + std::to_string(config::kVersionPatch),
            config::kVersion);
}

// The runner loads the system's link handler only to open a link, and passes
// its refusal on: here no program is registered for any scheme.
TEST_F(CliTest, OpenUrlReportsTheSystemsRefusal) {
#ifdef _WIN32
  GTEST_SKIP()
      << "the shell's handlers come from the registry; a test cannot empty them for one run";
#else
  // One empty folder stands for every XDG data and config location, and the session bus address is
  // removed, so no handler for mailto can be found.
  const std::string empty = (dir_.path() / "no-handlers").string();
  std::filesystem::create_directories(empty);
  CliRun r = RunCli(dir_,
                    {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                     {"XDG_DATA_HOME", empty},
                     {"XDG_DATA_DIRS", empty},
                     {"XDG_CONFIG_HOME", empty},
                     {"XDG_CONFIG_DIRS", empty}},
                    {"--db", U8(db_), "open_url", "{\"url\":\"mailto:a@b.example\"}"});
  // The refusal gives status 1 and a message longer than a newline. It must not say "cannot load",
  // so what is reported is the refusal, not a loading failure.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_GT(r.err.size(), 1u);
  EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
#endif
}

TEST_F(CliTest, SaveAsStandsForTheDialog) {
  const auto csv = dir_.path() / "export.csv";
  // Without --save-as the dialog counts as cancelled: status 0, reply null, and no file written.
  CliRun r = Cli({"export_csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "null\n");
  EXPECT_FALSE(std::filesystem::exists(csv));
  r = Cli({"--save-as", U8(csv), "export_csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out), U8(csv));
  // 99 bytes is the header alone: 97 characters from "Quote #" to "Notes", plus CR LF. This
  // database holds no quotes.
  EXPECT_EQ(ReadFile(csv).size(), 99u);
  r = Cli({"--save-as", U8(dir_.path()), "export_csv"});
  EXPECT_EQ(r.status, 1);
  // A folder as the target fails with status 1 and the system's message.
  EXPECT_EQ(r.err, "Is a directory\n");
}

// An existing file of a name beyond ASCII is replaced with the export's exact
// bytes: CR LF line ends, a note's own LF kept inside its quotes.
TEST_F(CliTest, ExportReplacesAFileWithANameBeyondAscii) {
  const std::string name = "Angebot-M\u00fcller-\u20ac \u898b\u7a4d.csv";
  const auto csv = dir_.path() / platform::PathFromUtf8(name);
  // The 500 bytes are longer than the export, so any x left after it would show the old file was
  // written over in place.
  WriteFile(csv, std::string(500, 'x'));
  CliRun r = Cli({"save_quote", R"({"quote":{"quote_number":"QT-1","notes":"a\nb"}})"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Cli({"--save-as=" + U8(csv), "export_csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out), U8(csv));
  EXPECT_EQ(ReadFile(csv),
            "Quote #,Date,Valid Until,Status,Customer,Email,Phone,Currency,Subtotal,Discount,"
            "Tax %,Total,Notes\r\nQT-1,,,,,,,USD,0,0,0,0,\"a\nb\"\r\n");
  std::vector<std::string> names;
  // The names are read back from the folder to check that the exact UTF-8 name arrived and that no
  // file containing .tmp- was left.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    names.push_back(U8(entry.path().filename()));
  }
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.find(".tmp-") != n.npos; }),
            0);
}

#ifdef _WIN32
// The roaming folder cannot be moved for one run (the known folder comes from
// the registry, not the environment), so this test uses the real one and
// removes what it made.
TEST_F(CliTest, DefaultDatabaseIsCreatedInTheDataFolder) {
  std::optional<std::filesystem::path> data = AppDataDir();
  ASSERT_TRUE(data.has_value());
  // The test skips when the folder exists, because the cleanup below removes it whole.
  if (std::filesystem::exists(*data)) {
    GTEST_SKIP() << U8(*data) << " exists already; the test leaves a user's data alone";
  }
  CliRun r = RunCli(dir_, {}, {"get_business"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["name"], "My Business");
  EXPECT_TRUE(std::filesystem::exists(*data / "quotes.db"));
  std::error_code ec;
  std::filesystem::remove_all(*data, ec);
}
#else
TEST_F(CliTest, DefaultDatabaseIsCreatedInTheDataFolder) {
  // Two folder levels that do not exist yet, so the run must create them.
  const auto data = dir_.path() / "xdg" / "deep";
  CliRun r = RunCli(dir_, {{"XDG_DATA_HOME", data.string()}}, {"get_business"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["name"], "My Business");
  EXPECT_TRUE(std::filesystem::exists(data / "com.marrowfield.quotes" / "quotes.db"));
  // Without XDG_DATA_HOME: $HOME/.local/share.
  r = RunCli(dir_, {{"XDG_DATA_HOME", std::nullopt}, {"HOME", dir_.path().string()}},
             {"list_quotes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(
      std::filesystem::exists(dir_.path() / ".local/share/com.marrowfield.quotes/quotes.db"));
}

// get_app_info names what the runner really uses: the data folder's
// database, or the --db file and the folder it lies in.
TEST_F(CliTest, AppInfoNamesTheDatabaseInUse) {
  // A separate folder and a name with a space keep the reported folder distinct from the XDG one.
  const std::filesystem::path other = dir_.path() / "elsewhere" / "old quotes.db";
  std::filesystem::create_directories(other.parent_path());
  const auto data = dir_.path() / "xdg";
  const auto folder = data / "com.marrowfield.quotes";
  struct Case {
    std::vector<std::string> args;
    std::filesystem::path folder, database;
  } cases[] = {
      {{"get_app_info"}, folder, folder / "quotes.db"},
      {{"--db", U8(other), "get_app_info"}, other.parent_path(), other},
  };
  // Both runs set XDG_DATA_HOME. With --db the reply must ignore it and name the given file and
  // its parent.
  for (const Case& c : cases) {
    CliRun r = RunCli(dir_, {{"XDG_DATA_HOME", data.string()}}, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Json info = Json::parse(r.out);
    EXPECT_EQ(info["version"], std::string(config::kVersion));
    EXPECT_EQ(info["data_folder"], U8(c.folder));
    EXPECT_EQ(info["database"], U8(c.database));
  }
}

// Installed, the runner is marrowfield-quotes-cli: its texts use the name it
// was started as.
TEST_F(CliTest, CallsItselfByTheNameItWasStartedAs) {
  const std::filesystem::path link = dir_.path() / "marrowfield-quotes-cli";
  // The program is reached through a link with another name, so only argv[0] tells it what it was
  // started as.
  std::filesystem::create_symlink(std::filesystem::absolute(QUOTES_CLI_PATH), link);
  // Like RunCli, but with the link as argv[0], since RunCli always puts QUOTES_CLI_PATH first.
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), link.string());
    const auto in = dir_.path() / "in.txt";
    const auto out = dir_.path() / "out.txt";
    const auto err = dir_.path() / "err.txt";
    WriteFile(in, "");
    CliRun r;
    r.status = Spawn(args, {}, in, out, err);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  };
  CliRun r = run({"--version"});
  EXPECT_EQ(r.out, "marrowfield-quotes-cli " + std::string(config::kVersion) + "\n");
  r = run({"--help"});
  // rfind at position 0 works as a starts-with test.
  EXPECT_EQ(r.out.rfind("usage: marrowfield-quotes-cli [--db PATH]", 0), 0u) << r.out;
  r = run({"--bogus"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("marrowfield-quotes-cli: unknown option --bogus\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("usage: marrowfield-quotes-cli "), std::string::npos) << r.err;
}
#endif

// A scripted import: --open stands for the open dialog; without arguments the
// command previews, with {"apply": true} it writes.
TEST_F(CliTest, ImportPreviewsThenWritesTheFileGivenByOpen) {
  const auto csv = dir_.path() / platform::PathFromUtf8("kunden M\u00fcller.csv");
  // The file has a UTF-8 byte order mark, semicolons, CR LF line ends, and a third line with an
  // empty name, which the preview lists as skipped.
  WriteFile(csv, "\xEF\xBB\xBFName;Email\r\nHarbor Bakery;o@h.example\r\n;x@y\r\n");
  CliRun r = Cli({"--open", U8(csv), "import_customers"});
  EXPECT_EQ(r.status, 0) << r.err;
  Json preview = Json::parse(r.out);
  // The preview names the file by its name alone, not its path. It writes nothing, as the empty
  // customer list shows.
  EXPECT_EQ(preview["file"], "kunden M\u00fcller.csv");
  EXPECT_EQ(preview["add"], 1);
  EXPECT_EQ(preview["skipped"], Json::parse(R"([{"line":3,"reason":"blank name"}])"));
  EXPECT_EQ(Cli({"list_customers"}).out, "[]\n");

  r = Cli({"--open", U8(csv), "import_customers", R"({"apply": true})"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["added"], 1);
  EXPECT_EQ(Json::parse(Cli({"list_customers"}).out)[0]["email"], "o@h.example");

  // A bad file fails with its message and status 1; without --open it is a usage error.
  WriteFile(csv, "Customer,Price\nA,1\n");
  // The file is comma-separated and has no name column, so the apply fails with status 1 and the
  // reason. Without --open it is a usage error, and the catalog stays empty.
  r = Cli({"--open", U8(csv), "import_catalog", R"({"apply": true})"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("names no \"name\" column"), std::string::npos) << r.err;
  EXPECT_EQ(Cli({"import_catalog"}).status, 2);
  EXPECT_EQ(Cli({"list_catalog"}).out, "[]\n");
}

TEST_F(CliTest, UnopenableDatabaseFails) {
  WriteFile(db_, std::string(2048, 'z'));
  CliRun r = Cli({"list_quotes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("file is not a database"), std::string::npos) << r.err;
}

TEST_F(CliTest, BackupAndRestoreThroughTheRunner) {
  const auto copy = dir_.path() / "copy.db";
  CliRun r = Cli({"save_quote", R"({"quote":{"quote_number":"QT-1"}})"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The copy is taken while the database holds only QT-1. Restoring it later therefore replies 1.
  r = Cli({"--save-as", U8(copy), "backup_database"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out), U8(copy));
  r = Cli({"save_quote", R"({"quote":{"quote_number":"QT-2"}})"});
  ASSERT_EQ(r.status, 0) << r.err;

  r = Cli({"restore_database"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("restore_database needs --open PATH"), std::string::npos) << r.err;
  const auto text = dir_.path() / "text.db";
  WriteFile(text, std::string(3000, 't'));
  // A file that is not a database is refused with status 1.
  r = Cli({"--open", U8(text), "restore_database"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "file is not a database\n");
  r = Cli({"--open", U8(copy), "restore_database"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  r = Cli({"list_quotes"});
  EXPECT_EQ(Json::parse(r.out).size(), 1u);
  r = Cli({"list_backups"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The first backup listed was taken just before the restore and holds both quotes.
  EXPECT_EQ(Json::parse(r.out).at(0)["kind"], "before-restore");
  EXPECT_EQ(Json::parse(r.out).at(0)["quotes"], 2);
  r = RunCli(dir_, {}, {"--help"});
  EXPECT_NE(r.out.find("backup_database"), std::string::npos);
  EXPECT_NE(r.out.find("restore_database"), std::string::npos);
}

}  // namespace
}  // namespace quotes::testing
