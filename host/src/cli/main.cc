// quotes-cli (installed as marrowfield-quotes-cli): runs one command of the
// command table against a database file. It calls itself by the name it was
// started as.
//
//   quotes-cli [--db PATH] [--save-as PATH] [--open PATH] COMMAND [ARGS_JSON]
//
// Exit status: 0 with the result JSON on standard output, 1 with the error
// text on standard error when the command (or opening the database) fails,
// 2 with the usage text on standard error for a malformed command line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_desktop.h"
#include "core/app_config.h"
#include "core/app_data_dir.h"
#include "core/command_table.h"
#include "core/db_state.h"
#include "core/open_database.h"
#include "core/platform_file.h"

namespace {

// The name it was started as, for its texts.
std::string g_name = "quotes-cli";

void TakeName(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return;
  std::filesystem::path name = quotes::platform::PathFromUtf8(argv0).filename();
#ifdef _WIN32
  if (name.extension() == ".exe" || name.extension() == ".EXE") name = name.stem();
#endif
  if (!name.empty()) g_name = quotes::platform::PathToUtf8(name);
}

constexpr const char* kUsageRest =
    " [--db PATH] [--save-as PATH] [--open PATH] COMMAND [ARGS_JSON]\n"
    "\n"
    "Runs one command of Marrowfield Quotes and prints its result as JSON.\n"
    "\n"
    "  --db PATH       the database file (default: quotes.db in the program's\n"
#ifdef _WIN32
    "                  data folder, %APPDATA%\\com.marrowfield.quotes;\n"
    "                  created when missing)\n"
#else
    "                  data folder, $XDG_DATA_HOME or ~/.local/share, under\n"
    "                  com.marrowfield.quotes; created when missing)\n"
#endif
    "  --save-as PATH  the file export_csv writes (without it the save is\n"
    "                  cancelled and the result is null)\n"
    "  --open PATH     the file a command that reads one takes (restore_database,\n"
    "                  import_customers, import_catalog need it)\n"
    "  ARGS_JSON       the arguments as a JSON object (default {}); - reads\n"
    "                  them from standard input\n"
    "  -h, --help      print this text\n"
    "  --version       print the version\n";
constexpr const char* kUsageEnd = "Exit status: 0 success, 1 the command failed, 2 usage error.\n";

// The usage text, its list of commands taken from the command table.
std::string Usage() {
  std::string text = "usage: " + g_name + kUsageRest;
  text += '\n';
  std::string line = "Commands:";
  const std::vector<std::string_view> names = quotes::CommandTable::Names();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string word = std::string(names[i]) + (i + 1 < names.size() ? "," : ".");
    if (line.size() + 1 + word.size() > 72) {
      text += line + '\n';
      line = word;
    } else {
      line += ' ' + word;
    }
  }
  text += line + "\n\n";
  return text + kUsageEnd;
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n\n%s", g_name.c_str(), problem.c_str(), Usage().c_str());
  return 2;
}

int Failure(const std::string& text) {
  std::string line = text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  return 1;
}

// Writes all of `data` to `fd`; false with errno set on failure.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The commands that read a file the user chose: in the window from an open
// dialog, here from --open, without which they would only say "cancelled".
constexpr std::string_view kCommandsReadingAFile[] = {"restore_database", "import_customers",
                                                      "import_catalog"};

struct Options {
  std::optional<std::string> db;
  std::optional<std::string> save_as;
  std::optional<std::string> open;
  std::string command;
  std::optional<std::string> args;
};

// Reads an option's value from "--opt=VALUE" or the next argument.
bool TakeValue(int argc, char** argv, int* i, std::string_view opt, std::string_view arg,
               std::optional<std::string>* out, std::string* problem) {
  if (arg.size() > opt.size() && arg[opt.size()] == '=') {
    *out = std::string(arg.substr(opt.size() + 1));
    return true;
  }
  if (*i + 1 >= argc) {
    *problem = std::string(opt) + " needs a value";
    return false;
  }
  *out = argv[++*i];
  return true;
}

