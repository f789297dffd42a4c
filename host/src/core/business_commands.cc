// Business profile commands: get_business, save_business, save_logo, remove_logo.
#include "core/command_bodies.h"
#include "core/commands.h"
#include "core/db_state.h"
#include "core/field_sql.h"
#include "core/record_rows.h"
#include "core/records.h"
#include "core/text.h"

namespace quotes::commands {
namespace {

constexpr const char* kProfileSql =
    "SELECT name,email,phone,address,logo,currency,quote_prefix FROM business WHERE id=1";
static_assert(ListsColumns(kProfileSql, "SELECT ", kBusinessProfileFields, " FROM"));

// The logo is not among the bound fields: only save_logo and remove_logo change it.
constexpr const char* kSaveSql =
    "UPDATE business SET name=?1,email=?2,phone=?3,address=?4,currency=?5,quote_prefix=?6 "
    "WHERE id=1";
static_assert(AssignsBoundFields(kSaveSql, "UPDATE business SET", kBusinessProfileFields,
                                 "WHERE id=1"));

}  // namespace

std::string GetBusiness(DbState& state) {
  return FirstRowAsJson(state, kProfileSql, kBusinessProfileFields);
}

std::string SaveBusiness(DbState& state, const BusinessInput& b) {
  BusinessInput stored = b;
  if (text::IsBlank(stored.currency)) stored.currency = "USD";
  if (text::IsBlank(stored.quote_prefix)) stored.quote_prefix = "QT-";
  state.WithConnection([&](Connection& conn) {
    Statement st = conn.Prepare(kSaveSql);
    BindFields(st, stored, kBusinessProfileFields);
    st.Run();
  });
  return "null";
}

// Deliberate: no size or form check; the page limits the picture it sends.
std::string SaveLogo(DbState& state, std::string_view logo) {
  state.WithConnection([&](Connection& conn) {
    Statement st = conn.Prepare("UPDATE business SET logo=?1 WHERE id=1");
    st.BindText(1, logo);
    st.Run();
  });
  return "null";
}

std::string RemoveLogo(DbState& state) {
  state.WithConnection(
      [](Connection& conn) { conn.Prepare("UPDATE business SET logo=NULL WHERE id=1").Run(); });
  return "null";
}

}  // namespace quotes::commands
