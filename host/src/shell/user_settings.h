// The program's own small settings that are not quotes data (the page's
// zoom, the folders the save dialogs start in), kept in
// $XDG_CONFIG_HOME/com.marrowfield.quotes/settings.ini so they survive a restart without touching
// the database.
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

// The folder a save dialog for files of `kind` starts in: the folder a file
// of that kind was last saved to, while it is still a folder, else the
// user's Documents folder, else the home folder. `kind` is a short key such
// as the file's extension ("pdf", "csv", "db"), so each kind keeps its own.
std::string SaveDialogFolder(const std::string& kind);

// Remembers the folder holding `chosen_path` as the start of the next save
// dialog of `kind`, keeping the file's other keys, written as SaveZoomLevel
// writes. Returns false, after one line on stderr, when it cannot be kept.
bool RememberSaveFolder(const std::string& kind, const std::string& chosen_path);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_USER_SETTINGS_H_