bool StartsWithOption(std::string_view arg, std::string_view opt) {
  return arg == opt ||
         (arg.size() > opt.size() && arg.substr(0, opt.size()) == opt && arg[opt.size()] == '=');
}

int Run(int argc, char** argv) {
  Options opt;
  bool options_done = false;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string problem;
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
      } else if (arg == "-h" || arg == "--help") {
        const std::string usage = Usage();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return 0;
      } else if (arg == "--version") {
        std::printf("%s %.*s\n", g_name.c_str(), static_cast<int>(quotes::config::kVersion.size()),
                    quotes::config::kVersion.data());
        return 0;
      } else if (StartsWithOption(arg, "--db")) {
        if (!TakeValue(argc, argv, &i, "--db", arg, &opt.db, &problem)) return UsageError(problem);
      } else if (StartsWithOption(arg, "--save-as")) {
        if (!TakeValue(argc, argv, &i, "--save-as", arg, &opt.save_as, &problem)) {
          return UsageError(problem);
        }
      } else if (StartsWithOption(arg, "--open")) {
        if (!TakeValue(argc, argv, &i, "--open", arg, &opt.open, &problem)) {
          return UsageError(problem);
        }
      } else {
        return UsageError("unknown option " + std::string(arg));
      }
      continue;
    }
    if (positional == 0) {
      opt.command = arg;
    } else if (positional == 1) {
      opt.args = std::string(arg);
    } else {
      return UsageError("too many arguments");
    }
    ++positional;
  }
  if (positional == 0) return UsageError("no command given");
  if (opt.db && opt.db->empty()) return UsageError("--db needs a non-empty path");
  for (std::string_view name : kCommandsReadingAFile) {
    if (opt.command == name && !opt.open) return UsageError(opt.command + " needs --open PATH");
  }

  std::string args_json = opt.args.value_or("{}");
  if (args_json == "-") {
    args_json.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad())
      return Failure(std::string("cannot read standard input: ") + std::strerror(errno));
  }

  std::filesystem::path db_path;
  if (opt.db) {
    db_path = quotes::platform::PathFromUtf8(*opt.db);
  } else {
    std::optional<std::filesystem::path> dir = quotes::AppDataDir();
#ifdef _WIN32
    if (!dir) return Failure("no application-data folder: the system names no roaming AppData");
#else
    if (!dir) return Failure("no application-data folder: neither XDG_DATA_HOME nor HOME is set");
#endif
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) {
      return Failure("cannot create " + quotes::platform::PathToUtf8(*dir) + ": " + ec.message());
    }
    db_path = *dir / std::string(quotes::config::kDatabaseFileName);
  }

  std::unique_ptr<quotes::DbState> state;
  try {
    state = quotes::OpenDatabase(db_path);
  } catch (const std::exception& e) {
    return Failure("cannot open database " + quotes::platform::PathToUtf8(db_path) + ": " +
                   e.what());
  }

  quotes::cli::CliDesktop desktop(opt.save_as, opt.open);
  quotes::CommandTable table(state.get(), &desktop);
  // Beside the database, as in the window: get_app_info names both.
  table.UseDataFolder(db_path.parent_path(), db_path);
  quotes::Reply reply = table.Invoke(opt.command, args_json);
  if (!reply.ok) return Failure(reply.text);

  // Written as it is plus a line feed, so a large result is not copied once more.
  if (!WriteAll(STDOUT_FILENO, reply.text) || !WriteAll(STDOUT_FILENO, "\n")) {
    return Failure(std::string("cannot write the result: ") + std::strerror(errno));
  }
  return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  quotes::platform::UseBinaryStandardStreams();
  std::vector<std::string> args = quotes::platform::Utf8Arguments(argc, argv);
  std::vector<char*> arg_ptrs;
  for (std::string& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);
  TakeName(arg_ptrs[0]);
  return Run(static_cast<int>(args.size()), arg_ptrs.data());
}
