/*
 * Handles the two start-up cases in which the database file cannot be used as it is: damaged or
 * missing. Each looks for the newest backup that passes its check, asks the user in a modal
 * dialog, and restores only when asked. A CommandError from the restore becomes a problem text and
 * a RestoreFailed result.
 */
#include "damaged_start.h"

#include <gtk/gtk.h>

#include <ctime>

#include "core/backup_folder.h"
#include "core/backup_names.h"
#include "core/damaged_database.h"
#include "core/errors.h"
#include "core/platform_file.h"
#include "window_config.h"

namespace quotes::shell {
namespace {

// These are positive response ids, so they differ from GTK's own negative GTK_RESPONSE values,
// such as the cancel response and the one given when the dialog is closed.
enum { kRestoreResponse = 1, kStartNewResponse = 2 };

// "2026-12-16T09:30:12" as "2026-12-16 09:30".
std::string ShortTime(const std::string& t) {
  // A time shorter than sixteen characters is shown unchanged instead of being cut.
  return t.size() >= 16 ? t.substr(0, 10) + " " + t.substr(11, 5) : t;
}

bool AskToRestore(const std::filesystem::path& db_file, const std::string& damage,
                  const backup::GoodCopy& copy) {
  const std::string when = ShortTime(copy.entry.name.Time());
  // The count is cast to long long so that it matches the %lld format whatever integer type quotes
  // has.
  g_autofree char* quotes = g_strdup_printf("%lld", static_cast<long long>(copy.quotes));
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_NONE, "%s", "Your quotes file is damaged");
  gtk_window_set_title(GTK_WINDOW(dialog), window::kTitle);
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "%s could not be read (%s).\n\nThe newest good backup is from %s and holds %s quotes. "
      "Restore it? The damaged file is kept beside it.",
      platform::PathToUtf8(db_file).c_str(), damage.c_str(), when.c_str(), quotes);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Quit", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Restore the backup", kRestoreResponse);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kRestoreResponse);
  // gtk_dialog_run blocks in a nested main loop until a button is chosen or the dialog is closed.
  // Only the restore button counts as yes, so closing the dialog means quit.
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == kRestoreResponse;
}

}  // namespace

DamagedStart OfferRestoreOfDamaged(const std::filesystem::path& db_file, std::string* problem) {
  const std::optional<std::string> damage = backup::DamageOf(db_file);
  if (!damage) return DamagedStart::kNotDamaged;
  std::optional<backup::GoodCopy> copy = backup::NewestGoodCopy(backup::FolderFor(db_file));
  if (!copy) return DamagedStart::kNoGoodCopy;
  if (!AskToRestore(db_file, *damage, *copy)) return DamagedStart::kQuit;
  try {
    backup::ReplaceDamaged(db_file, copy->entry.path, std::time(nullptr));
  } catch (const CommandError& e) {
    *problem = std::string("restoring the backup failed: ") + e.what();
    return DamagedStart::kRestoreFailed;
  }
  return DamagedStart::kRestored;
}

MissingStart OfferEarlierData(const std::filesystem::path& db_file, std::string* problem) {
  const std::optional<backup::EarlierData> found = backup::EarlierDataOf(db_file);
  if (!found) return MissingStart::kFirstStart;
  std::string what;
  // back() names the last of the kept damaged files in the list that EarlierDataOf returned.
  if (!found->damaged.empty()) {
    what += "A damaged quotes file was kept as " +
            platform::PathToUtf8(found->damaged.back().filename()) + ". ";
  }
  const std::string folder = platform::PathToUtf8(backup::FolderFor(db_file));
  if (found->good_copy) {
    g_autofree char* quotes =
        g_strdup_printf("%lld", static_cast<long long>(found->good_copy->quotes));
    what += "The newest good backup in " + folder + " is from " +
            ShortTime(found->good_copy->entry.name.Time()) + " and holds " + quotes +
            " quotes. Restore it?";
  } else if (found->copies > 0) {
    what += "None of the backups in " + folder + " passes its check.";
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", "Your quotes file is missing");
  gtk_window_set_title(GTK_WINDOW(dialog), window::kTitle);
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "%s is not there, but earlier data is. %s\n\nStarting with a new, empty database "
      "deletes nothing of it.",
      platform::PathToUtf8(db_file).c_str(), what.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Quit", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Start with a _new database", kStartNewResponse);
  if (found->good_copy) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Restore the backup", kRestoreResponse);
  }
  // Enter picks restore when a good copy exists and quit otherwise, so a new empty database is
  // never the default.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), found->good_copy
                                                          ? static_cast<int>(kRestoreResponse)
                                                          : static_cast<int>(GTK_RESPONSE_CANCEL));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (response == kStartNewResponse) return MissingStart::kStartNew;
  // Any other response, the Quit button or the dialog being closed, means quit. Restore can only
  // be reached when a good copy exists, since only then was its button added.
  if (response != kRestoreResponse) return MissingStart::kQuit;
  try {
    backup::RestoreMissing(db_file, found->good_copy->entry.path);
  } catch (const CommandError& e) {
    *problem = std::string("restoring the backup failed: ") + e.what();
    return MissingStart::kRestoreFailed;
  }
  return MissingStart::kRestored;
}

}  // namespace quotes::shell
