/*
 * Decodes each embedded icon file into a pixbuf. The pixbufs are set on the window and as the
 * default for later windows.
 */
#include "window_icons.h"

#include "embedded_file.h"

namespace quotes::shell {

void SetWindowIcons(GtkWindow* window) {
  g_autolist(GdkPixbuf) icons = nullptr;
  for (size_t i = 0; i < kIconFiles_count; ++i) {
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
    const EmbeddedFile& file = kIconFiles[i];
    if (gdk_pixbuf_loader_write(loader, file.data, file.size, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
        // The loader is freed at the end of each iteration, so the list takes its own reference.
        icons = g_list_append(icons, g_object_ref(pixbuf));
      }
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
  }
  // When no icon decoded, nothing is set.
  if (icons == nullptr) return;
  gtk_window_set_icon_list(window, icons);
  gtk_window_set_default_icon_list(icons);
}

}  // namespace quotes::shell
