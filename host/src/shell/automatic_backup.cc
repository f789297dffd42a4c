/*
 * Runs the automatic copy on a worker thread. The thread first waits out a delay that the
 * destructor can cut short, then copies at lowered priority, and reports a failure both on
 * standard error and, through the GTK main loop, in a warning dialog.
 */
#include "automatic_backup.h"

#include <gtk/gtk.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "core/backup_folder.h"

namespace quotes::shell {

std::chrono::milliseconds AutomaticBackupDelay() {
  constexpr std::chrono::milliseconds kDefault{3000};
  const char* text = std::getenv("QUOTES_BACKUP_DELAY_MS");
  if (text == nullptr || *text == '\0') return kDefault;
  char* end = nullptr;
  const long long ms = std::strtoll(text, &end, 10);
  // Text with trailing characters, or a negative count, falls back to the default; for example,
  // "1500ms" gives 3000 ms and "0" gives no wait.
  if (*end != '\0' || ms < 0) return kDefault;
  return std::chrono::milliseconds(ms);
}

AutomaticBackup::AutomaticBackup(std::filesystem::path db_file, std::chrono::milliseconds delay)
    : thread_(&AutomaticBackup::Run, this, std::move(db_file), delay) {}

AutomaticBackup::~AutomaticBackup() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Setting quitting_ under mu_ before notifying means the wait in Run sees it either before it
    // sleeps or when it is woken, so the join below does not sit out the delay.
    quitting_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void AutomaticBackup::Run(std::filesystem::path db_file, std::chrono::milliseconds delay) {
  {
    std::unique_lock<std::mutex> lock(mu_);
    // With a predicate, wait_for returns true only when quitting_ was set, so a destroyed backup
    // skips the copy; a timeout returns false and the copy goes ahead.
    if (cv_.wait_for(lock, delay, [this] { return quitting_; })) return;
  }
  // This thread only: the window's threads keep their priority.
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  try {
    backup::TakeAutomaticCopyIfDue(db_file, std::time(nullptr));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Marrowfield Quotes: the automatic backup failed: %s\n", e.what());
    // Shown where the user looks, on the window's thread.
    g_idle_add(
        [](gpointer data) -> gboolean {
          // g_autofree takes over the g_strdup copy of the message and frees it when the callback
          // returns.
          g_autofree char* text = static_cast<char*>(data);
          GtkWidget* dialog =
              gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                     GTK_BUTTONS_CLOSE, "%s", "Today's automatic backup failed");
          gtk_message_dialog_format_secondary_text(
              GTK_MESSAGE_DIALOG(dialog),
              "%s\n\nYour quotes are safe in the database; only the copy is missing. "
              "The program tries again at its next start, or use Backups, Back up now.",
              text);
          gtk_window_set_title(GTK_WINDOW(dialog), "Marrowfield Quotes: backup failed");
          g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
          gtk_widget_show(dialog);
          return G_SOURCE_REMOVE;
        },
        g_strdup(e.what()));
  }
}

}  // namespace quotes::shell
