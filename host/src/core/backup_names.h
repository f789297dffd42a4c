// The names of the copies in the backups folder beside the database.
//
// Only files whose names parse here are ever listed, restored by name or
// deleted by the rotation: whatever else a person keeps in that folder is
// left alone.
#ifndef QUOTES_CORE_BACKUP_NAMES_H_
#define QUOTES_CORE_BACKUP_NAMES_H_

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quotes::backup {

inline constexpr int kKeptAutomaticCopies = 10;

enum class CopyKind { kAutomatic, kBeforeRestore };

// A parsed name: "quotes-" ["before-restore-"] STAMP ["-" SERIAL] ".db",
// STAMP the local time as YYYY-MM-DDTHHMMSS, SERIAL 2..999 for a second
// copy within the same second.
struct CopyName {
  CopyKind kind;
  std::string stamp;  // "2026-12-16T093012"
  int serial = 1;

  // Orders by time, then serial: later is greater.
  bool NewerThan(const CopyName& other) const;
  // The local date and time as "2026-12-16T09:30:12".
  std::string Time() const;
};

std::optional<CopyName> ParseCopyName(std::string_view file_name);
std::string MakeCopyName(const CopyName& name);

// `when` in local time as YYYY-MM-DDTHHMMSS.
std::string LocalStamp(std::time_t when);
// `when` in local time as "YYYY-MM-DDTHH:MM:SS".
std::string LocalTime(std::time_t when);

// The folder of copies beside the database file `db_file`.
std::filesystem::path FolderFor(const std::filesystem::path& db_file);

// A name of `kind` for the time `when` that names no file in `folder` yet.
std::filesystem::path FreeCopyPath(const std::filesystem::path& folder, CopyKind kind,
                                   std::time_t when);

}  // namespace quotes::backup

#endif  // QUOTES_CORE_BACKUP_NAMES_H_
