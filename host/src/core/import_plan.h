// What an import of customers or catalog items from CSV text would do: the
// rows to add and the lines to skip, each with its reason. Pure: the caller
// supplies the names already saved, and writes the rows itself.
#ifndef QUOTES_CORE_IMPORT_PLAN_H_
#define QUOTES_CORE_IMPORT_PLAN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quotes::import {

enum class Kind { kCustomers, kCatalog };

// The most data rows one import takes; a longer file is refused as a whole.
inline constexpr int64_t kMaxRows = 100000;

// A data row of the file, its columns picked by header name. `name` is
// trimmed of White_Space, as the automatic filing of customers stores it; the
// other texts are kept as the file has them. Catalog rows use name and price.
struct Row {
  int64_t line = 0;  // the physical line the row starts on, from 1
  std::string name;
  std::string email;
  std::string phone;
  std::string address;
  std::string notes;
  double price = 0;
};

struct Skip {
  int64_t line = 0;
  std::string reason;
};

struct Plan {
  std::vector<Row> add;
  std::vector<Skip> skips;  // in line order
};

// The key under which two names are the same customer or item: the name
// trimmed of White_Space with ASCII letters in lower case. That is how the
// automatic filing compares (SQLite's lower() folds ASCII letters only).
std::string NameKey(std::string_view name);

// Reads `data` as CSV (csv::Reader) whose first line names the columns, matched
// case-insensitively and trimmed: name, email, phone, address, notes for
// customers; name, price for the catalog; other columns are ignored, and of
// two columns with one name the first counts. A row is skipped for a blank
// name, a price that is not a plain number (digits with an optional decimal
// point; an empty price is 0), a name whose key is in `saved_keys`, or a name
// an earlier row of the file already has. Throws CommandError with a message
// for the user when the text is not CSV the reader takes, names no "name"
// column, or holds more than kMaxRows data rows; nothing is planned then.
Plan PlanImport(Kind kind, std::string_view data,
                const std::unordered_set<std::string>& saved_keys);

}  // namespace quotes::import

#endif  // QUOTES_CORE_IMPORT_PLAN_H_
