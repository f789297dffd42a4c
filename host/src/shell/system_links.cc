/*
 * Launches the URI's default handler through GIO and turns a failure into text, freeing the
 * GError.
 */
#include "system_links.h"

#include <gio/gio.h>

namespace quotes::shell {

std::optional<std::string> OpenWithSystem(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = error ? error->message : "the system could not open the link";
  if (error) g_error_free(error);
  return text;
}

}  // namespace quotes::shell
