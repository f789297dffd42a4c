// Marrowfield Quotes: start-up and the main loop.
//
// Order: the display, then the program's data (folder and database), then the
// window. Any failure before the window is shown prints one fatal line with
// the underlying error to stderr and exits with status 101, leaving no
// window. Closing the window exits with status 0.
#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app_config.h"
#include "core/commands.h"
#include "core/db_state.h"
#include "core/list_read_ahead.h"
#include "automatic_backup.h"
#include "damaged_start.h"
#include "large_buffers.h"
#include "main_window.h"
#include "startup.h"
#include "window_config.h"

namespace {

constexpr int kStartFailed = 101;

int Fatal(const char* what) {
  std::fprintf(stderr, "Marrowfield Quotes could not start: %s\n", what);
  return kStartFailed;
}

}  // namespace

int main() {
  quotes::shell::KeepLargeBuffersMapped();
  // Before any web context exists: WebKit and the desktop name things after it.
  g_set_prgname(quotes::shell::window::kProgramName);
  g_set_application_name(std::string(quotes::config::kProductName).c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    return Fatal(
        "cannot open the display (no DISPLAY or WAYLAND_DISPLAY? "
        "on a machine without one, run it under xvfb-run -a)");
  }

  std::unique_ptr<quotes::DbState> state;
  std::filesystem::path db_file;
  try {
    state = quotes::shell::OpenProgramData(&db_file);
  } catch (const std::exception& e) {
    // A damaged file may be replaced by its newest good backup, if the user
    // wants it; nothing else changes what a failed start does.
    std::string problem;
    using quotes::shell::DamagedStart;
    switch (db_file.empty() ? DamagedStart::kNotDamaged
                            : quotes::shell::OfferRestoreOfDamaged(db_file, &problem)) {
      case DamagedStart::kNotDamaged:
      case DamagedStart::kNoGoodCopy:
      case DamagedStart::kQuit:
        return Fatal(e.what());
      case DamagedStart::kRestoreFailed:
        return Fatal((std::string(e.what()) + "; " + problem).c_str());
      case DamagedStart::kRestored:
        try {
          state = quotes::shell::OpenProgramData(&db_file);
        } catch (const std::exception& again) {
          return Fatal(again.what());
        }
        break;
    }
  }

  // Reads the list's first pages while WebKit starts its processes and
  // loads the page, which would otherwise leave the database idle.
  quotes::ListReadAhead list_ahead(*state, quotes::commands::kListFirstPage,
                                   quotes::commands::kListPage);

  std::unique_ptr<quotes::shell::MainWindow> window;
  try {
    window = std::make_unique<quotes::shell::MainWindow>(state.get(), &list_ahead);
  } catch (const std::exception& e) {
    return Fatal(e.what());
  }
  window->Show();
  // Declared after the window: destroyed first, so quitting skips a copy
  // that has not begun.
  quotes::shell::AutomaticBackup automatic_backup(db_file, quotes::shell::AutomaticBackupDelay());
  gtk_main();
  return 0;
}
