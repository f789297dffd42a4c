// Reading a file the user chose for an import, within a size an import can
// take at once without holding up the window or exhausting memory.
#ifndef QUOTES_CORE_IMPORT_FILE_H_
#define QUOTES_CORE_IMPORT_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quotes {

// 16 MiB: over 100,000 rows of full customer details, and far beyond any list
// of customers or products a small business keeps.
inline constexpr uint64_t kMaxImportBytes = 16 * 1024 * 1024;

// The whole content of the file at `path` (UTF-8). Never reads more than
// kMaxImportBytes + 1 bytes, whatever the file claims or becomes meanwhile.
// Throws CommandError with a message for the user when the path names no
// file, names a folder, cannot be read (the system's text), or the file is
// larger than kMaxImportBytes.
std::string ReadImportFile(const std::string& path);

// A short text that changes whenever `data` does (its size and a 64-bit
// FNV-1a hash): tells whether a file still holds what was previewed. Not a
// defence against someone forging a collision, which nothing here needs.
std::string Fingerprint(std::string_view data);

}  // namespace quotes

#endif  // QUOTES_CORE_IMPORT_FILE_H_
