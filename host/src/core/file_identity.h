// Which database a file is: a random name kept in a companion table, so
// what is kept outside the file (the editor's unsaved work) can tell its
// own database from another one or from a copy restored over it.
#ifndef QUOTES_CORE_FILE_IDENTITY_H_
#define QUOTES_CORE_FILE_IDENTITY_H_

#include <cstdint>
#include <optional>
#include <string>

namespace quotes {

class Connection;

// The companion table: one row, id 1. The four tables are left as they are.
inline constexpr const char* kFileIdentityTable =
    "CREATE TABLE IF NOT EXISTS file_identity (id INTEGER PRIMARY KEY, uid TEXT)";

// The file's identity, 32 hex digits, given (and stored) on first asking.
// Throws DbError when it can be neither read nor stored. Requires the lock.
std::string FileIdentity(Connection& conn);

// A fingerprint of quote `id` as stored now (all its columns), or nullopt
// when no row has that id. Requires the lock.
std::optional<std::string> QuoteFingerprint(Connection& conn, int64_t id);

}  // namespace quotes

#endif  // QUOTES_CORE_FILE_IDENTITY_H_
