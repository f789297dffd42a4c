// A database file SQLite calls damaged at start-up, and putting a good copy
// in its place.
#ifndef QUOTES_CORE_DAMAGED_DATABASE_H_
#define QUOTES_CORE_DAMAGED_DATABASE_H_

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace quotes::backup {

// Asked once opening `db_file` has failed: SQLite's text when opening it
// as start-up does or reading its tables' definitions and first rows fails as
// "not a database" (SQLITE_NOTADB) or "malformed" (SQLITE_CORRUPT); nullopt
// for any other failure (locked, no permission, missing) or none. Reads only
// what start-up reads, not the whole file.
std::optional<std::string> DamageOf(const std::filesystem::path& db_file);

// Checks `copy` (CheckedFile), then moves `db_file` aside as
// `<name>.damaged-<local stamp>` (never deleted; its journal or write-ahead
// files go along, renamed alike, so none of them is applied to the copy),
// then writes the copy in its place (WriteCheckedCopy). Returns the number
// of quotes restored. Throws CommandError with the reason; a copy that fails
// its check leaves `db_file` where it was.
int64_t ReplaceDamaged(const std::filesystem::path& db_file, const std::filesystem::path& copy,
                       std::time_t now);

}  // namespace quotes::backup

#endif  // QUOTES_CORE_DAMAGED_DATABASE_H_
