#include "page_zoom.h"

#include <array>
#include <cmath>

#include "user_settings.h"

namespace quotes::shell {
namespace {

// A browser's zoom steps.
constexpr std::array<double, 13> kSteps = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                           1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
static_assert(kSteps.front() == kMinZoom && kSteps.back() == kMaxZoom);

constexpr double kSame = 0.001;

// The user's level and the desktop's text scaling; the view shows their product.
struct Zoom {
  double level = 1.0;
  double text_scale = 1.0;
};

constexpr const char* kZoomKey = "quotes-page-zoom";

Zoom* ZoomOf(WebKitWebView* view) {
  return static_cast<Zoom*>(g_object_get_data(G_OBJECT(view), kZoomKey));
}

void Show(WebKitWebView* view, const Zoom& zoom) {
  webkit_web_view_set_zoom_level(view, zoom.level * zoom.text_scale);
}

// The desktop's text scaling: GTK's font resolution against the usual 96 dpi
// (GNOME's text-scaling-factor reaches GTK as that resolution, on X11 and
// Wayland alike). WebKit sizes the page's pixel-sized text without it.
double TextScale(GtkSettings* gtk) {
  int dpi = 0;  // in 1024ths of a dot per inch; -1 when unset
  g_object_get(gtk, "gtk-xft-dpi", &dpi, nullptr);
  if (dpi <= 0) return 1.0;
  const double scale = dpi / (96.0 * 1024.0);
  return scale < 0.5 ? 0.5 : scale > 3.0 ? 3.0 : scale;
}

void OnTextScaleChanged(GObject* gtk, GParamSpec* /*spec*/, gpointer view) {
  Zoom* zoom = ZoomOf(WEBKIT_WEB_VIEW(view));
  zoom->text_scale = TextScale(GTK_SETTINGS(gtk));
  Show(WEBKIT_WEB_VIEW(view), *zoom);
}

void SetZoom(WebKitWebView* view, double level) {
  Zoom* zoom = ZoomOf(view);
  if (std::fabs(level - zoom->level) < kSame) return;
  zoom->level = level;
  Show(view, *zoom);
  SaveZoomLevel(level);
}

// Runs before WebKit's own key handling, so the page never sees the keys it
// would otherwise take for typing ("=" in a field).
gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer /*unused*/) {
  const GdkModifierType mods = static_cast<GdkModifierType>(
      event->state & gtk_accelerator_get_default_mod_mask());
  // Shift is allowed: on many layouts plus itself needs it.
  if ((mods & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return FALSE;
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  const double level = ZoomOf(view)->level;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      SetZoom(view, NextZoomLevel(level, +1));
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      SetZoom(view, NextZoomLevel(level, -1));
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:  // keypad 0 with Num Lock off
      if ((mods & GDK_SHIFT_MASK) != 0) return FALSE;
      SetZoom(view, 1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

double NextZoomLevel(double level, int direction) {
  if (direction > 0) {
    for (double step : kSteps) {
      if (step > level + kSame) return step;
    }
    return kMaxZoom;
  }
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
    if (*it < level - kSame) return *it;
  }
  return kMinZoom;
}

void InstallPageZoom(WebKitWebView* view) {
  GtkSettings* gtk = gtk_widget_get_settings(GTK_WIDGET(view));
  auto* zoom = new Zoom{LoadZoomLevel(1.0, kMinZoom, kMaxZoom), TextScale(gtk)};
  // The view owns it.
  g_object_set_data_full(G_OBJECT(view), kZoomKey, zoom,
                         [](gpointer data) { delete static_cast<Zoom*>(data); });
  Show(view, *zoom);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
  g_signal_connect_object(gtk, "notify::gtk-xft-dpi", G_CALLBACK(OnTextScaleChanged), view,
                          static_cast<GConnectFlags>(0));
}

}  // namespace quotes::shell
