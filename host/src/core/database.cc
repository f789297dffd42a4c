/*
 * Opens or creates the database and applies the schema batch and the seed row on every open, then
 * hands the connection to a DbState. AppDataDir picks the per-user data folder.
 */
#include "database.h"

#include <sqlite3.h>

#include <cstdlib>

#include "app_config.h"
#include "db_state.h"
#include "schema.h"

namespace quotes {

std::unique_ptr<DbState> OpenDatabase(const std::filesystem::path& path) {
  constexpr int kFlags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  // Waits up to 5000 ms on a locked database before failing.
  Connection conn = Connection::Open(path.string(), kFlags, /*busy_ms=*/5000);
  conn.ExecBatch(schema::kSchemaBatch);
  conn.Prepare(schema::kSeedRow).Run();
  return std::make_unique<DbState>(std::move(conn));
}

std::optional<std::filesystem::path> AppDataDir() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, and HOME is used instead.
  if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / std::string(config::kIdentifier);
}

}  // namespace quotes
