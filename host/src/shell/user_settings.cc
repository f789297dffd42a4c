#include "user_settings.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "core/app_config.h"

namespace quotes::shell {
namespace {

constexpr const char* kGroup = "View";
constexpr const char* kZoomKey = "zoom";
constexpr const char* kFoldersGroup = "SaveFolders";

std::string SettingsDir() {
  const std::string id(config::kIdentifier);
  g_autofree char* dir = g_build_filename(g_get_user_config_dir(), id.c_str(), nullptr);
  return dir;
}

// The file as it stands; an empty key file when it is missing or unreadable.
GKeyFile* ReadFile() {
  GKeyFile* file = g_key_file_new();
  g_key_file_load_from_file(file, UserSettingsPath().c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  return file;
}

// Writes `file` over the settings file; `what` names the setting in the
// one line on stderr when that fails.
bool WriteFile(GKeyFile* file, const char* what) {
  g_autoptr(GError) error = nullptr;
  // g_key_file_save_to_file goes through g_file_set_contents: a temporary
  // file in the same folder, synced and renamed over the old one.
  if (g_mkdir_with_parents(SettingsDir().c_str(), 0700) != 0 ||
      !g_key_file_save_to_file(file, UserSettingsPath().c_str(), &error)) {
    std::fprintf(stderr, "Marrowfield Quotes: could not keep %s in %s: %s\n", what,
                 UserSettingsPath().c_str(), error != nullptr ? error->message : g_strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

std::string UserSettingsPath() {
  g_autofree char* path = g_build_filename(SettingsDir().c_str(), "settings.ini", nullptr);
  return path;
}

double LoadZoomLevel(double fallback, double min, double max) {
  g_autoptr(GKeyFile) file = ReadFile();
  g_autoptr(GError) error = nullptr;
  const double level = g_key_file_get_double(file, kGroup, kZoomKey, &error);
  if (error != nullptr || !std::isfinite(level) || level < min || level > max) return fallback;
  return level;
}

bool SaveZoomLevel(double level) {
  assert(std::isfinite(level));
  g_autoptr(GKeyFile) file = ReadFile();
  // A zoom step is short ("1.25", not "1.2500000000000000").
  char text[G_ASCII_DTOSTR_BUF_SIZE];
  g_key_file_set_value(file, kGroup, kZoomKey, g_ascii_formatd(text, sizeof text, "%g", level));
  return WriteFile(file, "the zoom level");
}

std::string SaveDialogFolder(const std::string& kind) {
  assert(!kind.empty());
  g_autoptr(GKeyFile) file = ReadFile();
  g_autofree char* last = g_key_file_get_string(file, kFoldersGroup, kind.c_str(), nullptr);
  if (last != nullptr && g_path_is_absolute(last) && g_file_test(last, G_FILE_TEST_IS_DIR))
    return last;
  const char* docs = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (docs != nullptr && g_file_test(docs, G_FILE_TEST_IS_DIR)) return docs;
  return g_get_home_dir();
}

bool RememberSaveFolder(const std::string& kind, const std::string& chosen_path) {
  assert(!kind.empty());
  g_autofree char* folder = g_path_get_dirname(chosen_path.c_str());
  // The file keeps UTF-8 only; a folder named otherwise is not remembered.
  if (!g_utf8_validate(folder, -1, nullptr)) return false;
  g_autoptr(GKeyFile) file = ReadFile();
  g_autofree char* last = g_key_file_get_string(file, kFoldersGroup, kind.c_str(), nullptr);
  if (last != nullptr && std::string(last) == folder) return true;
  g_key_file_set_string(file, kFoldersGroup, kind.c_str(), folder);
  return WriteFile(file, "the last save folder");
}

}  // namespace quotes::shell
