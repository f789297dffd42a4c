#include "core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "core/stale_temporaries.h"

namespace quotes {
namespace {

std::string ErrorText(int err) {
  return std::strerror(err);
}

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

  struct stat old_st {};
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
