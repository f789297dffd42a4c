#include "core/restore.h"

#include <sqlite3.h>

#include <system_error>

#include "core/backup_names.h"
#include "core/checked_copy.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/open_database.h"
#include "core/platform_file.h"
#include "core/schema.h"

namespace quotes::backup {

namespace fs = std::filesystem;

void RefuseLiveFile(const fs::path& file, const fs::path& live_file) {
  std::error_code ec;
  if (fs::equivalent(file, live_file, ec) && !ec) {
    throw CommandError("that file is the database in use");
  }
}

int64_t CountQuotes(Connection& live) {
  Statement st = live.Prepare("SELECT count(*) FROM quotes");
  st.StepOneRow();
  return st.Int(0);
}

int64_t RestoreInto(Connection& live, const fs::path& live_file, const CheckedFile& source,
                    std::time_t now) {
  const fs::path folder = FolderFor(live_file);
  try {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
      throw CommandError("cannot create " + platform::PathToUtf8(folder) + ": " + ec.message());
    WriteCheckedCopy(live.handle(), FreeCopyPath(folder, CopyKind::kBeforeRestore, now));
  } catch (const CommandError& e) {
    throw CommandError(std::string("the current data could not be copied first: ") + e.what());
  }

  sqlite3_backup* copy = sqlite3_backup_init(live.handle(), "main", source.handle(), "main");
  if (copy == nullptr) live.ThrowLastError();
  // All pages in one step: one transaction on `live`.
  const int rc = BackupStepWaiting(copy, -1);
  sqlite3_backup_finish(copy);  // rolls `live` back unless done
  if (rc != SQLITE_DONE) {
    throw CommandError(sqlite3_errcode(live.handle()) != SQLITE_OK ? sqlite3_errmsg(live.handle())
                                                                   : sqlite3_errstr(rc));
  }

  // Separate from the copy's transaction: each is safe to repeat, and the
  // next start would run them anyway.
  live.ExecBatch(schema::kSchemaBatch);
  live.Prepare(schema::kSeedRow).Run();
  return CountQuotes(live);
}

}  // namespace quotes::backup
