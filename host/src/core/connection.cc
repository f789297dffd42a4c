/*
 * Wraps the SQLite C API. Open creates a handle that the returned Connection owns and closes on
 * destruction or move-assignment. Prepare hands out Statements that own their sqlite3_stmt and
 * borrow the connection's handle for error texts, so every Statement must be destroyed before or
 * with the handle's use ending. Every failing call becomes a DbError carrying SQLite's message.
 * Column readers come in two kinds: strict ones that throw a text naming the storage class, index
 * and column name, and lenient ones that return nullopt.
 */
#include "core/connection.h"

#include <sqlite3.h>

#include <cassert>
#include <utility>

#include "core/text.h"

namespace quotes {

Connection Connection::Open(const std::string& path, int flags, int busy_ms) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still hand back a handle holding the message; without one only the code's
    // generic text is left. The handle, null or not, is closed before throwing.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw DbError(message);
  }
  // The handle is owned by conn before the busy time-out is set, so a throw from ThrowLastError
  // closes it through the destructor.
  Connection conn(db);
  sqlite3_extended_result_codes(db, 1);
  if (sqlite3_busy_timeout(db, busy_ms) != SQLITE_OK) conn.ThrowLastError();
  return conn;
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

// The self-check keeps `a = std::move(a)` from closing the handle it is about to keep.
Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  Close();
}

void Connection::Close() {
  // Returns SQLITE_OK for any valid handle and for null.
  [[maybe_unused]] const int rc = sqlite3_close_v2(db_);
  assert(rc == SQLITE_OK);
  // Nulling the handle makes a second Close, as from the destructor after a move-assignment, a
  // harmless close of null.
  db_ = nullptr;
}

void Connection::ThrowLastError() const {
  throw DbError(sqlite3_errmsg(db_));
}

void Connection::ExecBatch(const char* sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // sqlite3_exec's own message is allocated by SQLite and must be released with sqlite3_free
    // once copied.
    std::string message = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw DbError(message);
  }
}

Statement Connection::Prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The length is passed, so `sql` need not be NUL-terminated.
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    ThrowLastError();
  }
  // Text that is empty or holds only whitespace or comments prepares with SQLITE_OK and no
  // statement.
  if (stmt == nullptr) throw DbError("the statement text holds no statement");
  return Statement(db_, stmt);
}

int64_t Connection::LastInsertRowId() const {
  return sqlite3_last_insert_rowid(db_);
}

uint64_t Connection::FileSize() const {
  // Asked of SQLite's own file handle: no second opening of the path, which
  // would need the system's file name encoding.
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = 0;
  // Any link of the chain that fails yields 0 instead of throwing, since the size only sizes
  // buffers.
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr ||
      file->pMethods->xFileSize(file, &size) != SQLITE_OK || size < 0) {
    return 0;
  }
  return static_cast<uint64_t>(size);
}

const char* StorageClassName(int sqlite_type) {
  switch (sqlite_type) {
    case SQLITE_NULL:
      return "Null";
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Unknown";
  }
}

// The moved-from Statement keeps a null stmt_, and finalizing null in its destructor does nothing.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

void Statement::BindInt(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw DbError(sqlite3_errmsg(db_));
}

void Statement::BindDouble(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) throw DbError(sqlite3_errmsg(db_));
}

void Statement::BindText(int index, std::string_view value) {
  // A null data pointer would bind NULL; the empty text must stay a text.
  const char* data = value.data() != nullptr ? value.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
  if (sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    throw DbError(sqlite3_errmsg(db_));
  }
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw DbError(sqlite3_errmsg(db_));
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::StepOneRow() {
  if (!Step()) throw DbError(kNoRowsText);
}

int Statement::ColumnType(int col) const {
  return sqlite3_column_type(stmt_, col);
}

void Statement::ThrowInvalidType(int col, const char* detail) const {
  const char* name = sqlite3_column_name(stmt_, col);
  std::string message = "Invalid column type ";
  message += StorageClassName(sqlite3_column_type(stmt_, col));
  message += " at index: ";
  message += std::to_string(col);
  message += ", name: ";
  message += name ? name : "?";
  if (detail) {
    message += " (";
    message += detail;
    message += ")";
  }
  throw DbError(message);
}

std::optional<std::string_view> Statement::TextOrNull(int col) const {
  switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_TEXT: {
      // sqlite3_column_text is called before sqlite3_column_bytes so the byte count is that of the
      // UTF-8 form; a null pointer is read as the empty text.
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
      const int n = sqlite3_column_bytes(stmt_, col);
      std::string_view v(p ? p : "", static_cast<size_t>(n));
      if (!text::IsValidUtf8(v)) ThrowInvalidType(col, "not valid UTF-8");
      return v;
    }
    default:
      // ThrowInvalidType never returns, so no value is needed after the switch.
      ThrowInvalidType(col);
  }
}

std::optional<double> Statement::DoubleOrNull(int col) const {
  switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
      // Integers above 2^53 lose precision here: 9007199254740993 reads as 9007199254740992.
      return static_cast<double>(sqlite3_column_int64(stmt_, col));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, col);
    default:
      ThrowInvalidType(col);
  }
}

int64_t Statement::Int(int col) const {
  if (sqlite3_column_type(stmt_, col) != SQLITE_INTEGER) ThrowInvalidType(col);
  return sqlite3_column_int64(stmt_, col);
}

// Unlike TextOrNull this never throws: a wrong storage class and ill-formed UTF-8 both give
// nullopt, as NULL does.
std::optional<std::string_view> Statement::TextIfReadable(int col) const {
  if (sqlite3_column_type(stmt_, col) != SQLITE_TEXT) return std::nullopt;
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  const int n = sqlite3_column_bytes(stmt_, col);
  std::string_view v(p ? p : "", static_cast<size_t>(n));
  if (!text::IsValidUtf8(v)) return std::nullopt;
  return v;
}

std::optional<double> Statement::DoubleIfReadable(int col) const {
  switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
      return static_cast<double>(sqlite3_column_int64(stmt_, col));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, col);
    default:
      return std::nullopt;
  }
}

}  // namespace quotes
