// Marrowfield Quotes: start-up and the main loop.
//
// Order: the display, then the program's data (folder and database), then the
// window. Any failure before the window is shown prints one fatal line with
// the underlying error to stderr and exits with status 101, leaving no
// window. Closing the window exits with status 0.
#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "core/app_config.h"
#include "core/commands.h"
#include "core/db_state.h"
#include "core/list_read_ahead.h"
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
    return Fatal("cannot open the display (no DISPLAY or WAYLAND_DISPLAY? "
                 "on a machine without one, run it under xvfb-run -a)");
  }

  std::unique_ptr<quotes::DbState> state;
  try {
    state = quotes::shell::OpenProgramData();
  } catch (const std::exception& e) {
    return Fatal(e.what());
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
  gtk_main();
  return 0;
}
