#include "navigation_policy.h"

#include <string>

#include "core/system_opener.h"
#include "core/url_policy.h"
#include "window_config.h"

namespace quotes::shell {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

gboolean OnDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer /*user_data*/) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's default
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const Destination where = Classify(uri ? uri : "");
  if (where == Destination::kPrivateOrigin &&
      type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // A new window is never opened: the program has exactly one.
  webkit_policy_decision_ignore(decision);
  // Only what the user asked for leaves the program: a frame or script
  // loading a web address on its own must not start the browser.
  if (where == Destination::kSystemHandler && webkit_navigation_action_is_user_gesture(action)) {
    if (std::optional<std::string> error = OpenWithSystem(uri)) {
      g_warning("could not open %s: %s", uri, error->c_str());
    }
  }
  return TRUE;
}

GtkWidget* OnCreate(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/,
                    gpointer /*user_data*/) {
  return nullptr;  // decide-policy has already dealt with it
}

}  // namespace

Destination Classify(std::string_view uri) {
  const size_t colon = uri.find(':');
  if (colon == std::string_view::npos) return Destination::kIgnore;
  if (IsAllowedUrl(uri)) return Destination::kSystemHandler;
  if (Lower(uri.substr(0, colon)) == window::kScheme) {
    // Only quotes://app itself, not quotes://other or quotes://app.evil.
    std::string rest = Lower(uri.substr(colon + 1));
    const std::string host = std::string("//") + window::kHost;
    if (rest.rfind(host, 0) == 0 && (rest.size() == host.size() || rest[host.size()] == '/' ||
                                     rest[host.size()] == '?' || rest[host.size()] == '#')) {
      return Destination::kPrivateOrigin;
    }
  }
  return Destination::kIgnore;
}

void InstallNavigationPolicy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
}

}  // namespace quotes::shell
