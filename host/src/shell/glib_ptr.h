// Class members that own one GLib reference. g_autoptr serves local
// variables only; a GPtr releases its object with the type's own release
// function when its owner goes, so every object kept has exactly one owner.
#ifndef QUOTES_SHELL_GLIB_PTR_H_
#define QUOTES_SHELL_GLIB_PTR_H_

#include <glib-object.h>

#include <memory>

namespace quotes::shell {

template <auto Release>
struct GRelease {
  template <typename T>
  void operator()(T* object) const {
    Release(object);
  }
};

// GPtr<GtkPageSetup> for objects; GPtr<WebKitUserScript, &webkit_user_script_unref>
// for boxed types with their own release.
template <typename T, auto Release = &g_object_unref>
using GPtr = std::unique_ptr<T, GRelease<Release>>;

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_GLIB_PTR_H_
