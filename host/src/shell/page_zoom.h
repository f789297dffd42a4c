// Zooming the page from the keyboard, as in a browser: Ctrl+Plus (also
// Ctrl+= and the keypad's plus), Ctrl+Minus and Ctrl+0. The level runs from
// 50 % to 300 % in a browser's steps and is kept between runs
// (user_settings.h). The desktop's text scaling multiplies it.
#ifndef QUOTES_SHELL_PAGE_ZOOM_H_
#define QUOTES_SHELL_PAGE_ZOOM_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quotes::shell {

inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 3.0;

// The next step up (`direction` > 0) or down from `level`; a level between
// two steps goes to the neighbouring one. Never leaves [kMinZoom, kMaxZoom].
double NextZoomLevel(double level, int direction);

// Sets the stored level (times the desktop's text scaling, followed while
// the program runs) on `view` and handles the zoom keys on it from then on.
// The view must be the one the keys reach (the window's focus).
void InstallPageZoom(WebKitWebView* view);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_PAGE_ZOOM_H_
