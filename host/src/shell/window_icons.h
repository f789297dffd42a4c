// The program's icon on its window.
#ifndef QUOTES_SHELL_WINDOW_ICONS_H_
#define QUOTES_SHELL_WINDOW_ICONS_H_

#include <gtk/gtk.h>

namespace quotes::shell {

// Gives `window` (and later dialogs) the icon in every built-in size. An icon
// that fails to decode is skipped; the window then shows fewer sizes.
void SetWindowIcons(GtkWindow* window);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_WINDOW_ICONS_H_
