// The temporaries of ReplaceFileContent that a killed export left behind.
// Shared by its POSIX and Windows forms, which name temporaries alike.
#ifndef QUOTES_CORE_STALE_TEMPORARIES_H_
#define QUOTES_CORE_STALE_TEMPORARIES_H_

#include <filesystem>
#include <optional>
#include <string_view>

namespace quotes {

// The temporary-name pattern of ReplaceFileContent:
// "." NAME ".tmp-" PID "-" COUNTER "-" STAMP, the last three decimal.
bool IsOwnTemporaryName(std::string_view name);

// Removes the temporaries that an export killed mid-write left in `folder`:
// regular files of the pattern above, untouched for ten minutes (a live
// export writes its temporary in one go). Failures are ignored.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

// The process number in a name of the pattern above; nullopt for others.
std::optional<unsigned long> TemporaryOwner(std::string_view name);

// At start: removes from `folder` the temporaries of the pattern above
// whose writing process is gone (killed copies, restores and exports),
// whatever their age, and those RemoveStaleTemporaries takes. Files of
// other names, and folders, are never touched. Returns how many went for a
// gone process. Failures are ignored.
int RemoveLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace quotes

#endif  // QUOTES_CORE_STALE_TEMPORARIES_H_
