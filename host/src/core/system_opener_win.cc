// OpenWithSystem through the shell's ShellExecuteExW. Shell32 and COM are
// loaded when a link is first opened, so the runner starts without them.
// windows.h first: the other Win32 headers build on it.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "core/platform_file.h"
#include "core/system_opener.h"

namespace quotes {

std::optional<std::string> OpenWithSystem(const std::string& url) {
  const auto com_init = reinterpret_cast<decltype(&CoInitializeEx)>(
      platform::SystemFunction(L"ole32.dll", "CoInitializeEx"));
  const auto com_uninit = reinterpret_cast<decltype(&CoUninitialize)>(
      platform::SystemFunction(L"ole32.dll", "CoUninitialize"));
  const auto shell_execute = reinterpret_cast<decltype(&ShellExecuteExW)>(
      platform::SystemFunction(L"shell32.dll", "ShellExecuteExW"));
  if (com_init == nullptr || com_uninit == nullptr || shell_execute == nullptr) {
    return "cannot load the system's link handler (shell32.dll)";
  }
  // Handlers may be shell extensions reached through COM.
  const HRESULT com = com_init(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring wide = platform::Utf8ToWide(url);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOASYNC: the runner exits right after; the hand-off must be done by then.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool ok = shell_execute(&info) != 0;
  const DWORD err = ok ? 0 : GetLastError();
  if (SUCCEEDED(com)) com_uninit();
  if (ok) return std::nullopt;
  return platform::WindowsErrorText(err);
}

}  // namespace quotes
