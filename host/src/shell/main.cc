// Marrowfield Quotes: start-up and the main loop.
//
// Order: the options (--help, --version: no display needed), the display, the
// one-window check, then the program's data (folder and database), then the
// window. Any failure before the window is shown prints one fatal line with
// the underlying error to stderr and exits with status 101, leaving no
// window. Closing the window exits with status 0; a start handed to the
// window already open exits with status 0 at once.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_config.h"
#include "core/app_data_dir.h"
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

static_assert(std::string_view(quotes::shell::window::kApplicationId) ==
              quotes::config::kIdentifier);

// --help and --version print and return 0; anything else is a usage error
// (2); nullopt when there is nothing but the program's name.
std::optional<int> HandleOptions(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  g_autofree char* name = g_path_get_basename(argc > 0 && argv[0] ? argv[0] : "marrowfield-quotes");
  const std::string_view arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    std::printf(
        "usage: %s [--help | --version]\n"
        "\n"
        "Opens the window of Marrowfield Quotes, with which a small business writes\n"
        "price quotes for its customers. Started again while its window is open, it\n"
        "brings that window to the front.\n"
        "\n"
        "Quotes live in quotes.db in $XDG_DATA_HOME/%.*s\n"
        "(by default ~/.local/share/%.*s).\n"
        "\n"
        "  -h, --help  print this text\n"
        "  --version   print the version\n"
        "\n"
        "Exit status: 0 when the window is closed, 101 when it could not start.\n",
        name, static_cast<int>(quotes::config::kIdentifier.size()),
        quotes::config::kIdentifier.data(), static_cast<int>(quotes::config::kIdentifier.size()),
        quotes::config::kIdentifier.data());
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    std::printf("%s %.*s\n", name, static_cast<int>(quotes::config::kVersion.size()),
                quotes::config::kVersion.data());
    return 0;
  }
  std::fprintf(stderr, "%s: unknown argument %s (it takes only --help or --version)\n", name,
               argv[1]);
  return 2;
}

// One window per user session, but only on the usual data folder: a start
// pointed at another one (another XDG_DATA_HOME or HOME) has other quotes and
// must not be handed to a window showing these.
bool OnUsualDataFolder() {
  const char* home = std::getenv("HOME");
  const std::optional<std::filesystem::path> dir = quotes::AppDataDir();
  if (home == nullptr || *home == '\0' || !dir) return false;
  std::error_code ec1, ec2;
  const std::filesystem::path usual =
      std::filesystem::path(home) / ".local" / "share" / std::string(quotes::config::kIdentifier);
  const std::filesystem::path a = std::filesystem::weakly_canonical(*dir, ec1);
  const std::filesystem::path b = std::filesystem::weakly_canonical(usual, ec2);
  return !ec1 && !ec2 && a == b;
}

GtkWindow* g_shown_window = nullptr;

void OnShownWindowDestroyed(GtkWidget* /*window*/, gpointer /*data*/) {
  g_shown_window = nullptr;
}

void OnActivate(GApplication* /*app*/, gpointer /*data*/) {
  // A later start arrives here; one still opening its data finds no window yet.
  if (g_shown_window != nullptr) gtk_window_present(g_shown_window);
}

// Registers the application on the session bus. Returns the registered
// application, or nullptr after handing this start to the copy already
// running (which presents its window) with *status set to the exit status.
// Without a session bus GLib registers a lone copy; a bus that refuses the
// registration leaves this copy running alone, with a warning.
GtkApplication* RegisterApplication(char* argv0, int* status) {
  using quotes::shell::window::kApplicationId;
  GtkApplication* app = gtk_application_new(
      kApplicationId, OnUsualDataFolder() ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE);
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    std::fprintf(stderr, "Marrowfield Quotes: %s; starting without the one-window check\n",
                 error->message);
    g_object_unref(app);
    app = gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE);
    // Without any bus connection it registers as a lone copy.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
    g_application_register(G_APPLICATION(app), nullptr, nullptr);
  }
  if (g_application_get_is_remote(G_APPLICATION(app))) {
    // Sends the activation (with the start-up notification id) and waits
    // until it has left.
    char* args[] = {argv0, nullptr};
    *status = g_application_run(G_APPLICATION(app), 1, args);
    g_object_unref(app);
    return nullptr;
  }
  g_signal_connect(app, "activate", G_CALLBACK(OnActivate), nullptr);
  return app;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> done = HandleOptions(argc, argv)) return *done;
  quotes::shell::KeepLargeBuffersMapped();
  // Before any web context or window exists: WM_CLASS (both halves) and the
  // Wayland app id come from these, and match the desktop entry.
  g_set_prgname(quotes::shell::window::kApplicationId);
  g_set_application_name(std::string(quotes::config::kProductName).c_str());
  // Before GtkApplication would: its own failure ends the process with no
  // word of the reason and status 1.
  if (!gtk_init_check(nullptr, nullptr)) {
    return Fatal(
        "cannot open the display (no DISPLAY or WAYLAND_DISPLAY? "
        "on a machine without one, run it under xvfb-run -a)");
  }
  // After GTK's own start, which sets it from the name capitalised.
  gdk_set_program_class(quotes::shell::window::kApplicationId);
  int handed_over = 0;
  g_autoptr(GtkApplication) app = RegisterApplication(argv[0], &handed_over);
  if (app == nullptr) return handed_over;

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
  // Before it is shown: the desktop reads the application id as it appears.
  gtk_application_add_window(app, window->window());
  window->Show();
  g_shown_window = window->window();
  g_signal_connect(g_shown_window, "destroy", G_CALLBACK(OnShownWindowDestroyed), nullptr);
  // Declared after the window: destroyed first, so quitting skips a copy
  // that has not begun.
  quotes::shell::AutomaticBackup automatic_backup(db_file, quotes::shell::AutomaticBackupDelay());
  gtk_main();
  return 0;
}
