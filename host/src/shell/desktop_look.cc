/*
 * Makes the web view follow the desktop's dark and high-contrast preferences, taken from GNOME's
 * GSettings keys, the GTK settings and theme, and the desktop portal over D-Bus. Every change
 * handler ends in Apply(), which recomputes both answers, writes GTK's dark-theme property and
 * replaces a user script that marks each page. The portal is reached asynchronously: the
 * constructor asks for the session bus, OnBus subscribes to changes and reads both keys, and all
 * answers pass through TakePortalValue. All pending calls share cancel_, which the destructor
 * cancels so that late callbacks leave the object alone.
 */
#include "desktop_look.h"

#include <cassert>
#include <cstring>
#include <string>

#include "shell_scripts.h"
#include "window_config.h"

namespace quotes::shell {
namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kA11ySchema = "org.gnome.desktop.a11y.interface";
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";

// A null text never matches. The comparison is ASCII case-insensitive over the prefix's length, so
// "highcontrast" and "HighContrastInverse" both match the prefix "HighContrast".
bool StartsWithNoCase(const char* text, const char* prefix) {
  return text != nullptr && g_ascii_strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// GTK_THEME overrides the theme without changing gtk-theme-name.
bool ThemeIs(GtkSettings* gtk, const char* prefix) {
  // A match in GTK_THEME wins at once, whatever gtk-theme-name says.
  if (StartsWithNoCase(g_getenv("GTK_THEME"), prefix)) return true;
  g_autofree char* name = nullptr;
  g_object_get(gtk, "gtk-theme-name", &name, nullptr);
  return StartsWithNoCase(name, prefix);
}

// Asking GLib for the session bus without one would have it start a bus
// daemon of its own (X11 autolaunch), which outlives the program.
bool SessionBusRunning() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  // A set address counts as running unless it is empty or "disabled:". It is not probed further.
  if (address != nullptr) return *address != '\0' && g_strcmp0(address, "disabled:") != 0;
  // With no address, the bus counts as running when the runtime directory holds a "bus" socket.
  g_autofree char* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  return g_file_test(socket, G_FILE_TEST_EXISTS);
}

}  // namespace

// The caller owns the returned object. A schema that is installed but lacks `key` also gives null.
GSettings* SettingsIfInstalled(const char* schema_id, const char* key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();  // not owned
  if (source == nullptr) return nullptr;
  g_autoptr(GSettingsSchema) schema = g_settings_schema_source_lookup(source, schema_id, TRUE);
  if (schema == nullptr || !g_settings_schema_has_key(schema, key)) return nullptr;
  return g_settings_new_full(schema, nullptr, nullptr);
}

DesktopLook::DesktopLook(WebKitWebView* view, WebKitUserContentManager* content)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))),
      gtk_(gtk_widget_get_settings(GTK_WIDGET(view))),
      cancel_(g_cancellable_new()) {
  // This is read once, before Apply() writes the same property. If it were read later, the
  // program's own write would come back as a preference, and dark would then stay on.
  g_object_get(gtk_, "gtk-application-prefer-dark-theme", &gtk_prefers_dark_, nullptr);
  // GSettings reports a change only of a key read after its handler was
  // connected: connect first, Apply() reads.
  interface_ = SettingsIfInstalled(kInterfaceSchema, "color-scheme");
  if (interface_ != nullptr) {
    g_signal_connect(interface_, "changed::color-scheme", G_CALLBACK(OnSettingChanged), this);
  }
  a11y_ = SettingsIfInstalled(kA11ySchema, "high-contrast");
  if (a11y_ != nullptr) {
    g_signal_connect(a11y_, "changed::high-contrast", G_CALLBACK(OnSettingChanged), this);
  }
  // No reference is taken on gtk_, so the destructor only disconnects this handler by its id.
  theme_handler_ =
      g_signal_connect(gtk_, "notify::gtk-theme-name", G_CALLBACK(OnGtkThemeChanged), this);
  // The portal values are still 0 here, so the first look comes from GSettings and GTK alone.
  // Portal answers arriving later call Apply() again.
  Apply();
  // Without a bus, bus_ stays null and ReadPortal() is never called.
  if (SessionBusRunning()) g_bus_get(G_BUS_TYPE_SESSION, cancel_, OnBus, this);
}

