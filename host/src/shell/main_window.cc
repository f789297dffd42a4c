#include "main_window.h"

#include "automation.h"
#include "close_flush.h"
#include "content_filter.h"
#include "navigation_policy.h"
#include "page_zoom.h"
#include "scheme_handler.h"
#include "script_dialogs.h"
#include "window_config.h"
#include "window_icons.h"
#include "core/app_data_dir.h"

namespace quotes::shell {
namespace {

GtkWindow* NewWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), window::kTitle);
  gtk_window_set_role(GTK_WINDOW(window), window::kLabel);
  gtk_window_set_default_size(GTK_WINDOW(window), window::kWidth, window::kHeight);
  SetWindowIcons(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return GTK_WINDOW(window);
}

WebKitWebContext* NewContext() {
  // Ephemeral: WebKit keeps no cookies, caches or storage on disk, so
  // nothing of its own lands next to the database.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  // One local page: no need for WebKit's memory-hungry browsing caches.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  RegisterPageScheme(context);
  return context;
}

WebKitSettings* NewSettings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Composited (GPU) drawing costs about 100 MB more across WebKit's
  // processes and buys nothing for a static form-and-list page.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

// The page asks for the system interface font by its names elsewhere
// (-apple-system, BlinkMacSystemFont, "Segoe UI") before sans-serif. Here
// each of them is looked up in fontconfig in vain before the first paint,
// about 30 ms apiece at start, and falls back to sans-serif anyway; naming
// that at once draws the same text without the lookups.
void UseDesktopFont(WebKitUserContentManager* manager) {
  // Two type selectors outrank the page's own `body` rule.
  g_autoptr(WebKitUserStyleSheet) sheet = webkit_user_style_sheet_new(
      "html body { font-family: sans-serif; }", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_STYLE_LEVEL_AUTHOR, window::kOriginDocuments, nullptr);
  webkit_user_content_manager_add_style_sheet(manager, sheet);
}

void OnViewClose(WebKitWebView* /*view*/, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

MainWindow::MainWindow(DbState* state, ListReadAhead* list_ahead)
    : window_(NewWindow()), desktop_(window_), table_(state, &desktop_, list_ahead) {
  // Compiles while the rest is built.
  LocalOnlyFilter filter;
  filter.Start();
  // The view keeps its own references to these, for the life of the process.
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  g_autoptr(WebKitWebContext) context = NewContext();
  g_autoptr(WebKitSettings) settings = NewSettings();
  const bool automated = UnderAutomation();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                       settings, "user-content-manager", content,
                                       "is-controlled-by-automation", automated, nullptr));

  bridge_ = std::make_unique<Bridge>(content, view_, &table_);
  UseDesktopFont(content);
  InstallNavigationPolicy(view_);
  printing_ = std::make_unique<Printing>(content, view_, window_);
  test_printing_ = TestPrinting::InstallIfAsked(view_, content);
  InstallScriptDialogs(view_);
  look_ = std::make_unique<DesktopLook>(view_, content);
  InstallPageZoom(view_);
  if (automated) EnableAutomation(context, view_);
  // Waiting runs the main loop: automation must already be set up by then,
  // or a WebDriver session asked for meanwhile finds no view and is lost.
  filter.Install(content);
  g_signal_connect(view_, "close", G_CALLBACK(OnViewClose), window_);
  InstallCloseFlush(window_, view_);
  // The folder the start-up opened the database in.
  if (std::optional<std::filesystem::path> dir = AppDataDir()) table_.UseDataFolder(*dir);

  // The minimum applies to the inside of the window, i.e. the page.
  gtk_widget_set_size_request(GTK_WIDGET(view_), window::kMinWidth, window::kMinHeight);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

void MainWindow::Show() {
  webkit_web_view_load_uri(view_, window::kStartUri);
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

}  // namespace quotes::shell
