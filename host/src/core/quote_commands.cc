// Quote commands: list_quotes, get_quote, save_quote, delete_quote, duplicate_quote.
#include <limits>

#include "commands.h"
#include "db_state.h"
#include "json_out.h"
#include "run_with_id.h"
#include "result_buffer.h"
#include "text.h"

namespace quotes::commands {
namespace {

constexpr std::string_view kQuoteColumns =
    "id,quote_number,customer_name,customer_email,customer_phone,customer_address,quote_date,"
    "valid_until,items,subtotal,tax,total,notes,currency,discount_type,discount_value,status";

constexpr const char* kListSql =
    "SELECT id,quote_number,customer_name,quote_date,valid_until,total,status,currency "
    "FROM quotes ORDER BY id DESC";

constexpr const char* kUpdateSql =
    "UPDATE quotes SET quote_number=?1, customer_name=?2, customer_email=?3, customer_phone=?4,\n"
    "  customer_address=?5, quote_date=?6, valid_until=?7, items=?8, subtotal=?9, tax=?10,\n"
    "  total=?11, notes=?12, currency=?13, discount_type=?14, discount_value=?15, status=?16\n"
    "  WHERE id=?17";

constexpr const char* kInsertSql =
    "INSERT INTO quotes\n"
    "  (quote_number,customer_name,customer_email,customer_phone,customer_address,\n"
    "  quote_date,valid_until,items,subtotal,tax,total,notes,currency,discount_type,discount_value,status)\n"
    "  VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)";

constexpr const char* kDuplicateSql =
    "INSERT INTO quotes\n"
    "  (quote_number,customer_name,customer_email,customer_phone,customer_address,\n"
    "  quote_date,valid_until,items,subtotal,tax,total,notes,currency,discount_type,discount_value,status)\n"
    "  VALUES (?1,?2,?3,?4,?5,?6,'',?7,?8,?9,?10,?11,?12,?13,?14,'draft')";

std::string OrDefault(const std::optional<std::string_view>& v, std::string_view fallback = {}) {
  return std::string(v ? *v : fallback);
}

// Reads one quote by id into a record, NULLs replaced by their read defaults.
QuoteInput ReadQuote(Connection& conn, int64_t id) {
  std::string sql = "SELECT ";
  sql += kQuoteColumns;
  sql += " FROM quotes WHERE id=?1";
  Statement st = conn.Prepare(sql);
  st.BindInt(1, id);
  st.StepOneRow();
  QuoteInput q;
  q.id = st.Int(0);
  q.quote_number = OrDefault(st.TextOrNull(1));
  q.customer_name = OrDefault(st.TextOrNull(2));
  q.customer_email = OrDefault(st.TextOrNull(3));
  q.customer_phone = OrDefault(st.TextOrNull(4));
  q.customer_address = OrDefault(st.TextOrNull(5));
  q.quote_date = OrDefault(st.TextOrNull(6));
  q.valid_until = OrDefault(st.TextOrNull(7));
  q.items = OrDefault(st.TextOrNull(8));
  q.subtotal = st.DoubleOrNull(9).value_or(0);
  q.tax = st.DoubleOrNull(10).value_or(0);
  q.total = st.DoubleOrNull(11).value_or(0);
  q.notes = OrDefault(st.TextOrNull(12));
  q.currency = OrDefault(st.TextOrNull(13), "USD");
  q.discount_type = OrDefault(st.TextOrNull(14), "percent");
  q.discount_value = st.DoubleOrNull(15).value_or(0);
  q.status = OrDefault(st.TextOrNull(16), "draft");
  return q;
}

std::string QuoteJson(const QuoteInput& q) {
  std::string out = "{\"id\":";
  json_out::AppendInt(out, q.id);
  json_out::AppendMember(out, ",\"quote_number\":", q.quote_number);
  json_out::AppendMember(out, ",\"customer_name\":", q.customer_name);
  json_out::AppendMember(out, ",\"customer_email\":", q.customer_email);
  json_out::AppendMember(out, ",\"customer_phone\":", q.customer_phone);
  json_out::AppendMember(out, ",\"customer_address\":", q.customer_address);
  json_out::AppendMember(out, ",\"quote_date\":", q.quote_date);
  json_out::AppendMember(out, ",\"valid_until\":", q.valid_until);
  json_out::AppendMember(out, ",\"items\":", q.items);
  json_out::AppendMember(out, ",\"subtotal\":", q.subtotal);
  json_out::AppendMember(out, ",\"tax\":", q.tax);
  json_out::AppendMember(out, ",\"total\":", q.total);
  json_out::AppendMember(out, ",\"notes\":", q.notes);
  json_out::AppendMember(out, ",\"currency\":", q.currency);
  json_out::AppendMember(out, ",\"discount_type\":", q.discount_type);
  json_out::AppendMember(out, ",\"discount_value\":", q.discount_value);
  json_out::AppendMember(out, ",\"status\":", q.status);
  out.push_back('}');
  return out;
}

void BindQuoteFields(Statement& st, const QuoteInput& q, std::string_view currency) {
  st.BindText(1, q.quote_number);
  st.BindText(2, q.customer_name);
  st.BindText(3, q.customer_email);
  st.BindText(4, q.customer_phone);
  st.BindText(5, q.customer_address);
  st.BindText(6, q.quote_date);
  st.BindText(7, q.valid_until);
  st.BindText(8, q.items);
  st.BindDouble(9, q.subtotal);
  st.BindDouble(10, q.tax);
  st.BindDouble(11, q.total);
  st.BindText(12, q.notes);
  st.BindText(13, currency);
  st.BindText(14, q.discount_type);
  st.BindDouble(15, q.discount_value);
  st.BindText(16, q.status);
}

// The customer auto-save of save_quote. Its failures are dropped.
void AutoSaveCustomer(Connection& conn, const QuoteInput& q) {
  const std::string_view name = text::TrimWhiteSpace(q.customer_name);
  if (name.empty()) return;
  try {
    Statement look = conn.Prepare("SELECT 1 FROM customers WHERE LOWER(name)=LOWER(?1) LIMIT 1");
    look.BindText(1, name);
    if (look.Step()) return;
  } catch (const DbError&) {
    // A failed look-up files the customer all the same.
  }
  try {
    Statement ins = conn.Prepare("INSERT INTO customers (name,email,phone,address) VALUES (?1,?2,?3,?4)");
    ins.BindText(1, name);
    ins.BindText(2, q.customer_email);
    ins.BindText(3, q.customer_phone);
    ins.BindText(4, q.customer_address);
    ins.Run();
  } catch (const DbError&) {
    // Not reported: the quote itself was saved.
  }
}

// The first row's text of a one-column query, or nullopt when the statement
// fails, yields no row, or yields NULL (or a value that is not text).
std::optional<std::string> QueryTextOrNothing(Connection& conn, const char* sql) {
  try {
    Statement st = conn.Prepare(sql);
    if (!st.Step()) return std::nullopt;
    auto v = st.TextOrNull(0);
    if (!v) return std::nullopt;
    return std::string(*v);
  } catch (const DbError&) {
    return std::nullopt;
  }
}

}  // namespace

std::string ListQuotes(DbState& state) {
  return state.WithConnection([](Connection& conn) {
    Statement st = conn.Prepare(kListSql);
    std::string out;
    ReserveForTable(out, conn);
    out.push_back('[');
    bool first = true;
    while (st.Step()) {
      out.append(first ? "{\"id\":" : ",{\"id\":");
      first = false;
      json_out::AppendInt(out, st.Int(0));
      json_out::AppendMember(out, ",\"quote_number\":", st.TextOrNull(1).value_or(""));
      json_out::AppendMember(out, ",\"customer_name\":", st.TextOrNull(2).value_or(""));
      json_out::AppendMember(out, ",\"quote_date\":", st.TextOrNull(3).value_or(""));
      json_out::AppendMember(out, ",\"valid_until\":", st.TextOrNull(4).value_or(""));
      json_out::AppendMember(out, ",\"total\":", st.DoubleOrNull(5).value_or(0));
      json_out::AppendMember(out, ",\"status\":", st.TextOrNull(6).value_or("draft"));
      json_out::AppendMember(out, ",\"currency\":", st.TextOrNull(7).value_or("USD"));
      out.push_back('}');
    }
    out.push_back(']');
    TrimSmallResult(out);
    return out;
  });
}

std::string GetQuote(DbState& state, int64_t id) {
  QuoteInput q = state.WithConnection([&](Connection& conn) { return ReadQuote(conn, id); });
  return QuoteJson(q);
}

std::string SaveQuote(DbState& state, const QuoteInput& q) {
  const std::string_view currency =
      text::IsBlank(q.currency) ? std::string_view("USD") : std::string_view(q.currency);
  const int64_t id = state.WithConnection([&](Connection& conn) {
    int64_t result;
    if (q.id > 0) {
      Statement st = conn.Prepare(kUpdateSql);
      BindQuoteFields(st, q, currency);
      st.BindInt(17, q.id);
      st.Run();
      result = q.id;
    } else {
      Statement st = conn.Prepare(kInsertSql);
      BindQuoteFields(st, q, currency);
      st.Run();
      result = conn.LastInsertRowId();
    }
    AutoSaveCustomer(conn, q);
    return result;
  });
  return json_out::Int(id);
}

std::string DeleteQuote(DbState& state, int64_t id) {
  return RunWithId(state, "DELETE FROM quotes WHERE id=?1", id);
}

std::string CopyNumber(std::string_view prefix, std::string_view last_number) {
  std::string digits;
  for (char c : last_number) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  // The digit run as a decimal number; "too large" once it exceeds the
  // largest signed 64-bit value.
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  bool too_large = false;
  for (char c : digits) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (value > (kMax - d) / 10) {
      too_large = true;
      break;
    }
    value = value * 10 + d;
  }
  // Exactly the largest value gives its successor, 9223372036854775808.
  const uint64_t next = (digits.empty() || too_large) ? 1 : value + 1;
  std::string number = std::to_string(next);
  std::string out(prefix);
  if (number.size() < 4) out.append(4 - number.size(), '0');
  out += number;
  return out;
}