DesktopLook::~DesktopLook() {
  // Pending portal calls still call back, with G_IO_ERROR_CANCELLED, and
  // then touch nothing of this object.
  g_cancellable_cancel(cancel_);
  g_object_unref(cancel_);
  // portal_signal_ is nonzero only after OnBus, which also set bus_.
  if (portal_signal_ != 0) g_dbus_connection_signal_unsubscribe(bus_, portal_signal_);
  g_clear_object(&bus_);
  g_signal_handler_disconnect(gtk_, theme_handler_);
  if (interface_ != nullptr) g_signal_handlers_disconnect_by_data(interface_, this);
  if (a11y_ != nullptr) g_signal_handlers_disconnect_by_data(a11y_, this);
  g_clear_object(&interface_);
  g_clear_object(&a11y_);
  if (contrast_script_ != nullptr) webkit_user_script_unref(contrast_script_);
  g_object_unref(content_);
  g_object_unref(view_);
}

void DesktopLook::OnSettingChanged(GSettings* /*settings*/, const char* /*key*/, gpointer self) {
  static_cast<DesktopLook*>(self)->Apply();
}

void DesktopLook::OnGtkThemeChanged(GObject* /*settings*/, GParamSpec* /*pspec*/, gpointer self) {
  static_cast<DesktopLook*>(self)->Apply();
}

void DesktopLook::OnBus(GObject* /*source*/, GAsyncResult* result, gpointer self) {
  g_autoptr(GError) error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  // When the destructor cancels, this returns before touching `self`, which is already gone.
  if (bus == nullptr) return;  // no session bus (or cancelled): no portal
  auto* look = static_cast<DesktopLook*>(self);
  // bus_ keeps the reference from g_bus_get_finish; the destructor releases it.
  look->bus_ = bus;
  // The arg0 filter passes only signals for the appearance namespace. OnPortalChanged still checks
  // the namespace itself.
  look->portal_signal_ = g_dbus_connection_signal_subscribe(
      bus, kPortalName, kPortalSettings, "SettingChanged", kPortalPath, kAppearance,
      G_DBUS_SIGNAL_FLAGS_NONE, OnPortalChanged, look, nullptr);
  look->ReadPortal("color-scheme");
  look->ReadPortal("contrast");
}

void DesktopLook::ReadPortal(const char* key) {
  // Read, not ReadOne: older portals have only Read. Each key has its own
  // answer handler, so the answer knows what it answers.
  const bool scheme = std::strcmp(key, "color-scheme") == 0;
  // NO_AUTO_START keeps a portal that is not running from being started just for this; an answer
  // taking longer than 2000 ms counts as none. Any key other than "color-scheme" is answered by
  // OnPortalContrast.
  g_dbus_connection_call(bus_, kPortalName, kPortalPath, kPortalSettings, "Read",
                         g_variant_new("(ss)", kAppearance, key), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, cancel_,
                         scheme ? OnPortalScheme : OnPortalContrast, this);
}

void DesktopLook::OnPortalScheme(GObject* source, GAsyncResult* result, gpointer self) {
  OnPortalRead(source, result, self, "color-scheme");
}

void DesktopLook::OnPortalContrast(GObject* source, GAsyncResult* result, gpointer self) {
  OnPortalRead(source, result, self, "contrast");
}

void DesktopLook::OnPortalRead(GObject* source, GAsyncResult* result, gpointer self,
                               const char* key) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // No portal, no such setting, or this object is going away.
  if (reply == nullptr) return;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(reply, "(v)", &value);
  static_cast<DesktopLook*>(self)->TakePortalValue(key, value);
}

