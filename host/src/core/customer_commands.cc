// Customer commands: list_customers, save_customer, delete_customer.
#include "core/command_bodies.h"
#include "core/commands.h"
#include "core/db_state.h"
#include "core/field_sql.h"
#include "core/json_out.h"
#include "core/record_rows.h"
#include "core/record_statements.h"
#include "core/records.h"
#include "core/text.h"

namespace quotes::commands {
namespace {

// Customers are listed by name; the static_assert checks that the selected columns are
// kCustomerFields in order.
constexpr const char* kListSql =
    "SELECT id,name,email,phone,address,notes FROM customers ORDER BY name ASC";
static_assert(ListsColumns(kListSql, "SELECT ", kCustomerFields, " FROM"));

// The five fields bind ?1 to ?5 and the id binds ?6, which the static_assert holds against
// kCustomerFields.
constexpr const char* kUpdateSql =
    "UPDATE customers SET name=?1,email=?2,phone=?3,address=?4,notes=?5,"
    "updated_at=datetime('now') WHERE id=?6";
static_assert(AssignsBoundFields(kUpdateSql, "UPDATE customers SET", kCustomerFields,
                                 ",updated_at=datetime('now') WHERE id=?6"));

}  // namespace

std::string ListCustomers(DbState& state) {
  return RowsAsJson(state, kListSql, kCustomerFields);
}

std::string SaveCustomer(DbState& state, const CustomerInput& c) {
  // A blank name is refused before the lock is taken; a CommandError does not poison it.
  if (text::IsBlank(c.name)) throw CommandError(kNameRequiredText);
  const int64_t id = state.WithConnection([&](Connection& conn) {
    // An id above zero updates that row, and zero or a negative id inserts a new one.
    if (c.id > 0) {
      Statement st = conn.Prepare(kUpdateSql);
      // BindFields' result is the parameter index the id is bound to.
      st.BindInt(BindFields(st, c, kCustomerFields), c.id);
      st.Run();
      // Deliberate: the id sent is the result even when no row has it.
      return c.id;
    }
    Statement st = conn.Prepare(kInsertCustomerSql);
    BindFields(st, c, kCustomerFields);
    st.Run();
    // The id SQLite gave the inserted row.
    return conn.LastInsertRowId();
  });
  return json_out::Int(id);
}

std::string DeleteCustomer(DbState& state, int64_t id) {
  return RunWithId(state, "DELETE FROM customers WHERE id=?1", id);
}

}  // namespace quotes::commands
