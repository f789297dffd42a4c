/*
 * Recognises temporary names of the form dot, base name, `.tmp-` and three dash-separated digit
 * runs, reads a process number from the first run, and deletes such regular files whose process
 * has ended or that have been untouched for ten minutes.
 */
#include "core/stale_temporaries.h"

#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include "core/file_moves.h"
#include "core/platform_file.h"

namespace quotes {

bool IsOwnTemporaryName(std::string_view name) {
  const size_t tag = name.rfind(".tmp-");
  // `rfind` takes the last tag, so a base name that itself contains `.tmp-` still parses; `tag <
  // 2` requires at least one character between the dot and the tag.
  if (name.size() < 2 || name[0] != '.' || tag == std::string_view::npos || tag < 2) return false;
  int dashes = 0;
  size_t digits = 0;
  for (char c : name.substr(tag + 5)) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '-' && digits > 0) {
      ++dashes;
      digits = 0;
    } else {
      return false;
    }
  }
  // Each dash must follow at least one digit and the final run must be non-empty: "12-3-45"
  // passes, while "12--45" and "12-3-" fail.
  return dashes == 2 && digits > 0;
}

std::optional<unsigned long> TemporaryOwner(std::string_view name) {
  if (!IsOwnTemporaryName(name)) return std::nullopt;
  const std::string_view rest = name.substr(name.rfind(".tmp-") + 5);
  unsigned long pid = 0;
  for (char c : rest.substr(0, rest.find('-'))) {
    if (pid > 1000000000UL) return std::nullopt;
    pid = pid * 10 + static_cast<unsigned long>(c - '0');
  }
  return pid;
}

int RemoveLeftoverTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<unsigned long> owner =
        TemporaryOwner(platform::PathToUtf8(it->path().filename()));
    if (!owner || *owner == platform::ProcessId() || platform::ProcessRunning(*owner)) continue;
    std::error_code entry_ec;
    // Checking the symlink status leaves links and folders alone even when their names match.
    if (!fs::is_regular_file(it->symlink_status(entry_ec))) continue;
    if (fs::remove(it->path(), entry_ec)) ++removed;
  }
  // A number reused by a live process since: age decides.
  RemoveStaleTemporaries(folder);
  return removed;
}

void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  constexpr auto kStaleAfter = std::chrono::minutes(10);
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsOwnTemporaryName(platform::PathToUtf8(it->path().filename()))) continue;
    std::error_code entry_ec;
    if (!fs::is_regular_file(it->symlink_status(entry_ec))) continue;
    const auto modified = it->last_write_time(entry_ec);
    if (entry_ec || now - modified < kStaleAfter) continue;
    fs::remove(it->path(), entry_ec);
  }
}

}  // namespace quotes
