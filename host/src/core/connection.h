// Connection and Statement: a thin C++ layer over one SQLite connection and
// its prepared statements. Every failure throws DbError with the database
// layer's text.
#ifndef QUOTES_CORE_CONNECTION_H_
#define QUOTES_CORE_CONNECTION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quotes {

class Statement;

class Connection {
 public:
  // Opens `path` with sqlite3_open_v2 and `flags`; switches on extended result
  // codes and sets the busy time-out to `busy_ms`.
  static Connection Open(const std::string& path, int flags, int busy_ms);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // Closes with sqlite3_close_v2: a statement still open keeps the handle
  // alive until it is finalized, instead of the close failing and leaking it.
  ~Connection();

  sqlite3* handle() const { return db_; }

  // Runs a batch of statements given as one text (sqlite3_exec).
  void ExecBatch(const char* sql);
  // Prepares one statement (its first, should the text hold more).
  Statement Prepare(std::string_view sql);
  int64_t LastInsertRowId() const;
  // The size in bytes of the main database file, 0 when unknown. Used only
  // to size result buffers up front.
  uint64_t FileSize() const;

  [[noreturn]] void ThrowLastError() const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  void Close();
  sqlite3* db_ = nullptr;
};

// SQLite's name of a storage class as used in error texts: Null, Integer,
// Real, Text or Blob.
const char* StorageClassName(int sqlite_type);

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  void BindInt(int index, int64_t value);
  void BindDouble(int index, double value);
  void BindText(int index, std::string_view value);

  // Steps once: true when a row is ready, false when done.
  bool Step();
  // Steps to the end (for statements that return no rows).
  void Run();
  // Steps once and throws "Query returned no rows" when there is none.
  void StepOneRow();

  int ColumnType(int col) const;
  // A TEXT column holding well-formed UTF-8, or NULL (nullopt). Any other
  // storage class, or ill-formed UTF-8, throws an "Invalid column type" text.
  // The view is valid until the next Step.
  std::optional<std::string_view> TextOrNull(int col) const;
  // An INTEGER (converted) or REAL column, or NULL (nullopt).
  std::optional<double> DoubleOrNull(int col) const;
  // An INTEGER column.
  int64_t Int(int col) const;

  // Lenient readers for the CSV export: nullopt for NULL and for every value
  // of the wrong storage class (and for ill-formed UTF-8).
  std::optional<std::string_view> TextIfReadable(int col) const;
  std::optional<double> DoubleIfReadable(int col) const;

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  [[noreturn]] void ThrowInvalidType(int col, const char* detail = nullptr) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

}  // namespace quotes

#endif  // QUOTES_CORE_CONNECTION_H_
