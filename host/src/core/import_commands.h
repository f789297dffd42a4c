// import_customers and import_catalog: adding customers or catalog items from
// a CSV file the user chooses in an open dialog (the runner: --open PATH).
//
// Without arguments a command only previews: it asks for the file, reads and
// checks it (import_plan.h), and returns what an import would do, writing
// nothing:
//   {"file":"list.csv","token":"...","add":N,"skip":M,
//    "skipped":[{"line":L,"reason":"blank name"},...]}
// "skipped" lists the first kMaxListedSkips skipped lines; "skip" counts all.
// A cancelled dialog gives null.
//
// With {"apply": true} it writes every row to add in one transaction, and
// returns {"file":...,"added":N,"skip":M,"skipped":[...]}. Which file:
//  - {"apply": true, "token": T}, as the page sends it after showing a
//    preview: the file of the last preview of this command, whose token was
//    T. The command table keeps that preview's path and token (PendingImport)
//    for this, so the page never sends a path and the user chooses once. The
//    file is read again and must still hold what was previewed (same token);
//    otherwise nothing is written and the user is asked to choose it again.
//    Rows are checked again against the names saved by then.
//  - {"apply": true} without a token, as a script runs it: the open dialog is
//    asked for the file, as for a preview (quotes-cli takes --open).
// Any failure (unreadable, too large, not CSV, no name column, a database
// error) writes nothing; the transaction is rolled back.
#ifndef QUOTES_CORE_IMPORT_COMMANDS_H_
#define QUOTES_CORE_IMPORT_COMMANDS_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/args.h"
#include "core/import_plan.h"
#include "core/pending_import.h"

namespace quotes {

class DbState;
class Desktop;

namespace commands {

inline constexpr size_t kMaxListedSkips = 1000;

struct ImportRequest {
  bool apply = false;
  std::optional<std::string> token;
};

// `apply` (a boolean) and `token` (a string), both optional; a present key of
// another type throws the command bridge's argument error.
ImportRequest ReadImportRequest(const args::Json& args, std::string_view command);

// `command` is the name the call came under, kept in `pending`.
std::string Import(import::Kind kind, std::string_view command, DbState& state, Desktop& desktop,
                   PendingImport& pending, const ImportRequest& request);

}  // namespace commands
}  // namespace quotes

#endif  // QUOTES_CORE_IMPORT_COMMANDS_H_
