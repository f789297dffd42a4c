// Catalog commands: list_catalog, save_catalog_item, delete_catalog_item, get_products.
#include "core/command_bodies.h"
#include "core/commands.h"
#include "core/db_state.h"
#include "core/field_sql.h"
#include "core/record_rows.h"
#include "core/record_statements.h"
#include "core/records.h"
#include "core/text.h"

namespace quotes::commands {
namespace {

constexpr const char* kListSql = "SELECT id,name,price FROM catalog ORDER BY name ASC";
static_assert(ListsColumns(kListSql, "SELECT ", kCatalogFields, " FROM"));

// Deliberate: a name of spaces is kept; only '' (and NULL, by SQL) is left out.
constexpr const char* kProductsSql =
    "SELECT name,price FROM catalog WHERE name != '' ORDER BY name ASC";
static_assert(ListsColumns(kProductsSql, "SELECT ", kProductFields, " FROM"));

constexpr const char* kUpdateSql = "UPDATE catalog SET name=?1, price=?2 WHERE id=?3";
static_assert(AssignsBoundFields(kUpdateSql, "UPDATE catalog SET", kCatalogFields, "WHERE id=?3"));

}  // namespace

std::string ListCatalog(DbState& state) {
  return RowsAsJson(state, kListSql, kCatalogFields);
}

std::string SaveCatalogItem(DbState& state, const CatalogInput& item) {
  if (text::IsBlank(item.name)) throw CommandError(kNameRequiredText);
  state.WithConnection([&](Connection& conn) {
    if (item.id > 0) {
      Statement st = conn.Prepare(kUpdateSql);
      st.BindInt(BindFields(st, item, kCatalogFields), item.id);
      st.Run();
    } else {
      Statement st = conn.Prepare(kInsertCatalogSql);
      BindFields(st, item, kCatalogFields);
      st.Run();
    }
  });
  // Deliberate: null, not the id as save_customer gives; the page reloads the list.
  return "null";
}

std::string DeleteCatalogItem(DbState& state, int64_t id) {
  return RunWithId(state, "DELETE FROM catalog WHERE id=?1", id);
}

std::string GetProducts(DbState& state) {
  return RowsAsJson(state, kProductsSql, kProductFields);
}

}  // namespace quotes::commands
