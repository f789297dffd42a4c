// The page follows the desktop's look: light or dark, and high contrast.
//
// Dark: GNOME's color-scheme key (org.gnome.desktop.interface, when its
// schema is installed), the desktop portal's org.freedesktop.appearance
// color-scheme (when a session bus and a portal answer), or GTK's own
// gtk-application-prefer-dark-theme (settings.ini). Any of them asking for
// dark sets gtk-application-prefer-dark-theme, which WebKit reports to the
// page as prefers-color-scheme: dark; a dark GTK theme (GTK_THEME=…:dark,
// Adwaita-dark) WebKit reports by itself.
//
// High contrast: GNOME's a11y high-contrast key, the portal's contrast
// setting, or a GTK theme named HighContrast…: the page's root element gets
// the class `high-contrast`.
//
// Changes while the program runs are followed; every source is optional and
// none of them missing is an error.
#ifndef QUOTES_SHELL_DESKTOP_LOOK_H_
#define QUOTES_SHELL_DESKTOP_LOOK_H_

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quotes::shell {

// A new GSettings for the schema when the schema with that key is installed,
// else null (GSettings aborts the program on a schema it does not know).
GSettings* SettingsIfInstalled(const char* schema_id, const char* key);

class DesktopLook {
 public:
  // Applies the desktop's current look to `view` and its pages (a script in
  // `content` marks each page at its start) and keeps following it. Holds a
  // reference to both.
  DesktopLook(WebKitWebView* view, WebKitUserContentManager* content);
  ~DesktopLook();
  DesktopLook(const DesktopLook&) = delete;
  DesktopLook& operator=(const DesktopLook&) = delete;

 private:
  static void OnSettingChanged(GSettings* settings, const char* key, gpointer self);
  static void OnGtkThemeChanged(GObject* settings, GParamSpec* pspec, gpointer self);
  static void OnBus(GObject* source, GAsyncResult* result, gpointer self);
  static void OnPortalScheme(GObject* source, GAsyncResult* result, gpointer self);
  static void OnPortalContrast(GObject* source, GAsyncResult* result, gpointer self);
  static void OnPortalRead(GObject* source, GAsyncResult* result, gpointer self, const char* key);
  static void OnPortalChanged(GDBusConnection* bus, const char* sender, const char* path,
                              const char* interface, const char* signal, GVariant* params,
                              gpointer self);

  void ReadPortal(const char* key);
  void TakePortalValue(const char* key, GVariant* value);
  bool WantsDark() const;
  bool WantsHighContrast() const;
  // Brings the GTK setting and the page up to date with the sources.
  void Apply();

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  GtkSettings* gtk_;
  GSettings* interface_ = nullptr;  // null without GNOME's schemas
  GSettings* a11y_ = nullptr;
  GCancellable* cancel_;
  GDBusConnection* bus_ = nullptr;
  guint portal_signal_ = 0;
  gulong theme_handler_ = 0;
  // What settings.ini said before any of this: kept as a source of its own.
  gboolean gtk_prefers_dark_ = FALSE;
  // The portal's org.freedesktop.appearance values: color-scheme 1 dark,
  // 2 light, 0 no preference; contrast 1 higher.
  guint32 portal_scheme_ = 0;
  guint32 portal_contrast_ = 0;
  bool high_contrast_ = false;
  WebKitUserScript* contrast_script_ = nullptr;
};

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_DESKTOP_LOOK_H_
