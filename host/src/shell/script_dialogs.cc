#include "script_dialogs.h"

#include <cstring>

#include "window_config.h"

namespace quotes::shell {
namespace {

// The prefix of WebKit's own title for these dialogs.
constexpr const char kWebKitTitlePrefix[] = "JavaScript - ";

// Replaces the text of every label under `widget` that holds WebKit's
// default title. Returns whether one was found.
bool Retitle(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) {
    const char* text = gtk_label_get_text(GTK_LABEL(widget));
    if (text && std::strncmp(text, kWebKitTitlePrefix, sizeof kWebKitTitlePrefix - 1) == 0) {
      gtk_label_set_text(GTK_LABEL(widget), window::kTitle);
      return true;
    }
    return false;
  }
  if (!GTK_IS_CONTAINER(widget)) return false;
  bool found = false;
  // forall, not foreach: the web view holds its dialog as an internal child.
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer found_flag) {
        if (Retitle(child)) *static_cast<bool*>(found_flag) = true;
      },
      &found);
  return found;
}

gboolean RetitleLater(gpointer view) {
  Retitle(GTK_WIDGET(view));
  return G_SOURCE_REMOVE;
}

// Runs before WebKit's own handler, which builds the dialog; the title is
// replaced once that has happened, ahead of the next frame (drawing runs at
// a lower priority than this source).
gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* /*dialog*/, gpointer /*user_data*/) {
  g_idle_add_full(G_PRIORITY_HIGH, RetitleLater, g_object_ref(view), g_object_unref);
  return FALSE;  // WebKit shows the dialog
}

}  // namespace

void InstallScriptDialogTitles(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
}

}  // namespace quotes::shell
