/*
 * Reads a chosen import file whole within a size cap, and fingerprints content so a preview can be
 * matched later. ReadImportFile checks the path's status, refuses folders and regular files
 * already over the cap, then reads in 1 MiB chunks until end of file or until the cap is passed.
 * Fingerprint pairs the byte count with a 64-bit FNV-1a hash.
 */
#include "core/import_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/errors.h"
#include "core/platform_file.h"

namespace quotes {
namespace {

std::string TooLarge() {
  return "The file is too large to import: an import takes at most " +
         std::to_string(kMaxImportBytes / (1024 * 1024)) +
         " MB (about 100,000 rows). Import it in parts.";
}

}  // namespace

std::string ReadImportFile(const std::string& path) {
  const std::filesystem::path p = platform::PathFromUtf8(path);
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(p, ec);
  if (ec) throw CommandError("Cannot read " + path + ": " + ec.message());
  if (std::filesystem::is_directory(status)) {
    throw CommandError("Cannot read " + path + ": it is a folder, not a file.");
  }
  // A regular file's size refuses a large one before any byte is read; other
  // kinds (a pipe) are bounded by the read below.
  if (std::filesystem::is_regular_file(status)) {
    const uintmax_t size = std::filesystem::file_size(p, ec);
    // A size that cannot be read is no error here; the chunked read below still bounds the data.
    if (!ec && size > kMaxImportBytes) throw CommandError(TooLarge());
  }

  // Cleared so the message below does not report an errno left by an earlier call.
  errno = 0;
  std::ifstream in(p, std::ios::binary);
  if (!in.is_open()) {
    throw CommandError("Cannot read " + path + ": " +
                       (errno != 0 ? std::strerror(errno) : "the file cannot be opened"));
  }
  std::string data;
  constexpr size_t kChunk = 1 << 20;
  // Ends at end of file or once the data exceeds kMaxImportBytes, which the check after the loop
  // refuses.
  while (in && data.size() <= kMaxImportBytes) {
    const size_t old = data.size();
    data.resize(old + kChunk);
    in.read(data.data() + old, static_cast<std::streamsize>(kChunk));
    // gcount trims the buffer to the bytes actually read, shorter on the last chunk.
    data.resize(old + static_cast<size_t>(in.gcount()));
  }
  if (data.size() > kMaxImportBytes) throw CommandError(TooLarge());
  // Reaching end of file sets both fail and eof, which is normal; bad, or fail without eof, is a
  // read error.
  if (in.bad() || (in.fail() && !in.eof())) {
    throw CommandError("Cannot read " + path + ": " +
                       (errno != 0 ? std::strerror(errno) : "reading the file failed"));
  }
  return data;
}

std::string Fingerprint(std::string_view data) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : data) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  // Five bytes of data give "5-" followed by sixteen hex digits.
  std::string text = std::to_string(data.size()) + '-';
  // Shifts from 60 down to 0 write the hash most significant nibble first, zero-padded.
  for (int shift = 60; shift >= 0; shift -= 4) text += "0123456789abcdef"[(hash >> shift) & 0xF];
  return text;
}

}  // namespace quotes
