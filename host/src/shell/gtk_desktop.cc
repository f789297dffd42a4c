#include "gtk_desktop.h"

#include "core/system_opener.h"
#include "user_settings.h"

namespace quotes::shell {

namespace {

// Adds `filter` to the dialog, which takes the floating reference.
void AddFilter(GtkFileChooser* chooser, const FileFilter& filter) {
  GtkFileFilter* file_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(file_filter, filter.name.c_str());
  for (const std::string& ext : filter.extensions) {
    gtk_file_filter_add_pattern(file_filter, ("*." + ext).c_str());
  }
  gtk_file_chooser_add_filter(chooser, file_filter);
}

// Runs the dialog in a nested main loop; the chosen local path, or nullopt.
std::optional<std::string> RunForPath(GtkFileChooserNative* dialog) {
  std::optional<std::string> path;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    g_autofree char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (chosen) path = chosen;
  }
  return path;
}

// Which save dialog this is, for its own starting folder: the filter's first
// extension ("csv" for exports, "db" for backups).
std::string SaveKind(const FileFilter& filter) {
  return filter.extensions.empty() ? std::string("file") : filter.extensions.front();
}

}  // namespace

std::optional<std::string> GtkDesktop::ChooseSavePath(const std::string& proposed_name,
                                                      const FileFilter& filter) {
  // A null title gives the toolkit's own default for saving.
  g_autoptr(GtkFileChooserNative) dialog =
      gtk_file_chooser_native_new(nullptr, window_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Each kind of file starts where the last one of its kind went.
  const std::string kind = SaveKind(filter);
  gtk_file_chooser_set_current_folder(chooser, SaveDialogFolder(kind).c_str());
  gtk_file_chooser_set_current_name(chooser, proposed_name.c_str());
  AddFilter(chooser, filter);
  std::optional<std::string> path = RunForPath(dialog);
  if (path) RememberSaveFolder(kind, *path);
  return path;
}

std::optional<std::string> GtkDesktop::ChooseOpenPath(const std::string& title,
                                                      const FileFilter& filter) {
  g_autoptr(GtkFileChooserNative) dialog = gtk_file_chooser_native_new(
      title.c_str(), window_, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  AddFilter(chooser, filter);
  return RunForPath(dialog);
}

std::optional<std::string> GtkDesktop::OpenUrl(const std::string& url) {
  return OpenWithSystem(url);
}

}  // namespace quotes::shell
