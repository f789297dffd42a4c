#include "core/open_database.h"

#include <sqlite3.h>

#include "core/db_state.h"
#include "core/platform_file.h"
#include "core/schema.h"

namespace quotes {
namespace {

// True when the query's first row holds a true value (not 0, not NULL).
bool Holds(Connection& conn, const char* sql) {
  Statement st = conn.Prepare(sql);
  return st.Step() && st.ColumnType(0) == SQLITE_INTEGER && st.Int(0) != 0;
}

}  // namespace

std::unique_ptr<DbState> OpenDatabase(const std::filesystem::path& path, int busy_timeout_ms) {
  constexpr int kFlags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  Connection conn = Connection::Open(platform::PathToUtf8(path), kFlags, busy_timeout_ms);
  // Writes only what is missing; the checks take a shared lock alone.
  if (!Holds(conn, schema::kHasAllTables)) conn.ExecBatch(schema::kSchemaBatch);
  // Prepared in every case: a business table without the seed row's columns
  // stops the start even when row 1 is there.
  {
    Statement seed = conn.Prepare(schema::kSeedRow);
    if (!Holds(conn, schema::kHasSeedRow)) seed.Run();
  }
  return std::make_unique<DbState>(std::move(conn));
}

}  // namespace quotes