void DesktopLook::OnPortalChanged(GDBusConnection* /*bus*/, const char* /*sender*/,
                                  const char* /*path*/, const char* /*interface*/,
                                  const char* /*signal*/, GVariant* params, gpointer self) {
  // Parameters of any other shape are ignored, so the borrowed strings taken below are always
  // present.
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
  const char* ns = nullptr;
  const char* key = nullptr;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(params, "(&s&sv)", &ns, &key, &value);
  if (std::strcmp(ns, kAppearance) != 0) return;
  static_cast<DesktopLook*>(self)->TakePortalValue(key, value);
}

void DesktopLook::TakePortalValue(const char* key, GVariant* value) {
  // Read wraps the value in one more variant than ReadOne and the signal.
  g_autoptr(GVariant) inner = g_variant_ref(value);
  // Peels off wrappers however deep they go, so a reply from Read and a signal's value both end as
  // the bare uint32.
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = unwrapped;
  }
  // A value that is not a uint32, or an unknown key, leaves the state unchanged and does not call
  // Apply().
  if (!g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) return;
  const guint32 number = g_variant_get_uint32(inner);
  if (std::strcmp(key, "color-scheme") == 0) {
    portal_scheme_ = number;
  } else if (std::strcmp(key, "contrast") == 0) {
    portal_contrast_ = number;
  } else {
    return;
  }
  Apply();
}

bool DesktopLook::WantsDark() const {
  // A portal value of 2 (light) does not override anything: it falls through to GNOME's key, so
  // "prefer-dark" there still gives dark.
  if (portal_scheme_ == 1 || gtk_prefers_dark_) return true;
  // A dark high-contrast theme: WebKit knows only "-dark" names.
  if (ThemeIs(gtk_, "HighContrastInverse")) return true;
  if (interface_ == nullptr) return false;
  g_autofree char* scheme = g_settings_get_string(interface_, "color-scheme");
  return g_strcmp0(scheme, "prefer-dark") == 0;
}

bool DesktopLook::WantsHighContrast() const {
  // The "HighContrast" prefix also matches "HighContrastInverse", so that theme counts as both
  // dark and high contrast.
  if (portal_contrast_ == 1 || ThemeIs(gtk_, "HighContrast")) return true;
  return a11y_ != nullptr && g_settings_get_boolean(a11y_, "high-contrast");
}

void DesktopLook::Apply() {
  const gboolean dark = WantsDark();
  gboolean now = FALSE;
  g_object_get(gtk_, "gtk-application-prefer-dark-theme", &now, nullptr);
  // The property is written only when its value differs.
  if (now != dark) g_object_set(gtk_, "gtk-application-prefer-dark-theme", dark, nullptr);

  const bool contrast = WantsHighContrast();
  // A null script means this is the first run, so the script is installed once even when contrast
  // is off. After that, an unchanged answer returns here, and the dark part above has already been
  // applied.
  if (contrast_script_ != nullptr && contrast == high_contrast_) return;
  high_contrast_ = contrast;
  // Appending "(true);" or "(false);" calls the expression that ends the shell script's text with
  // the flag.
  const std::string source = ShellScript("high-contrast.js") + (contrast ? "(true);" : "(false);");
  if (contrast_script_ != nullptr) {
    // The old script is removed first, so new pages run only the current version at their start.
    webkit_user_content_manager_remove_script(content_, contrast_script_);
    webkit_user_script_unref(contrast_script_);
  }
  contrast_script_ = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                            window::kOriginDocuments, nullptr);
  webkit_user_content_manager_add_script(content_, contrast_script_);
  // A page already shown learns it at once.
  if (webkit_web_view_get_uri(view_) != nullptr) {
    webkit_web_view_evaluate_javascript(view_, source.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
}

}  // namespace quotes::shell
