/*
 * POSIX side of the file moves: rename followed by an fsync of the containing folder, exclusive
 * creation with O_EXCL, strerror for error text, and process checks through getpid and kill.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/file_moves.h"

namespace quotes::platform {

std::optional<std::string> MoveReplacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::string(std::strerror(errno));
  std::filesystem::path folder = to.parent_path();
  // A bare file name has an empty parent, which stands for the current folder.
  if (folder.empty()) folder = ".";
  // A failure here changes nothing the user sees: the name is in place.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
  return std::nullopt;
}

std::optional<std::string> CreateNewFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::string(std::strerror(errno));
  ::close(fd);
  return std::nullopt;
}

std::string SystemErrorText(int code) {
  return code == 0 ? "" : std::strerror(code);
}

unsigned long ProcessId() {
  return static_cast<unsigned long>(::getpid());
}

bool ProcessRunning(unsigned long pid) {
  // Zero and values beyond a positive 32-bit pid_t are refused before the cast; kill given 0 would
  // address the caller's own process group.
  if (pid == 0 || pid > 0x7fffffffUL) return false;
  // Signal 0 only checks existence; EPERM means the process exists under another user, so only
  // ESRCH counts as gone.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace quotes::platform
