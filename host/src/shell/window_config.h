// The one window, fixed at build time. Anything not listed is GTK's default:
// resizable, decorated, shown in the task bar, placed by the window manager
// (not centred), focused when shown, not maximised, fullscreen or kept above.
#ifndef QUOTES_SHELL_WINDOW_CONFIG_H_
#define QUOTES_SHELL_WINDOW_CONFIG_H_

#include <string_view>

namespace quotes::shell::window {

inline constexpr const char* kLabel = "main";
inline constexpr const char* kTitle = "Marrowfield Quotes";
inline constexpr int kWidth = 1200;
inline constexpr int kHeight = 800;
inline constexpr int kMinWidth = 820;
inline constexpr int kMinHeight = 520;

// The private origin the page is served from. It lives only inside this
// process: the scheme is registered on our own web context.
inline constexpr const char* kScheme = "quotes";
inline constexpr const char* kHost = "app";
inline constexpr const char* kOrigin = "quotes://app";
inline constexpr const char* kStartUri = "quotes://app/index.html";
// WebKit's allow list for what the shell adds to the page (scripts, styles):
// the private origin's documents only.
inline constexpr const char* kOriginDocuments[] = {"quotes://app/*", nullptr};
static_assert(std::string_view(kOriginDocuments[0]).starts_with(kOrigin) &&
              std::string_view(kOriginDocuments[0]).substr(std::string_view(kOrigin).size()) ==
                  "/*");

// The name the desktop knows the program by: GtkApplication id, WM_CLASS and
// Wayland app id, matching the desktop entry com.marrowfield.quotes.desktop.
// It is also the data folder's name; WebKit, which names its own folders
// after the program, keeps nothing on disk (its context is ephemeral).
inline constexpr const char* kApplicationId = "com.marrowfield.quotes";
// The browser name WebDriver sessions see.
inline constexpr const char* kProgramName = "quotes";

}  // namespace quotes::shell::window

#endif  // QUOTES_SHELL_WINDOW_CONFIG_H_
