// The bodies of the quote, business, customer, catalog, export and link
// commands. Each returns its result as JSON text, or throws CommandError
// (DbError included) with its error text.
#ifndef QUOTES_CORE_COMMANDS_H_
#define QUOTES_CORE_COMMANDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records.h"

namespace quotes {

class Connection;
class DbState;
class Desktop;
class ListReadAhead;
struct ChosenFile;

namespace commands {

// Quotes
std::string ListQuotes(DbState& state);
// The largest page list_quotes_page gives in one call (about 16 MB of JSON).
inline constexpr int64_t kMaxListPage = 100000;
// Up to `limit` list records (1..kMaxListPage) with an id below `before_id`,
// newest first; without `before_id` from the newest. Same records, defaults
// and read errors as ListQuotes, so the pages in turn make up its list; sent
// as columns (AppendColumnsJson), a fraction of the size of one object per
// record: {"id":[...],"customer_name":{"texts":[...],"width":1,"refs":"AAB..."},...},
// references as base64url digits, a text column whose texts mostly differ as
// a plain array.
std::string ListQuotesPage(DbState& state, std::optional<int64_t> before_id, int64_t limit);
// The same page read on `conn`, for a reader with a connection of its own
// (ListReadAhead). Throws DbError as above.
std::string ListQuotesPage(Connection& conn, std::optional<int64_t> before_id, int64_t limit);
// The page sizes the page asks list_quotes_page for (ListView.FIRST_PAGE and
// ListView.PAGE in src/app.js): a first screen, then large pages. The shell
// reads ahead in these sizes; should the page ask in others, the read-ahead
// is just not used.
inline constexpr int64_t kListFirstPage = 100;
inline constexpr int64_t kListPage = 50000;
// The list record of quote `id`, or JSON null when there is no such quote.
std::string GetListRecord(DbState& state, int64_t id);
std::string GetQuote(DbState& state, int64_t id);
std::string SaveQuote(DbState& state, const QuoteInput& quote);
std::string DeleteQuote(DbState& state, int64_t id);
std::string DuplicateQuote(DbState& state, int64_t id);

// The copy number of duplicate_quote from the business prefix and the newest
// quote number: its digits as one number, plus one, padded to four digits.
std::string CopyNumber(std::string_view prefix, std::string_view last_number);

// Business profile
std::string GetBusiness(DbState& state);
std::string SaveBusiness(DbState& state, const BusinessInput& business);
std::string SaveLogo(DbState& state, std::string_view logo);
std::string RemoveLogo(DbState& state);

// Customers and catalog
std::string ListCustomers(DbState& state);
std::string SaveCustomer(DbState& state, const CustomerInput& customer);
std::string DeleteCustomer(DbState& state, int64_t id);
std::string ListCatalog(DbState& state);
std::string SaveCatalogItem(DbState& state, const CatalogInput& item);
std::string DeleteCatalogItem(DbState& state, int64_t id);
std::string GetProducts(DbState& state);

// Export and links
struct CsvExport {
  std::string default_name;
  std::string text;
};
// Steps 1 to 5 of export_csv: the proposed name and the whole file text,
// built under one hold of the lock.
CsvExport BuildCsvExport(DbState& state);
std::string ExportCsv(DbState& state, Desktop& desktop);
std::string OpenUrl(Desktop& desktop, const std::string& url);

// Backups. The copies' folder is `backups` beside the open database file.
// Writes a checked copy (backup::WriteCheckedCopy) to the file chosen in a
// save dialog proposing "Marrowfield Quotes backup YYYY-MM-DD.db"; the path
// as a JSON string, or null when cancelled.
std::string BackupDatabase(DbState& state, Desktop& desktop);
// Restores the file the user chose (backup::RestoreInto, after the check):
// with `ticket`, the one `chosen` holds from CheckRestoreFile (refused when
// the ticket is not its own); without, from an open dialog. The number of
// quotes now stored, or null when cancelled. Ends `list_ahead` (may be null).
std::string RestoreDatabase(DbState& state, Desktop& desktop, ListReadAhead* list_ahead,
                            ChosenFile& chosen, std::optional<int64_t> ticket);
// The first step of a restore from a file: an open dialog, then the check.
// {"ticket","name","time","quotes","current_quotes"} (name: the file name
// alone; time: its modification time, local), or null when cancelled. A
// file that fails the check throws its reason. Replaces what `chosen` held.
std::string CheckRestoreFile(DbState& state, Desktop& desktop, ChosenFile& chosen);
// The copies in the backups folder, newest first:
// [{"name","kind":"automatic"|"before-restore","time":"YYYY-MM-DDTHH:MM:SS",
//   "size":bytes,"quotes":n or null when unreadable}].
std::string ListBackups(DbState& state);
// The first step of restoring the listed copy `name` (a name the program
// makes, nothing else): the check, then as CheckRestoreFile without ticket.
std::string CheckBackup(DbState& state, const std::string& name);
// Restores the listed copy `name`; as RestoreDatabase.
std::string RestoreBackup(DbState& state, ListReadAhead* list_ahead, const std::string& name);

}  // namespace commands
}  // namespace quotes

#endif  // QUOTES_CORE_COMMANDS_H_
