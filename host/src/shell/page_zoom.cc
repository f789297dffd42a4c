#include "page_zoom.h"

#include <array>
#include <cmath>

#include "desktop_look.h"
#include "user_settings.h"

namespace quotes::shell {
namespace {

// A browser's zoom steps.
constexpr std::array<double, 13> kSteps = {0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                           1.25, 1.5,  1.75, 2.0, 2.5, 3.0};
static_assert(kSteps.front() == kMinZoom && kSteps.back() == kMaxZoom);

constexpr double kSame = 0.001;

// The user's level and the desktop's text scaling; the view shows their product.
struct Zoom {
  double level = 1.0;
  double text_scale = 1.0;
  GSettings* gnome = nullptr;  // owned; null without GNOME's schemas
};

constexpr const char* kZoomKey = "quotes-page-zoom";

Zoom* ZoomOf(WebKitWebView* view) {
  return static_cast<Zoom*>(g_object_get_data(G_OBJECT(view), kZoomKey));
}

void Show(WebKitWebView* view, const Zoom& zoom) {
  webkit_web_view_set_zoom_level(view, zoom.level * zoom.text_scale);
}

constexpr double kUsualDpi = 96.0 * 1024.0;  // GTK's unit: 1024ths of a dot per inch

// The desktop's text scaling. GNOME's settings daemon turns its
// text-scaling-factor into GTK's font resolution (gtk-xft-dpi), on X11 and
// Wayland alike; where nothing does (no daemon), the key itself is read.
// WebKit sizes the page's pixel-sized text without either.
double TextScale(GtkSettings* gtk, GSettings* gnome) {
  int dpi = 0;  // -1 when unset
  g_object_get(gtk, "gtk-xft-dpi", &dpi, nullptr);
  double scale = 1.0;
  if (dpi > 0 && std::fabs(dpi - kUsualDpi) > 1.0) {
    scale = dpi / kUsualDpi;
  } else if (gnome != nullptr) {
    scale = g_settings_get_double(gnome, "text-scaling-factor");
  }
  return scale < 0.5 ? 0.5 : scale > 3.0 ? 3.0 : scale;
}

void Rescale(WebKitWebView* view) {
  Zoom* zoom = ZoomOf(view);
  zoom->text_scale = TextScale(gtk_widget_get_settings(GTK_WIDGET(view)), zoom->gnome);
  Show(view, *zoom);
}

void OnDpiChanged(GObject* /*gtk*/, GParamSpec* /*pspec*/, gpointer view) {
  Rescale(WEBKIT_WEB_VIEW(view));
}

void OnGnomeChanged(GSettings* /*gnome*/, const char* /*key*/, gpointer view) {
  Rescale(WEBKIT_WEB_VIEW(view));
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
  const GdkModifierType mods =
      static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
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
  auto* zoom = new Zoom{LoadZoomLevel(1.0, kMinZoom, kMaxZoom), 1.0,
                        SettingsIfInstalled("org.gnome.desktop.interface", "text-scaling-factor")};
  // The view owns it.
  g_object_set_data_full(G_OBJECT(view), kZoomKey, zoom, [](gpointer data) {
    auto* zoom = static_cast<Zoom*>(data);
    g_clear_object(&zoom->gnome);
    delete zoom;
  });
  // GSettings reports a change only of a key read after its handler was
  // connected: connect first, Rescale() reads.
  if (zoom->gnome != nullptr) {
    g_signal_connect_object(zoom->gnome, "changed::text-scaling-factor", G_CALLBACK(OnGnomeChanged),
                            view, static_cast<GConnectFlags>(0));
  }
  g_signal_connect_object(gtk_widget_get_settings(GTK_WIDGET(view)), "notify::gtk-xft-dpi",
                          G_CALLBACK(OnDpiChanged), view, static_cast<GConnectFlags>(0));
  Rescale(view);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
}

}  // namespace quotes::shell
