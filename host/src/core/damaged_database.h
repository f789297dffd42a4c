// A database file SQLite calls damaged at start-up, and putting a good copy
// in its place.
#ifndef QUOTES_CORE_DAMAGED_DATABASE_H_
#define QUOTES_CORE_DAMAGED_DATABASE_H_

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/backup_folder.h"

namespace quotes::backup {

// Asked once opening `db_file` has failed: SQLite's text when opening it
// as start-up does or reading its tables' definitions and first rows fails as
// "not a database" (SQLITE_NOTADB) or "malformed" (SQLITE_CORRUPT); nullopt
// for any other failure (locked, no permission, missing) or none. Reads only
// what start-up reads, not the whole file.
std::optional<std::string> DamageOf(const std::filesystem::path& db_file);

// Checks `copy` (CheckedFile) and writes it, checked, to a temporary
// beside `db_file`; then keeps `db_file` as `<name>.damaged-<local stamp>`
// (a hard link, or a copy of its bytes where links are refused; never
// deleted), moves its journal or write-ahead files to that name's
// companions (so none of them is applied to the copy), and only then
// renames the copy to `db_file`. A kill at any moment leaves `db_file`
// either the damaged file or the whole copy. Returns the number of quotes
// restored. Throws CommandError with the reason; `db_file` then is the
// damaged file still.
int64_t ReplaceDamaged(const std::filesystem::path& db_file, const std::filesystem::path& copy,
                       std::time_t now);

// A free name `<db_file>.damaged-<local stamp>[-N]` for a damaged file kept.
std::filesystem::path DamagedAsidePath(const std::filesystem::path& db_file, std::time_t now);

// Copies the bytes of `file`, unchecked, to `target` (through a temporary
// beside it and one rename). For files that cannot pass a check: what was
// there is kept as it was. Throws CommandError naming both files and the
// cause.
void KeepRawCopy(const std::filesystem::path& file, const std::filesystem::path& target);

// What is left of earlier data when `db_file` is missing: damaged files
// kept beside it (`<name>.damaged-*`), the copies in its backups folder,
// and the newest of those that passes the check.
struct EarlierData {
  std::vector<std::filesystem::path> damaged;
  size_t copies = 0;
  std::optional<GoodCopy> good_copy;
};
// nullopt when `db_file` exists, or nothing of earlier data is there: a
// first start. Reads only names, and checks copies only when there are some.
std::optional<EarlierData> EarlierDataOf(const std::filesystem::path& db_file);

// Puts a checked copy of `copy` at `db_file`, where no file is (written
// beside it, then one rename). Returns its number of quotes. Throws
// CommandError with the reason; nothing is then at `db_file`.
int64_t RestoreMissing(const std::filesystem::path& db_file, const std::filesystem::path& copy);

}  // namespace quotes::backup

#endif  // QUOTES_CORE_DAMAGED_DATABASE_H_
