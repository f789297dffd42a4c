// Quote commands: list_quotes, list_quotes_page, get_list_record, get_quote, save_quote,
// delete_quote, duplicate_quote.
#include <cassert>
#include <limits>

#include "core/commands.h"
#include "core/db_state.h"
#include "core/field_sql.h"
#include "core/json_out.h"
#include "core/record_rows.h"
#include "core/records.h"
#include "core/result_buffer.h"
#include "core/command_bodies.h"
#include "core/text.h"

namespace quotes::commands {
namespace {

constexpr std::string_view kQuoteColumns =
    "id,quote_number,customer_name,customer_email,customer_phone,customer_address,quote_date,"
    "valid_until,items,subtotal,tax,total,notes,currency,discount_type,discount_value,status";

constexpr const char* kListSql =
    "SELECT id,quote_number,customer_name,quote_date,valid_until,total,status,currency "
    "FROM quotes ORDER BY id DESC";

// A page of the list: keyset by id, so each page is one index range however
// deep into the list it starts.
constexpr const char* kFirstPageSql =
    "SELECT id,quote_number,customer_name,quote_date,valid_until,total,status,currency "
    "FROM quotes ORDER BY id DESC LIMIT ?1";
constexpr const char* kNextPageSql =
    "SELECT id,quote_number,customer_name,quote_date,valid_until,total,status,currency "
    "FROM quotes WHERE id<?2 ORDER BY id DESC LIMIT ?1";
constexpr const char* kListRecordSql =
    "SELECT id,quote_number,customer_name,quote_date,valid_until,total,status,currency "
    "FROM quotes WHERE id=?1";

constexpr const char* kUpdateSql =
    "UPDATE quotes SET quote_number=?1, customer_name=?2, customer_email=?3, customer_phone=?4,\n"
    "  customer_address=?5, quote_date=?6, valid_until=?7, items=?8, subtotal=?9, tax=?10,\n"
    "  total=?11, notes=?12, currency=?13, discount_type=?14, discount_value=?15, status=?16\n"
    "  WHERE id=?17";

constexpr const char* kInsertSql =
    "INSERT INTO quotes\n"
    "  (quote_number,customer_name,customer_email,customer_phone,customer_address,\n"
    "  "
    "quote_date,valid_until,items,subtotal,tax,total,notes,currency,discount_type,discount_value,"
    "status)\n"
    "  VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)";

constexpr const char* kDuplicateSql =
    "INSERT INTO quotes\n"
    "  (quote_number,customer_name,customer_email,customer_phone,customer_address,\n"
    "  "
    "quote_date,valid_until,items,subtotal,tax,total,notes,currency,discount_type,discount_value,"
    "status)\n"
    "  VALUES (?1,?2,?3,?4,?5,?6,'',?7,?8,?9,?10,?11,?12,?13,?14,'draft')";

static_assert(ListsColumns(kQuoteColumns, "", kQuoteFields, ""));
static_assert(ListsColumns(kListSql, "SELECT ", kQuoteListFields, " FROM"));
static_assert(ListsColumns(kFirstPageSql, "SELECT ", kQuoteListFields, " FROM"));
static_assert(ListsColumns(kNextPageSql, "SELECT ", kQuoteListFields, " FROM"));
static_assert(ListsColumns(kListRecordSql, "SELECT ", kQuoteListFields, " FROM"));
static_assert(AssignsBoundFields(kUpdateSql, "UPDATE quotes SET", kQuoteFields, "WHERE id=?17"));
static_assert(InsertsBoundFields(kInsertSql, "INSERT INTO quotes", kQuoteFields));
static_assert(InsertsBoundFields(kDuplicateSql, "INSERT INTO quotes", kQuoteFields,
                                 {{"valid_until", "''"}, {"status", "'draft'"}}));

// The customer save_quote files: the contact fields the quote carries.
constexpr const char* kAutoCustomerSql =
    "INSERT INTO customers (name,email,phone,address) VALUES (?1,?2,?3,?4)";
static_assert(InsertsBoundFields(kAutoCustomerSql, "INSERT INTO customers",
                                 Pick(kCustomerFields, std::array<std::string_view, 4>{
                                                           "name", "email", "phone", "address"})));

// What a copy is numbered from.
constexpr const char* kPrefixSql = "SELECT quote_prefix FROM business WHERE id=1";
static_assert(ListsColumns(kPrefixSql, "SELECT ",
                           Pick(kBusinessProfileFields,
                                std::array<std::string_view, 1>{"quote_prefix"}),
                           " FROM business"));
constexpr const char* kNewestNumberSql = "SELECT quote_number FROM quotes ORDER BY id DESC LIMIT 1";
static_assert(ListsColumns(kNewestNumberSql, "SELECT ",
                           Pick(kQuoteFields, std::array<std::string_view, 1>{"quote_number"}),
                           " FROM quotes"));

// Reads one quote by id into a record, NULLs replaced by their read defaults.
QuoteInput ReadQuote(Connection& conn, int64_t id) {
  std::string sql = "SELECT ";
  sql += kQuoteColumns;
  sql += " FROM quotes WHERE id=?1";
  Statement st = conn.Prepare(sql);
  st.BindInt(1, id);
  st.StepOneRow();
  return ReadRecord(st, kQuoteFields);
}

// The customer auto-save of save_quote. Its failures are dropped.
// Deliberate: a customer found by name is never updated from the quote, and
// the look-up folds ASCII letters only (SQLite's LOWER): the saved customers
// are the user's to edit, and the quote carries its own copy anyway.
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
    Statement ins = conn.Prepare(kAutoCustomerSql);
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
    AppendRowsJson(out, st, kQuoteListFields);
    TrimSmallResult(out);
    return out;
  });
}

