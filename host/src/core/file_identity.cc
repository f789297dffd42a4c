/*
 * Gives a database file a random identity stored inside it, and fingerprints one quote row as
 * stored. FileIdentity first asks StoredIdentity, which looks for the file_identity table in
 * sqlite_master and reads the uid of row 1, accepting only a 32-byte text. Failing that, it draws
 * 16 random bytes from SQLite, writes them as 32 hex digits, creates the table and stores them as
 * row 1. QuoteFingerprint hashes every column of the quote with FNV-1a. Raw wraps the raw sqlite3
 * statements these need and finalizes them on return or exception.
 */
#include "core/file_identity.h"

#include <sqlite3.h>

#include <cstdio>

#include "core/connection.h"
#include "core/errors.h"

namespace quotes {
namespace {

// FNV-1a, 64 bits: stable across builds and platforms, unlike std::hash.
uint64_t Fnv1a(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    // 1099511628211 is the 64-bit FNV prime; callers seed h with the FNV offset basis.
    h *= 1099511628211ULL;
  }
  return h;
}

// One prepared statement, finalized on every way out.
struct Raw {
  Raw(Connection& conn, const char* sql) : db(conn.handle()) {
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) conn.ThrowLastError();
  }
  ~Raw() { sqlite3_finalize(st); }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;
  // True for a row; throws DbError on failure.
  bool Step() {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(sqlite3_errmsg(db));
  }
  sqlite3* db;
  sqlite3_stmt* st = nullptr;
};

std::optional<std::string> StoredIdentity(Connection& conn) {
  {
    // The table is looked for first, so a file never given an identity reads as nullopt instead of
    // failing to prepare a query on a missing table.
    Raw has(conn, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='file_identity'");
    if (!has.Step()) return std::nullopt;
  }
  Raw st(conn, "SELECT uid FROM file_identity WHERE id=1");
  // A missing row, a uid that is not text, or one whose length is not 32 all count as no identity,
  // so FileIdentity writes a new one.
  if (!st.Step() || sqlite3_column_type(st.st, 0) != SQLITE_TEXT) return std::nullopt;
  std::string uid(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(st.st, 0)));
  if (uid.size() != 32) return std::nullopt;
  return uid;
}

}  // namespace

std::string FileIdentity(Connection& conn) {
  if (std::optional<std::string> uid = StoredIdentity(conn)) return *uid;
  unsigned char bytes[16];
  sqlite3_randomness(sizeof bytes, bytes);
  std::string uid;
  for (unsigned char b : bytes) {
    char hex[3];
    // Each byte becomes two lowercase digits, so 16 bytes give the 32 StoredIdentity accepts; byte
    // 10 becomes "0a".
    std::snprintf(hex, sizeof hex, "%02x", b);
    uid += hex;
  }
  // The table may not exist yet; INSERT OR REPLACE then overwrites a row 1 whose uid was rejected.
  conn.ExecBatch(kFileIdentityTable);
  Statement put = conn.Prepare("INSERT OR REPLACE INTO file_identity (id, uid) VALUES (1, ?1)");
  put.BindText(1, uid);
  put.Run();
  return uid;
}

std::optional<std::string> QuoteFingerprint(Connection& conn, int64_t id) {
  Raw st(conn, "SELECT * FROM quotes WHERE id=?1");
  sqlite3_bind_int64(st.st, 1, id);
  if (!st.Step()) return std::nullopt;
  uint64_t h = 14695981039346656037ULL;
  const int columns = sqlite3_column_count(st.st);
  for (int i = 0; i < columns; ++i) {
    const int type = sqlite3_column_type(st.st, i);
    // Type and size are hashed before the bytes, so a NULL, an empty text and an empty blob hash
    // differently, as do columns whose bytes merely split differently.
    h = Fnv1a(h, &type, sizeof type);
    const void* data = sqlite3_column_blob(st.st, i);
    const int size = sqlite3_column_bytes(st.st, i);
    h = Fnv1a(h, &size, sizeof size);
    if (data != nullptr) h = Fnv1a(h, data, static_cast<size_t>(size));
  }
  char text[17];
  // Zero-padded to 16 digits, so every fingerprint has the same length.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return std::string(text);
}

}  // namespace quotes
