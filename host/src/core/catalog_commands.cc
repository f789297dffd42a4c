// Customer and catalog commands.
#include "commands.h"
#include "db_state.h"
#include "json_out.h"
#include "run_with_id.h"
#include "text.h"

namespace quotes::commands {
namespace {

constexpr const char* kNameRequired = "name required";

// A nullable text column as a JSON member; NULL reads as "".
void AppendKeyText(std::string& out, const char* key_fragment, const Statement& st, int col) {
  json_out::AppendMember(out, key_fragment, st.TextOrNull(col).value_or(""));
}

}  // namespace

std::string ListCustomers(DbState& state) {
  return state.WithConnection([](Connection& conn) {
    Statement st =
        conn.Prepare("SELECT id,name,email,phone,address,notes FROM customers ORDER BY name ASC");
    std::string out = "[";
    bool first = true;
    while (st.Step()) {
      out += first ? "{\"id\":" : ",{\"id\":";
      first = false;
      json_out::AppendInt(out, st.Int(0));
      AppendKeyText(out, ",\"name\":", st, 1);
      AppendKeyText(out, ",\"email\":", st, 2);
      AppendKeyText(out, ",\"phone\":", st, 3);
      AppendKeyText(out, ",\"address\":", st, 4);
      AppendKeyText(out, ",\"notes\":", st, 5);
      out += '}';
    }
    out += ']';
    return out;
  });
}

std::string SaveCustomer(DbState& state, const CustomerInput& c) {
  if (text::IsBlank(c.name)) throw CommandError(kNameRequired);
  const int64_t id = state.WithConnection([&](Connection& conn) {
    if (c.id > 0) {
      Statement st = conn.Prepare(
          "UPDATE customers SET name=?1,email=?2,phone=?3,address=?4,notes=?5,"
          "updated_at=datetime('now') WHERE id=?6");
      st.BindText(1, c.name);
      st.BindText(2, c.email);
      st.BindText(3, c.phone);
      st.BindText(4, c.address);
      st.BindText(5, c.notes);
      st.BindInt(6, c.id);
      st.Run();
      return c.id;
    }
    Statement st = conn.Prepare(
        "INSERT INTO customers (name,email,phone,address,notes) VALUES (?1,?2,?3,?4,?5)");
    st.BindText(1, c.name);
    st.BindText(2, c.email);
    st.BindText(3, c.phone);
    st.BindText(4, c.address);
    st.BindText(5, c.notes);
    st.Run();
    return conn.LastInsertRowId();
  });
  return json_out::Int(id);
}

std::string DeleteCustomer(DbState& state, int64_t id) {
  return RunWithId(state, "DELETE FROM customers WHERE id=?1", id);
}

std::string ListCatalog(DbState& state) {
  return state.WithConnection([](Connection& conn) {
    Statement st = conn.Prepare("SELECT id,name,price FROM catalog ORDER BY name ASC");
    std::string out = "[";
    bool first = true;
    while (st.Step()) {
      out += first ? "{\"id\":" : ",{\"id\":";
      first = false;
      json_out::AppendInt(out, st.Int(0));
      AppendKeyText(out, ",\"name\":", st, 1);
      out += ",\"price\":";
      json_out::AppendDouble(out, st.DoubleOrNull(2).value_or(0));
      out += '}';
    }
    out += ']';
    return out;
  });
}

std::string SaveCatalogItem(DbState& state, const CatalogInput& item) {
  if (text::IsBlank(item.name)) throw CommandError(kNameRequired);
  state.WithConnection([&](Connection& conn) {
    if (item.id > 0) {
      Statement st = conn.Prepare("UPDATE catalog SET name=?1, price=?2 WHERE id=?3");
      st.BindText(1, item.name);
      st.BindDouble(2, item.price);
      st.BindInt(3, item.id);
      st.Run();
    } else {
      Statement st = conn.Prepare("INSERT INTO catalog (name, price) VALUES (?1, ?2)");
      st.BindText(1, item.name);
      st.BindDouble(2, item.price);
      st.Run();
    }
  });
  return "null";
}

std::string DeleteCatalogItem(DbState& state, int64_t id) {
  return RunWithId(state, "DELETE FROM catalog WHERE id=?1", id);
}

std::string GetProducts(DbState& state) {
  return state.WithConnection([](Connection& conn) {
    Statement st =
        conn.Prepare("SELECT name, price FROM catalog WHERE name != '' ORDER BY name ASC");
    std::string out = "[";
    bool first = true;
    while (st.Step()) {
      out += first ? "{\"name\":" : ",{\"name\":";
      first = false;
      json_out::AppendString(out, st.TextOrNull(0).value_or(""));
      out += ",\"price\":";
      json_out::AppendDouble(out, st.DoubleOrNull(1).value_or(0));
      out += '}';
    }
    out += ']';
    return out;
  });
}

}  // namespace quotes::commands
