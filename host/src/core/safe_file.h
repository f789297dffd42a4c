// Replacing a file's whole content without ever leaving it half-written.
#ifndef QUOTES_CORE_SAFE_FILE_H_
#define QUOTES_CORE_SAFE_FILE_H_

#include <optional>
#include <string>
#include <string_view>

namespace quotes {

// Writes `data` to a new temporary file in the folder of `path`, flushes it to
// disk, and renames it over `path` (following a symbolic link at `path` to
// the file it names). An existing file keeps its permission bits. A device or
// pipe at `path` (say /dev/null) is written in place instead. On failure
// the temporary file is removed, `path` is left as it was, and the system's
// error text (strerror) is returned; nullopt on success. Temporaries of this
// function left in that folder by an earlier, killed run (untouched for ten
// minutes) are removed first; no other file is.
//
// On Windows `path` is UTF-8 and handed to the system as UTF-16; the rename is
// MoveFileExW with write-through, a device such as NUL is written in place,
// the system's text is FormatMessage's, and the new file takes its folder's
// access rules (there are no permission bits to keep).
std::optional<std::string> ReplaceFileContent(const std::string& path, std::string_view data);

}  // namespace quotes

#endif  // QUOTES_CORE_SAFE_FILE_H_
