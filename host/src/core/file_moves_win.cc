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

}  // namespace quotes::platform
