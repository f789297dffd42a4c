#include "core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace quotes {
namespace {

std::string ErrorText(int err) { return std::strerror(err); }

// Writes all of `data` to `fd`; false with errno set on failure.
bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::string> WriteInPlace(const char* path, std::string_view data) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return ErrorText(errno);
  if (!WriteAll(fd, data)) {
    const int err = errno;
    ::close(fd);
    return ErrorText(err);
  }
  if (::close(fd) != 0) return ErrorText(errno);
  return std::nullopt;
}

// The temporary-name pattern of ReplaceFileContent:
// "." NAME ".tmp-" PID "-" COUNTER "-" STAMP, the last three decimal.
bool IsOwnTemporaryName(std::string_view name) {
  const size_t tag = name.rfind(".tmp-");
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
  return dashes == 2 && digits > 0;
}

// Removes the temporaries that an export killed mid-write left in `folder`:
// regular files of the pattern above, untouched for kStaleAfter (a live
// export writes its temporary in one go). Failures are ignored.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  constexpr auto kStaleAfter = std::chrono::minutes(10);
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsOwnTemporaryName(it->path().filename().string())) continue;
    std::error_code entry_ec;
    if (!fs::is_regular_file(it->symlink_status(entry_ec))) continue;
    const auto modified = it->last_write_time(entry_ec);
    if (entry_ec || now - modified < kStaleAfter) continue;
    fs::remove(it->path(), entry_ec);
  }
}

}  // namespace

std::optional<std::string> ReplaceFileContent(const std::string& path, std::string_view data) {
  namespace fs = std::filesystem;
  if (path.empty()) return ErrorText(ENOENT);

  // The file that will be replaced: the target of a symbolic link, so that
  // the link stays a link.
  fs::path target = path;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  struct stat old_st{};
  const bool had_file = ::stat(target.c_str(), &old_st) == 0;
  if (had_file && S_ISDIR(old_st.st_mode)) return ErrorText(EISDIR);
  // A device or a pipe cannot be replaced by renaming; it is written in place.
  if (had_file && !S_ISREG(old_st.st_mode)) return WriteInPlace(target.c_str(), data);

  RemoveStaleTemporaries(folder);

  static std::atomic<unsigned> counter{0};
  const std::string base = target.filename().string();
  int fd = -1;
  fs::path temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    temp = folder / ("." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)) + "-" + std::to_string(stamp % 1000000));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return ErrorText(errno);
  }
  if (fd < 0) return ErrorText(EEXIST);

  auto fail = [&](int err) -> std::optional<std::string> {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return ErrorText(err);
  };

  if (had_file && ::fchmod(fd, old_st.st_mode & 07777) != 0) {
    // Keeping the old permission bits is best effort (another owner's file).
  }
  if (!WriteAll(fd, data)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  const int close_rc = ::close(fd);
  fd = -1;
  if (close_rc != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);

  // Make the rename itself durable; a failure here changes nothing the user sees.
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    (void)::fsync(dir_fd);
    ::close(dir_fd);
  }
  return std::nullopt;
}

}  // namespace quotes