std::string DuplicateQuote(DbState& state, int64_t id) {
  const int64_t new_id = state.WithConnection([&](Connection& conn) {
    const QuoteInput src = ReadQuote(conn, id);
    const std::string prefix =
        QueryTextOrNothing(conn, "SELECT quote_prefix FROM business WHERE id=1").value_or("QT-");
    const std::string last =
        QueryTextOrNothing(conn, "SELECT quote_number FROM quotes ORDER BY id DESC LIMIT 1")
            .value_or("");
    const std::string today =
        QueryTextOrNothing(conn, "SELECT date('now','localtime')").value_or("");
    Statement st = conn.Prepare(kDuplicateSql);
    st.BindText(1, CopyNumber(prefix, last));
    st.BindText(2, src.customer_name);
    st.BindText(3, src.customer_email);
    st.BindText(4, src.customer_phone);
    st.BindText(5, src.customer_address);
    st.BindText(6, today);
    st.BindText(7, src.items);
    st.BindDouble(8, src.subtotal);
    st.BindDouble(9, src.tax);
    st.BindDouble(10, src.total);
    st.BindText(11, src.notes);
    st.BindText(12, src.currency);
    st.BindText(13, src.discount_type);
    st.BindDouble(14, src.discount_value);
    st.Run();
    return conn.LastInsertRowId();
  });
  return json_out::Int(new_id);
}

}  // namespace quotes::commands
