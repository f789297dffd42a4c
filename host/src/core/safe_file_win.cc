// ReplaceFileContent on Windows: the same steps as on POSIX with the Win32
// calls, paths in UTF-16, and MoveFileExW doing what rename and the folder's
// fsync do there.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "core/platform_file.h"
#include "core/safe_file.h"
#include "core/stale_temporaries.h"

namespace quotes {
namespace {

using platform::WindowsErrorText;

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }
  // Closes now; false (with the last error set) when CloseHandle fails.
  bool Close() {
    const bool ok = h_ == INVALID_HANDLE_VALUE || CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

// Writes all of `data`; false with the last error set on failure.
bool WriteAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(h, data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return true;
}

std::optional<std::string> WriteInPlace(const std::wstring& path, std::string_view data) {
  Handle h(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr));
  if (!h.ok() || !WriteAll(h.get(), data)) return WindowsErrorText(GetLastError());
  if (!h.Close()) return WindowsErrorText(GetLastError());
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReplaceFileContent(const std::string& path, std::string_view data) {
  namespace fs = std::filesystem;
  if (path.empty()) return WindowsErrorText(ERROR_PATH_NOT_FOUND);
  std::wstring target = platform::Utf8ToWide(path);

  // What is there now: nothing, a file, a folder, a device (NUL, COM1) or a
  // pipe; a symbolic link is replaced at its target so that it stays a link.
  {
    Handle existing(CreateFileW(target.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (existing.ok()) {
      if (GetFileType(existing.get()) != FILE_TYPE_DISK) {
        existing.Close();
        return WriteInPlace(target, data);
      }
      BY_HANDLE_FILE_INFORMATION info{};
      if (GetFileInformationByHandle(existing.get(), &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::strerror(EISDIR);
      }
      const DWORD link_attrs = GetFileAttributesW(target.c_str());
      if (link_attrs != INVALID_FILE_ATTRIBUTES && (link_attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        wchar_t final_path[32768];
        const DWORD n = GetFinalPathNameByHandleW(existing.get(), final_path, 32768,
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n > 0 && n < 32768) target.assign(final_path, n);
      }
    }
  }

  const fs::path target_path(target);
  const fs::path folder = target_path.parent_path();
  RemoveStaleTemporaries(folder.empty() ? fs::path(L".") : folder);
  static std::atomic<unsigned> counter{0};
  const std::wstring base = target_path.filename().native();
  std::wstring temp;
  Handle out(INVALID_HANDLE_VALUE);
  for (int attempt = 0; attempt < 100 && !out.ok(); ++attempt) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::wstring name = L"." + base + L".tmp-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(counter.fetch_add(1)) + L"-" +
                              std::to_wstring(stamp % 1000000);
    temp = folder.empty() ? name : (folder / name).native();
    out.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.ok()) {
      const DWORD err = GetLastError();
      if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return WindowsErrorText(err);
    }
  }
  if (!out.ok()) return WindowsErrorText(ERROR_FILE_EXISTS);

  auto fail = [&](DWORD err) -> std::optional<std::string> {
    out.Close();
    DeleteFileW(temp.c_str());
    return WindowsErrorText(err);
  };
  if (!WriteAll(out.get(), data)) return fail(GetLastError());
  if (!FlushFileBuffers(out.get())) return fail(GetLastError());
  if (!out.Close()) return fail(GetLastError());
  // Write-through: the call returns once the move is on disk, which is what
  // the folder's fsync gives on POSIX.
  if (!MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(GetLastError());
  }
  return std::nullopt;
}

}  // namespace quotes
