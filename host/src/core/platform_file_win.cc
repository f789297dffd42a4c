// windows.h first: the other Win32 headers build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cstdio>

#include "core/platform_file.h"

namespace quotes::platform {

std::wstring Utf8ToWide(std::string_view text) {
  // Empty input returns at once, so the conversion calls never see a zero length.
  if (text.empty()) return std::wstring();
  // A first call with no buffer returns the count of UTF-16 units needed, and the second fills a
  // string of exactly that size; with flags 0, ill-formed bytes become U+FFFD.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return std::string();
  // Same two-pass sizing as Utf8ToWide, in the other direction.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string WindowsErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its pointer through &buffer,
  // hence the cast; n is 0 on failure.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", n);
  LocalFree(buffer);
  // Strips the trailing line break and spaces the system message ends with.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  // A code with no message, e.g. 12345, gives "system error 12345".
  if (text.empty()) return "system error " + std::to_string(code);
  return WideToUtf8(text);
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(Utf8ToWide(text));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  return WideToUtf8(path.native());
}

void* SystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = GetModuleHandleW(dll);
  // A module already loaded is reused; otherwise loading looks only in System32, so a same-named
  // DLL elsewhere on the search path is not picked up.
  if (module == nullptr) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

std::optional<std::filesystem::path> UserDataFolder() {
  // Loaded here, not linked: only a run without --db asks for the folder.
  const auto get_folder = reinterpret_cast<decltype(&SHGetKnownFolderPath)>(
      SystemFunction(L"shell32.dll", "SHGetKnownFolderPath"));
  const auto free_memory =
      reinterpret_cast<decltype(&CoTaskMemFree)>(SystemFunction(L"ole32.dll", "CoTaskMemFree"));
  if (get_folder == nullptr || free_memory == nullptr) return std::nullopt;
  wchar_t* folder = nullptr;
  const HRESULT hr = get_folder(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder);
  std::optional<std::filesystem::path> result;
  if (SUCCEEDED(hr) && folder != nullptr && *folder != L'\0') result = folder;
  // The folder text is freed whether or not the call succeeded; CoTaskMemFree accepts null.
  free_memory(folder);
  return result;
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(WideToUtf8(argv[i]));
  return args;
}

void UseBinaryStandardStreams() {
  // Binary mode stops the C runtime from turning LF into CR LF on output and CR LF into LF on
  // input.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace quotes::platform
