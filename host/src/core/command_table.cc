/*
 * Dispatches a command from the page by name: Invoke looks the name up in the fixed kCommands
 * array and refuses it when the DbState or Desktop it needs is absent. It then parses the argument
 * object once and passes the handler a Context that bundles every shared piece. Handlers are
 * captureless lambdas held as plain function pointers, which lets the table be constexpr. The
 * table's own members (the chosen restore file, the pending import, the recovery store) outlive
 * single calls and carry a choice from one command to the next, as from check_restore_file to
 * restore_database. Every exception is caught and becomes a failed Reply whose text is well-formed
 * UTF-8.
 */
#include "core/command_table.h"

#include <array>
#include <exception>

#include "core/app_config.h"
#include "core/args.h"
#include "core/chosen_file.h"
#include "core/commands.h"
#include "core/db_state.h"
#include "core/desktop.h"
#include "core/errors.h"
#include "core/file_identity.h"
#include "core/json_out.h"
#include "core/import_commands.h"
#include "core/list_read_ahead.h"
#include "core/platform_file.h"
#include "core/records.h"
#include "core/text.h"

namespace quotes {
namespace {

// Everything one handler call may use. state, desktop, list_ahead and recovery are null when the
// table has none; chosen and pending_import always point at table members; `args` is the object
// Invoke parsed and lives only for the call.
struct Context {
  std::string_view name;
  DbState* state;
  Desktop* desktop;
  ListReadAhead* list_ahead;
  ChosenFile* chosen;
  PendingImport* pending_import;
  RecoveryStore* recovery;
  const std::filesystem::path* database;  // with recovery
  const args::Json& args;
};

// The recovery commands have needs_state false, so Invoke lets them through without a data folder;
// this turns that absence into a failure naming the command.
RecoveryStore& Recovery(const Context& x) {
  if (x.recovery == nullptr) {
    throw CommandError("no data folder is set for command `" + std::string(x.name) + "`");
  }
  return *x.recovery;
}

// The database's identity and the version of a quote, for the recovery
// file; none without a database.
Stamper StamperFor(const Context& x) {
  if (x.state == nullptr) return nullptr;
  DbState* state = x.state;
  // Captures the DbState pointer, not the Context, so the stamper stays usable after the handler
  // returns; each call takes the lock once and reads the file identity and, with an id, that
  // quote's fingerprint under the same hold.
  return [state](std::optional<int64_t> id) {
    return state->WithConnection([&](Connection& conn) {
      RecoveryStamp stamp;
      stamp.database = FileIdentity(conn);
      if (id) stamp.version = QuoteFingerprint(conn, *id);
      return stamp;
    });
  };
}

// A restore replaced the data the kept work was taken from.
std::string AfterRestore(const Context& x, std::string reply) {
  // A reply of "null" means the dialog was cancelled, so the kept work is set aside only when a
  // restore really replaced the data.
  if (x.recovery != nullptr && reply != "null") x.recovery->SetAsideAfterRestore();
  return reply;
}

// {"version":..., "data_folder":..., "database":...}; the paths are empty
// without a data folder.
std::string AppInfo(const Context& x) {
  std::string folder, database;
  // database_ is set together with recovery_ in UseDataFolder, so *x.database is read only inside
  // this check.
  if (x.recovery != nullptr) {
    folder = platform::PathToUtf8(x.recovery->file().parent_path());
    database = platform::PathToUtf8(*x.database);
  }
  std::string out = "{\"version\":";
  json_out::AppendStringLossy(out, config::kVersion);
  out += ",\"data_folder\":";
  json_out::AppendStringLossy(out, folder);
  out += ",\"database\":";
  json_out::AppendStringLossy(out, database);
  return out + "}";
}

using Handler = std::string (*)(const Context&);

// Invoke checks needs_state and needs_desktop before calling the handler, so a handler may
// dereference those pointers without testing them.
struct Entry {
  std::string_view name;
  bool needs_state;
  bool needs_desktop;
  Handler handler;
};

namespace c = commands;

// Every command, with its arguments taken in table order.
constexpr std::array<Entry, 32> kCommands = {{
    {"list_quotes", true, false, [](const Context& x) { return c::ListQuotes(*x.state); }},
    {"list_quotes_page", true, false,
     [](const Context& x) {
       // Both arguments are read before the read-ahead is consulted, so a bad before_id or a limit
       // outside 1..kMaxListPage fails even when a page is ready.
       const std::optional<int64_t> before_id = args::OptionalId(x.args, x.name, "before_id");
       const int64_t limit = args::IntInRange(x.args, x.name, "limit", 1, c::kMaxListPage);
       if (x.list_ahead != nullptr) {
         // A poisoned state fails the call below, as without a read-ahead.
         if (x.state->poisoned()) {
           x.list_ahead->Stop();
         } else if (std::optional<std::string> page = x.list_ahead->Take(before_id, limit)) {
           return std::move(*page);
         }
       }
       return c::ListQuotesPage(*x.state, before_id, limit);
     }},
    {"get_list_record", true, false,
     [](const Context& x) { return c::GetListRecord(*x.state, args::Id(x.args, x.name)); }},
    {"get_quote", true, false,
     [](const Context& x) { return c::GetQuote(*x.state, args::Id(x.args, x.name)); }},
    {"save_quote", true, false,
     [](const Context& x) {
       return c::SaveQuote(*x.state, args::Record(x.args, x.name, "quote", kQuoteFields));
     }},
    {"delete_quote", true, false,
     [](const Context& x) { return c::DeleteQuote(*x.state, args::Id(x.args, x.name)); }},
    {"duplicate_quote", true, false,
     [](const Context& x) { return c::DuplicateQuote(*x.state, args::Id(x.args, x.name)); }},
    {"get_business", true, false, [](const Context& x) { return c::GetBusiness(*x.state); }},
    {"save_business", true, false,
     [](const Context& x) {
       return c::SaveBusiness(*x.state,
                              args::Record(x.args, x.name, "business", kBusinessProfileFields));
     }},
    {"save_logo", true, false,
     [](const Context& x) { return c::SaveLogo(*x.state, args::Text(x.args, x.name, "logo")); }},
    {"remove_logo", true, false, [](const Context& x) { return c::RemoveLogo(*x.state); }},
    {"list_customers", true, false, [](const Context& x) { return c::ListCustomers(*x.state); }},
    {"save_customer", true, false,
     [](const Context& x) {
       return c::SaveCustomer(*x.state, args::Record(x.args, x.name, "customer", kCustomerFields));
     }},
    {"delete_customer", true, false,
     [](const Context& x) { return c::DeleteCustomer(*x.state, args::Id(x.args, x.name)); }},
    {"list_catalog", true, false, [](const Context& x) { return c::ListCatalog(*x.state); }},
    {"save_catalog_item", true, false,
     [](const Context& x) {
       return c::SaveCatalogItem(*x.state, args::Record(x.args, x.name, "item", kCatalogFields));
     }},
    {"delete_catalog_item", true, false,
     [](const Context& x) { return c::DeleteCatalogItem(*x.state, args::Id(x.args, x.name)); }},
    {"get_products", true, false, [](const Context& x) { return c::GetProducts(*x.state); }},
    {"save_recovery", false, false,
     [](const Context& x) {
       Recovery(x).Save(args::Text(x.args, x.name, "text"), StamperFor(x));
       return std::string("null");
     }},
    {"load_recovery", false, false,
     [](const Context& x) { return Recovery(x).Load(StamperFor(x)); }},
    {"discard_recovery", false, false,
     [](const Context& x) {
       Recovery(x).Discard();
       return std::string("null");
     }},
    {"get_app_info", false, false, [](const Context& x) { return AppInfo(x); }},
    {"export_csv", true, true, [](const Context& x) { return c::ExportCsv(*x.state, *x.desktop); }},
    {"backup_database", true, true,
     [](const Context& x) { return c::BackupDatabase(*x.state, *x.desktop); }},
    {"restore_database", true, true,
     [](const Context& x) {
       // Without "ticket" RestoreDatabase opens a dialog; with one it must match the ticket
       // check_restore_file left in chosen.
       return AfterRestore(x, c::RestoreDatabase(*x.state, *x.desktop, x.list_ahead, *x.chosen,
                                                 args::OptionalId(x.args, x.name, "ticket")));
     }},
    {"check_restore_file", true, true,
     [](const Context& x) { return c::CheckRestoreFile(*x.state, *x.desktop, *x.chosen); }},
    {"list_backups", true, false, [](const Context& x) { return c::ListBackups(*x.state); }},
    {"check_backup", true, false,
     [](const Context& x) { return c::CheckBackup(*x.state, args::Text(x.args, x.name, "name")); }},
    {"restore_backup", true, false,
     [](const Context& x) {
       return AfterRestore(
           x, c::RestoreBackup(*x.state, x.list_ahead, args::Text(x.args, x.name, "name")));
     }},
    {"import_customers", true, true,
     [](const Context& x) {
       return c::Import(import::Kind::kCustomers, x.name, *x.state, *x.desktop, *x.pending_import,
                        c::ReadImportRequest(x.args, x.name));
     }},
    {"import_catalog", true, true,
     [](const Context& x) {
       return c::Import(import::Kind::kCatalog, x.name, *x.state, *x.desktop, *x.pending_import,
                        c::ReadImportRequest(x.args, x.name));
     }},
    {"open_url", false, true,
     [](const Context& x) { return c::OpenUrl(*x.desktop, args::Text(x.args, x.name, "url")); }},
}};

// Exact, case-sensitive comparison over the table; a name that differs only in case is not found.
const Entry* Find(std::string_view name) {
  for (const Entry& e : kCommands) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// Covers exceptions whose what() is empty or holds bytes that are not UTF-8, so the page always
// gets readable text.
Reply Fail(std::string text) {
  // The error text is plain text for the page: keep it well-formed UTF-8.
  if (!text::IsValidUtf8(text)) text = text::ToValidUtf8(text);
  if (text.empty()) text = "unknown failure";
  return Reply{false, std::move(text)};
}

}  // namespace

// Reads the same array Invoke searches, so the list cannot drift from what Invoke accepts.
std::vector<std::string_view> CommandTable::Names() {
  std::vector<std::string_view> names;
  names.reserve(kCommands.size());
  for (const Entry& e : kCommands) names.push_back(e.name);
  return names;
}

// list_ahead_ stays null through its member initializer, so list_quotes_page always reads the
// database directly.
CommandTable::CommandTable(DbState* state, Desktop* desktop) : state_(state), desktop_(desktop) {}

CommandTable::CommandTable(DbState* state, Desktop* desktop, ListReadAhead* list_ahead)
    : state_(state), desktop_(desktop), list_ahead_(list_ahead) {}

// Calling it again replaces both the recovery store and the reported database path.
void CommandTable::UseDataFolder(const std::filesystem::path& folder,
                                 std::filesystem::path database) {
  recovery_.emplace(folder);
  database_ = database.empty() ? folder / platform::PathFromUtf8(config::kDatabaseFileName)
                               : std::move(database);
}

// Checks run in a fixed order: NUL in the name, unknown name, missing state, missing desktop, then
// argument parsing; so an unknown command reports "not found" even when its arguments are
// malformed.
Reply CommandTable::Invoke(std::string_view name, std::string_view args_json) {
  try {
    // A C-string caller would see a shorter name than the one sent.
    if (name.find('\0') != std::string_view::npos) {
      return Fail("command name contains a NUL character: refused");
    }
    const Entry* entry = Find(name);
    if (entry == nullptr) return Fail("command `" + std::string(name) + "` not found");
    if (entry->needs_state && state_ == nullptr) {
      return Fail("state `DbState` is not registered for command `" + std::string(name) + "`");
    }
    if (entry->needs_desktop && desktop_ == nullptr) {
      return Fail("no desktop is available for command `" + std::string(name) + "`");
    }
    // entry->name is used rather than `name` because it refers to the table's literal, which
    // outlives the caller's buffer for every view the handler keeps.
    const args::Json args = args::ParseObject(entry->name, args_json);
    return Reply{true, entry->handler(Context{entry->name, state_, desktop_, list_ahead_, &chosen_,
                                              &pending_import_, recovery_ ? &*recovery_ : nullptr,
                                              &database_, args})};
  } catch (const CommandError& e) {
    // A CommandError's text already says what went wrong and goes out as is; other exceptions get
    // the command name put in front.
    return Fail(e.what());
  } catch (const std::exception& e) {
    return Fail("command `" + std::string(name) + "` failed: " + e.what());
  } catch (...) {
    return Fail("command `" + std::string(name) + "` failed");
  }
}

}  // namespace quotes
