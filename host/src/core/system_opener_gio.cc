// OpenWithSystem through GIO, loaded with dlopen when a link is first opened:
// GIO and its dozen libraries stay off the start-up path of the runner, and a
// machine without GIO still runs every other command.
#include "core/system_opener.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <mutex>

#include "core/url_policy.h"

namespace quotes {
namespace {

struct Gio {
  decltype(&g_app_info_launch_default_for_uri) launch = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  std::string load_error;  // set when the functions are missing
};

// Loads GIO once; never unloaded (GLib's types cannot be registered twice).
const Gio& LoadGio() {
  static Gio gio;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = dlerror();
      gio.load_error = std::string("cannot load the system's link handler: ") +
                       (why ? why : "libgio-2.0.so.0 not found");
      return;
    }
    gio.launch =
        reinterpret_cast<decltype(gio.launch)>(dlsym(lib, "g_app_info_launch_default_for_uri"));
    gio.error_free = reinterpret_cast<decltype(gio.error_free)>(dlsym(lib, "g_error_free"));
    if (gio.launch == nullptr || gio.error_free == nullptr) {
      gio.launch = nullptr;
      gio.load_error =
          "cannot load the system's link handler: libgio-2.0.so.0 lacks "
          "g_app_info_launch_default_for_uri";
    }
  });
  return gio;
}

}  // namespace

std::optional<std::string> OpenWithSystem(const std::string& url) {
  const Gio& gio = LoadGio();
  if (gio.launch == nullptr) return gio.load_error;
  GError* error = nullptr;
  if (gio.launch(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string text =
      (error && error->message && *error->message) ? error->message : kLinkNotOpenedText;
  if (error) gio.error_free(error);
  return text;
}

}  // namespace quotes