std::string ListQuotesPage(DbState& state, std::optional<int64_t> before_id, int64_t limit) {
  return state.WithConnection(
      [&](Connection& conn) { return ListQuotesPage(conn, before_id, limit); });
}

// The page reads text references of one to three digits (64^3 texts).
static_assert(kMaxListPage <= 64 * 64 * 64);

std::string ListQuotesPage(Connection& conn, std::optional<int64_t> before_id, int64_t limit) {
  assert(limit >= 1 && limit <= kMaxListPage);
  Statement st = conn.Prepare(before_id ? kNextPageSql : kFirstPageSql);
  st.BindInt(1, limit);
  if (before_id) st.BindInt(2, *before_id);
  std::string out;
  AppendColumnsJson(out, st, kQuoteListFields, static_cast<size_t>(limit));
  return out;
}

std::string GetListRecord(DbState& state, int64_t id) {
  return state.WithConnection([&](Connection& conn) {
    Statement st = conn.Prepare(kListRecordSql);
    st.BindInt(1, id);
    if (!st.Step()) return std::string("null");
    std::string out;
    AppendRowJson(out, st, kQuoteListFields);
    return out;
  });
}

std::string GetQuote(DbState& state, int64_t id) {
  const QuoteInput q = state.WithConnection([&](Connection& conn) { return ReadQuote(conn, id); });
  std::string out;
  AppendRecordJson(out, q, kQuoteFields);
  return out;
}

std::string SaveQuote(DbState& state, const QuoteInput& q) {
  QuoteInput stored = q;
  if (text::IsBlank(stored.currency)) stored.currency = "USD";
  const int64_t id = state.WithConnection([&](Connection& conn) {
    int64_t result;
    if (q.id > 0) {
      Statement st = conn.Prepare(kUpdateSql);
      st.BindInt(BindFields(st, stored, kQuoteFields), q.id);
      st.Run();
      // Deliberate: the id sent is the result even when no row has it.
      result = q.id;
    } else {
      Statement st = conn.Prepare(kInsertSql);
      BindFields(st, stored, kQuoteFields);
      st.Run();
      // Read before the customer auto-save, whose insert would change it.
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
  // Deliberate: every ASCII digit counts, those of a prefix too (Q2-17 -> 218).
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
    // Deliberate: a stored empty prefix stays empty here (the editor puts "QT-"
    // in its place), so a copy can carry a bare number.
    const std::string prefix = QueryTextOrNothing(conn, kPrefixSql).value_or("QT-");
    // Deliberate: a copy is numbered from the newest quote (highest id), while
    // the editor numbers a new quote from the largest number; the two differ
    // once a larger number was typed by hand. Kept: copies number as they always have.
    const std::string last = QueryTextOrNothing(conn, kNewestNumberSql).value_or("");
    const std::string today =
        QueryTextOrNothing(conn, "SELECT date('now','localtime')").value_or("");
    QuoteInput copy = src;
    copy.quote_number = CopyNumber(prefix, last);
    copy.quote_date = today;
    Statement st = conn.Prepare(kDuplicateSql);
    // valid_until and status are literals of the statement.
    BindFields(st, copy, kQuoteFields, {"valid_until", "status"});
    st.Run();
    return conn.LastInsertRowId();
  });
  return json_out::Int(new_id);
}

}  // namespace quotes::commands
