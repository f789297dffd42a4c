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

void SetZoom(WebKitWebView* view, double level) {
  if (std::fabs(level - webkit_web_view_get_zoom_level(view)) < kSame) return;
  webkit_web_view_set_zoom_level(view, level);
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
  const double level = webkit_web_view_get_zoom_level(view);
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
  webkit_web_view_set_zoom_level(view, LoadZoomLevel(1.0, kMinZoom, kMaxZoom));
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
}

}  // namespace quotes::shell
