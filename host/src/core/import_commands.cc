/*
 * Runs the preview-then-apply flow of the two import commands. ReadImportRequest turns the
 * arguments into an ImportRequest; Import then takes the file either from the pending preview,
 * checked by command, token and fingerprint, or from the open dialog, and reads it before taking
 * the lock. Under the connection it plans the rows against the names already saved. A preview
 * stores command, path and fingerprint in PendingImport and returns that fingerprint as the token;
 * an apply inserts the planned rows in one transaction and clears the pending preview. ResultJson
 * builds the members both replies share.
 */
#include "core/import_commands.h"

#include <unordered_set>

#include "core/db_state.h"
#include "core/desktop.h"
#include "core/errors.h"
#include "core/import_file.h"
#include "core/json_out.h"
#include "core/platform_file.h"
#include "core/record_rows.h"
#include "core/record_statements.h"
#include "core/records.h"

namespace quotes::commands {
namespace {

using import::Kind;

[[noreturn]] void ArgFail(std::string_view command, std::string_view key, std::string_view what,
                          const args::Json& found) {
  // A null value is named "null"; any other reads as "a" followed by its JSON type name.
  throw CommandError(
      "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
      "`: expected " + std::string(what) + ", found " +
      (found.is_null() ? std::string("null") : std::string("a ") + found.type_name()));
}

// The names a row of the file is matched against.
constexpr const char* kCustomerNamesSql = "SELECT name FROM customers";
// These asserts tie each statement to its record's name field, so the build stops if the SQL and
// the field list disagree.
static_assert(ListsColumns(kCustomerNamesSql, "SELECT ",
                           Pick(kCustomerFields, std::array<std::string_view, 1>{"name"}),
                           " FROM customers"));
constexpr const char* kCatalogNamesSql = "SELECT name FROM catalog";
static_assert(ListsColumns(kCatalogNamesSql, "SELECT ",
                           Pick(kCatalogFields, std::array<std::string_view, 1>{"name"}),
                           " FROM catalog"));

std::unordered_set<std::string> SavedKeys(Connection& conn, Kind kind) {
  Statement st = conn.Prepare(kind == Kind::kCustomers ? kCustomerNamesSql : kCatalogNamesSql);
  std::unordered_set<std::string> keys;
  while (st.Step()) {
    // A NULL or unreadable name matches no row of a file.
    if (auto name = st.TextIfReadable(0)) keys.insert(import::NameKey(*name));
  }
  return keys;
}

void InsertRows(Connection& conn, Kind kind, const std::vector<import::Row>& rows) {
  // BEGIN IMMEDIATE takes the write lock at the start, so every planned row goes in or none does.
  conn.ExecBatch("BEGIN IMMEDIATE");
  try {
    for (const import::Row& row : rows) {
      // The statements save_customer and save_catalog_item file with.
      if (kind == Kind::kCustomers) {
        CustomerInput customer;
        customer.name = row.name;
        customer.email = row.email;
        customer.phone = row.phone;
        customer.address = row.address;
        customer.notes = row.notes;
        Statement st = conn.Prepare(kInsertCustomerSql);
        BindFields(st, customer, kCustomerFields);
        st.Run();
      } else {
        CatalogInput item;
        item.name = row.name;
        item.price = row.price;
        Statement st = conn.Prepare(kInsertCatalogSql);
        BindFields(st, item, kCatalogFields);
        st.Run();
      }
    }
    conn.ExecBatch("COMMIT");
  } catch (...) {
    // Any exception rolls back and is rethrown; only a DbError from the ROLLBACK itself is
    // swallowed, so the first error still reaches the caller.
    try {
      conn.ExecBatch("ROLLBACK");
    } catch (const DbError&) {
      // SQLite may have rolled back already (a full disk, say).
    }
    throw;
  }
}

// {"file":...,<head>,"skip":M,"skipped":[...]}: the members both results share.
std::string ResultJson(const std::string& path, const std::string& head, const import::Plan& plan) {
  std::string out = "{\"file\":";
  // Only the file name, not its folder, goes into the reply.
  json_out::AppendStringLossy(out, platform::PathToUtf8(platform::PathFromUtf8(path).filename()));
  out += ',';
  out += head;
  out += ",\"skip\":";
  json_out::AppendInt(out, static_cast<int64_t>(plan.skips.size()));
  out += ",\"skipped\":[";
  // At most kMaxListedSkips entries are listed while "skip" counts all: 1500 skipped lines give
  // "skip":1500 and 1000 entries.
  for (size_t i = 0; i < plan.skips.size() && i < kMaxListedSkips; ++i) {
    if (i > 0) out += ',';
    out += "{\"line\":";
    json_out::AppendInt(out, plan.skips[i].line);
    out += ",\"reason\":";
    json_out::AppendString(out, plan.skips[i].reason);
    out += '}';
  }
  out += "]}";
  return out;
}

std::optional<std::string> ChooseFile(Kind kind, Desktop& desktop) {
  return desktop.ChooseOpenPath(kind == Kind::kCustomers ? "Import customers" : "Import catalog",
                                {"CSV", {"csv"}});
}

}  // namespace

ImportRequest ReadImportRequest(const args::Json& args, std::string_view command) {
  ImportRequest request;
  if (auto it = args.find("apply"); it != args.end()) {
    if (!it->is_boolean()) ArgFail(command, "apply", "a boolean", *it);
    request.apply = it->get<bool>();
  }
  if (auto it = args.find("token"); it != args.end()) {
    if (!it->is_string()) ArgFail(command, "token", "a string", *it);
    request.token = it->get<std::string>();
  }
  return request;
}

std::string Import(Kind kind, std::string_view command, DbState& state, Desktop& desktop,
                   PendingImport& pending, const ImportRequest& request) {
  std::string path;
  std::string data;
  if (request.apply && request.token) {
    // The token must come from the last preview of this same command, so a catalog preview cannot
    // be applied as a customer import.
    if (pending.command != command || pending.token != *request.token) {
      throw CommandError("This preview is no longer current: choose the file again.");
    }
    path = pending.path;
    data = ReadImportFile(path);
    // A mismatch also clears the pending preview, so the stale token cannot be tried again.
    if (Fingerprint(data) != pending.token) {
      pending.Clear();
      throw CommandError(
          "The file changed after the preview: choose it again to see what it "
          "holds now.");
    }
  } else {
    // A new preview replaces the last one, chosen file or not.
    if (!request.apply) pending.Clear();
    std::optional<std::string> chosen = ChooseFile(kind, desktop);
    if (!chosen) return "null";
    path = std::move(*chosen);
    data = ReadImportFile(path);
  }

  // The dialog is closed: the lock is held from here to the result only.
  return state.WithConnection([&](Connection& conn) {
    import::Plan plan = import::PlanImport(kind, data, SavedKeys(conn, kind));
    if (!request.apply) {
      // Stored only after PlanImport returns, so a file it rejects leaves no preview to apply.
      pending = PendingImport{std::string(command), path, Fingerprint(data)};
      std::string head = "\"token\":";
      json_out::AppendString(head, pending.token);
      head += ",\"add\":";
      json_out::AppendInt(head, static_cast<int64_t>(plan.add.size()));
      return ResultJson(path, head, plan);
    }
    // The plan was made inside the lock from the names saved now, so names saved since the preview
    // are skipped, not added twice.
    InsertRows(conn, kind, plan.add);
    pending.Clear();
    std::string head = "\"added\":";
    json_out::AppendInt(head, static_cast<int64_t>(plan.add.size()));
    return ResultJson(path, head, plan);
  });
}

}  // namespace quotes::commands
