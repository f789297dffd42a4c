#include "core/open_database.h"

#include <sqlite3.h>

#include "core/db_state.h"
#include "core/schema.h"

namespace quotes {

std::unique_ptr<DbState> OpenDatabase(const std::filesystem::path& path, int busy_timeout_ms) {
  constexpr int kFlags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  Connection conn = Connection::Open(path.string(), kFlags, busy_timeout_ms);
  conn.ExecBatch(schema::kSchemaBatch);
  conn.Prepare(schema::kSeedRow).Run();
  return std::make_unique<DbState>(std::move(conn));
}

}  // namespace quotes
