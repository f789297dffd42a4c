// The program's own small settings that are not quotes data (the page's
// zoom), kept in $XDG_CONFIG_HOME/com.marrowfield.quotes/settings.ini so
// they survive a restart without touching the database.
#ifndef QUOTES_SHELL_USER_SETTINGS_H_
#define QUOTES_SHELL_USER_SETTINGS_H_

#include <string>

namespace quotes::shell {

// The settings file's path (the folder need not exist).
std::string UserSettingsPath();

// The stored zoom level, or `fallback` when the file, the key or a finite
// value in [min, max] is missing. A damaged file is not an error: it only
// means the default look.
double LoadZoomLevel(double fallback, double min, double max);

// Stores the zoom level, keeping the file's other keys. Writes a temporary
// file and renames it over the old one, so a crash leaves the old or the new
// file, never half of one. Returns false, after one line on stderr, when the
// folder or file cannot be written; the program carries on unzoomed next time.
bool SaveZoomLevel(double level);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_USER_SETTINGS_H_
