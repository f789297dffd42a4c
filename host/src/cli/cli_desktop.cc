#include "cli_desktop.h"

#include <gio/gio.h>

namespace quotes::cli {

std::optional<std::string> CliDesktop::ChooseSavePath(const std::string&, const FileFilter&) {
  return save_as_;
}

std::optional<std::string> CliDesktop::OpenUrl(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = (error && error->message) ? error->message : "the link could not be opened";
  g_clear_error(&error);
  return text;
}

}  // namespace quotes::cli
