/*
 * Connects WebKit's automation sessions to the program's single view and reports the program's
 * name and version to the WebDriver client.
 */
#include "automation.h"

#include <cassert>
#include <cstdlib>

#include "core/version.h"
#include "window_config.h"

namespace quotes::shell {
namespace {

// Every request from a session for a new browsing context gets the same existing view instead of a
// new one.
WebKitWebView* OnCreateWebView(WebKitAutomationSession* /*session*/, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void OnAutomationStarted(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                         gpointer view) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, window::kProgramName);
  webkit_application_info_set_version(info, config::kVersionMajor, config::kVersionMinor,
                                      config::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(OnCreateWebView), view);
}

}  // namespace

bool UnderAutomation() {
  const char* server = std::getenv("WEBKIT_INSPECTOR_SERVER");
  return server != nullptr && *server != '\0';
}

void EnableAutomation(WebKitWebContext* context, WebKitWebView* view) {
  // The view handed to every session must have been created as controlled by automation; this
  // checks that in debug builds.
  assert(webkit_web_view_is_controlled_by_automation(view));
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(OnAutomationStarted), view);
}

}  // namespace quotes::shell
