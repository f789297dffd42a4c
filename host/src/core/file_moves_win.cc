/*
 * Windows side of the file moves: MoveFileExW with replace and write-through, CREATE_NEW creation,
 * error text through WindowsErrorText, and process checks through OpenProcess and a zero-length
 * wait.
 */
#include <windows.h>

#include "core/file_moves.h"
#include "core/platform_file.h"

namespace quotes::platform {

std::optional<std::string> MoveReplacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return WindowsErrorText(GetLastError());
  }
  return std::nullopt;
}

std::optional<std::string> CreateNewFile(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CREATE_NEW fails when the file already exists, as O_EXCL does on POSIX.
  if (h == INVALID_HANDLE_VALUE) return WindowsErrorText(GetLastError());
  CloseHandle(h);
  return std::nullopt;
}

std::string SystemErrorText(int code) {
  return code == 0 ? "" : WindowsErrorText(static_cast<unsigned long>(code));
}

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

bool ProcessRunning(unsigned long pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // Only ERROR_INVALID_PARAMETER means no such process; any other failure, such as access denied,
  // leaves it unknown and so counts as running.
  if (h == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  // A process handle is signalled once the process has exited, so a zero wait times out only while
  // it still runs.
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

}  // namespace quotes::platform
