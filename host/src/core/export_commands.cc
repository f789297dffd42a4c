// export_csv.
#include "core/commands.h"
#include "core/csv.h"
#include "core/db_state.h"
#include "core/desktop.h"
#include "core/field_sql.h"
#include "core/json_out.h"
#include "core/records.h"
#include "core/result_buffer.h"
#include "core/safe_file.h"

namespace quotes::commands {
namespace {

// Quotes are exported newest id first, in the thirteen columns of kHeaderLine.
constexpr const char* kExportSql =
    "SELECT quote_number,quote_date,valid_until,status,customer_name,customer_email,"
    "customer_phone,currency,subtotal,discount_value,tax,total,notes FROM quotes ORDER BY id DESC";
// Pick fails the build for a key not in kQuoteFields, so this checks both the names and their
// order.
static_assert(ListsColumns(kExportSql, "SELECT ",
                           Pick(kQuoteFields,
                                std::array<std::string_view, 13>{
                                    "quote_number", "quote_date", "valid_until", "status",
                                    "customer_name", "customer_email", "customer_phone", "currency",
                                    "subtotal", "discount_value", "tax", "total", "notes"}),
                           " FROM quotes"));

// The name carries today's local date from SQLite; a failing statement or an unreadable value
// falls back to "quotes.csv".
std::string DefaultExportName(Connection& conn) {
  try {
    Statement st = conn.Prepare("SELECT 'quotes_' || date('now','localtime') || '.csv'");
    if (st.Step()) {
      if (auto name = st.TextIfReadable(0)) return std::string(*name);
    }
  } catch (const DbError&) {
  }
  return "quotes.csv";
}

}  // namespace

CsvExport BuildCsvExport(DbState& state) {
  return state.WithConnection([](Connection& conn) {
    CsvExport result;
    result.default_name = DefaultExportName(conn);
    Statement st = conn.Prepare(kExportSql);
    std::string& out = result.text;
    ReserveForTable(out, conn);
    out.append(csv::kHeaderLine);
    while (st.Step()) {
      // Thirteen columns, one per header field, comma-separated with no trailing comma.
      for (int col = 0; col < 13; ++col) {
        if (col > 0) out.push_back(',');
        // Columns 8 to 11 (subtotal, discount, tax, total) are written as plain decimals, and an
        // unreadable one is left empty.
        if (col >= 8 && col <= 11) {
          if (auto v = st.DoubleIfReadable(col)) csv::AppendNumber(out, *v);
        } else if (auto v = st.TextIfReadable(col)) {
          // Deliberate: an unreadable value leaves its field empty instead of
          // failing the export, unlike the lists, so one bad row costs one field.
          csv::AppendField(out, *v);
        }
      }
      // Each record ends in CR LF, as the header line does.
      out.append("\r\n", 2);
    }
    return result;
  });
}

std::string ExportCsv(DbState& state, Desktop& desktop) {
  CsvExport file = BuildCsvExport(state);  // the lock is released on return
  // The blocking dialog runs with no lock held, so other commands can still use the database
  // meanwhile.
  std::optional<std::string> path = desktop.ChooseSavePath(file.default_name, {"CSV", {"csv"}});
  // A cancelled or failed dialog returns JSON null and writes nothing.
  if (!path) return "null";
  // A failed write reports its error text as the command's error.
  if (auto error = ReplaceFileContent(*path, file.text)) throw CommandError(*error);
  return json_out::String(*path);
}

}  // namespace quotes::commands
