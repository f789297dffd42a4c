// The desktop services the commands use, done with GTK and GIO.
#ifndef QUOTES_SHELL_GTK_DESKTOP_H_
#define QUOTES_SHELL_GTK_DESKTOP_H_

#include <gtk/gtk.h>

#include "core/desktop.h"

namespace quotes::shell {

class GtkDesktop : public Desktop {
 public:
  // `window` keeps the save dialog above the program's window; it may be
  // null, and must otherwise outlive this object.
  explicit GtkDesktop(GtkWindow* window) : window_(window) {}

  // Runs GTK's save dialog (or the desktop portal's) in a nested main loop,
  // so the window keeps drawing and answering while it is open. Returns the
  // chosen local path, or nullopt on cancel or when no local path was chosen.
  std::optional<std::string> ChooseSavePath(const std::string& proposed_name,
                                            const FileFilter& filter) override;

  // The same for an open dialog: an existing local file, or nullopt.
  std::optional<std::string> ChooseOpenPath(const std::string& title,
                                            const FileFilter& filter) override;

  // See OpenWithSystem().
  std::optional<std::string> OpenUrl(const std::string& url) override;

 private:
  GtkWindow* window_;
};

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_GTK_DESKTOP_H_
