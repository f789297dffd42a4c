// The file-system and process edges that differ between POSIX and Windows.
//
// Inside the program every path and argument is UTF-8 text. This layer alone
// hands them to the system: unchanged on POSIX, as UTF-16 on Windows (where
// the narrow calls would read them in the ANSI code page and lose what it
// cannot show).
#ifndef QUOTES_CORE_PLATFORM_FILE_H_
#define QUOTES_CORE_PLATFORM_FILE_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quotes::platform {

// A path from UTF-8 text, and the UTF-8 text of a path. Ill-formed UTF-8 is
// taken byte for byte on POSIX and with U+FFFD stand-ins on Windows.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string PathToUtf8(const std::filesystem::path& path);

// The current user's per-user application-data folder, not created: on
// Windows the roaming known folder (%APPDATA%); elsewhere $XDG_DATA_HOME when
// it is absolute, else $HOME/.local/share. nullopt when the system gives none.
std::optional<std::filesystem::path> UserDataFolder();

// The process's arguments as UTF-8, argv[0] included. On Windows the program
// starts at wmain and passes its wide `argv`: the narrow one is in the ANSI
// code page and has lost what that cannot show.
#ifdef _WIN32
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#else
std::vector<std::string> Utf8Arguments(int argc, char** argv);
#endif

// Makes standard input, output and error pass bytes unchanged (Windows text
// mode would add a CR before every LF). Nothing to do on POSIX.
void UseBinaryStandardStreams();

#ifdef _WIN32
// The one UTF-8 <-> UTF-16 rule of the Windows build (ill-formed input gives
// U+FFFD, never an exception).
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
// The system's message for a Win32 error code, in UTF-8, without the line
// break FormatMessage ends it with.
std::string WindowsErrorText(unsigned long code);
// `name` from the system DLL `dll` (System32 only), loaded on the first call
// and kept; nullptr when either is missing. For the shell's functions, which
// most runs never need: the runner then starts without shell32 and COM.
void* SystemFunction(const wchar_t* dll, const char* name);
#endif

}  // namespace quotes::platform

#endif  // QUOTES_CORE_PLATFORM_FILE_H_
