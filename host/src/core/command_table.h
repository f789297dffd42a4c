// The command table: every command the page may call, by exact name.
//
// Invoke() never throws: every failure, bad input included, comes back as a
// Reply with ok == false and a plain error text. Arguments and results cross
// as JSON text so that a caller (the web view bridge, the runner, a test) need
// not share a JSON library with the core.
#ifndef QUOTES_CORE_COMMAND_TABLE_H_
#define QUOTES_CORE_COMMAND_TABLE_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chosen_file.h"
#include "core/recovery_store.h"
#include "core/pending_import.h"

namespace quotes {

class DbState;
class Desktop;
class ListReadAhead;

struct Reply {
  bool ok = false;
  // ok: the result as JSON text (e.g. "null", "42", "[...]").
  // !ok: the error text itself, not JSON-encoded.
  std::string text;
};

class CommandTable {
 public:
  // `state` and `desktop` must outlive the table. `state` may be null (no
  // database registered): commands that need it then fail with a text that
  // names the missing state and the command.
  CommandTable(DbState* state, Desktop* desktop);
  // As above, and list_quotes_page takes its pages from `list_ahead` while
  // it has them (see ListReadAhead); `list_ahead` must outlive the table.
  CommandTable(DbState* state, Desktop* desktop, ListReadAhead* list_ahead);

  // Gives the commands that keep the editor's unsaved work (save_recovery,
  // load_recovery, discard_recovery) their file in `folder`, the data folder,
  // which get_app_info also reports with the database `database` (by default
  // the folder's quotes.db). Without it they fail with a text naming the
  // command, and get_app_info reports empty paths.
  void UseDataFolder(const std::filesystem::path& folder, std::filesystem::path database = {});

  // Runs the command `name` with `args_json` (a JSON object as text).
  // Must be called from one thread at a time only for the desktop's sake; the
  // database is guarded by DbState's own lock.
  Reply Invoke(std::string_view name, std::string_view args_json);

  // The name of every command, in table order: the one list of them, for
  // usage texts and the fuzz target.
  static std::vector<std::string_view> Names();

 private:
  DbState* state_;
  Desktop* desktop_;
  ListReadAhead* list_ahead_ = nullptr;
  // Between check_restore_file and restore_database.
  ChosenFile chosen_;
  std::optional<RecoveryStore> recovery_;
  std::filesystem::path database_;  // get_app_info's; set with recovery_
  // The last import preview, for its confirmation (import_commands.h).
  PendingImport pending_import_;
};

}  // namespace quotes

#endif  // QUOTES_CORE_COMMAND_TABLE_H_
