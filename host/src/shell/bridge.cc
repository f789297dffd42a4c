#include "bridge.h"

#include <cassert>
#include <string>
#include <utility>

#include "core/command_table.h"
#include "window_config.h"

namespace quotes::shell {
namespace {

constexpr const char* kHandlerName = "marrowfieldInvoke";

// Captures the message handler at document start so the page cannot swap it,
// sends [name, argsJson] and maps the reply back: JSON text to a value, an
// error (which WebKit delivers as an Error object) to its bare text.
constexpr const char* kBridgeScript = R"JS(
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.marrowfieldInvoke;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const invoke = (name, args) => {
    let argsText;
    try {
      argsText = args === undefined ? '{}' : stringify(args);
    } catch (e) {
      return Promise.reject('invoke: arguments cannot be sent: ' + String(e && e.message || e));
    }
    if (typeof argsText !== 'string') {
      return Promise.reject('invoke: arguments cannot be sent as JSON');
    }
    return post([String(name), argsText]).then(
      (text) => parse(text),
      (e) => { throw (e && typeof e.message === 'string') ? e.message : String(e); });
  };
  Object.defineProperty(window, '__MARROWFIELD__', {
    value: Object.freeze({ invoke }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

// Start-up trace only: when the page says a moment of its start has reached
// the DOM (the first screen of the list, if it draws that apart, and the whole
// list), wait two animation frames (by then it has been painted) and report it.
constexpr const char* kTraceHandlerName = "marrowfieldTrace";
constexpr const char* kTraceScript = R"JS(
[['quotes-list-first-screen', 'list first screen'], ['quotes-list-shown', 'list drawn']].forEach(([event, said]) => {
  document.addEventListener(event, () => {
    requestAnimationFrame(() => requestAnimationFrame(() => {
      window.webkit.messageHandlers.marrowfieldTrace.postMessage(said);
    }));
  }, { once: true });
});
)JS";

void OnTrace(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* result,
             gpointer /*user_data*/) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* said = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  g_printerr("quotes: %s\n", said != nullptr ? said : "trace");
  g_free(said);
}

struct Bridge {
  WebKitWebView* view;
  CommandTable* table;
};

// Sends a successful result. The text goes to WebKit as UTF-8 bytes it
// takes over: given a C string, WebKit would convert it to UTF-16 one
// character at a time into a buffer twice its size, and that doubled text is
// what the page's process would receive and parse. Still a string: WebKitGTK
// 2.50 hands an ArrayBuffer reply to the page as an empty object, and list
// pages fetched from the private origin took two to four times as long.
void ReturnResult(JSCContext* context, WebKitScriptMessageReply* reply, std::string text) {
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

bool OnPrivateOrigin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  const std::string prefix = std::string(window::kOrigin) + "/";
  return uri != nullptr && std::string(uri).rfind(prefix, 0) == 0;
}

// Copies a JS string's full UTF-8 text, NUL characters included (a C string
// would end at the first one and hand on a shortened name or argument).
std::string Utf8Of(JSCValue* string) {
  GBytes* bytes = jsc_value_to_string_as_bytes(string);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data ? data : "", size);
  g_bytes_unref(bytes);
  return out;
}

// Reads the [name, argsJson] pair. Returns false when the message is not one.
bool ReadCall(JSCValue* value, std::string* name, std::string* args) {
  if (!jsc_value_is_array(value)) return false;
  JSCValue* first = jsc_value_object_get_property_at_index(value, 0);
  JSCValue* second = jsc_value_object_get_property_at_index(value, 1);
  bool ok = jsc_value_is_string(first) && jsc_value_is_string(second);
  if (ok) {
    *name = Utf8Of(first);
    *args = Utf8Of(second);
  }
  g_object_unref(first);
  g_object_unref(second);
  return ok;
}

gboolean OnCall(WebKitUserContentManager* /*manager*/, JSCValue* value,
                WebKitScriptMessageReply* reply, gpointer user_data) {
  auto* bridge = static_cast<Bridge*>(user_data);
  if (!OnPrivateOrigin(bridge->view)) {
    webkit_script_message_reply_return_error_message(reply, "invoke: not allowed from this page");
    return TRUE;
  }
  std::string name, args;
  if (!ReadCall(value, &name, &args)) {
    webkit_script_message_reply_return_error_message(reply, "invoke: malformed call");
    return TRUE;
  }
  // Keep the reply alive across Invoke: a command may run a nested main
  // loop (the save dialog), during which WebKit must not finish it for us.
  webkit_script_message_reply_ref(reply);
  Reply result = bridge->table->Invoke(name, args);
  if (result.ok) {
    ReturnResult(jsc_value_get_context(value), reply, std::move(result.text));
  } else {
    webkit_script_message_reply_return_error_message(reply, result.text.c_str());
  }
  webkit_script_message_reply_unref(reply);
  static const bool trace = g_getenv("QUOTES_TRACE_STARTUP") != nullptr;
  static bool first = true;
  if (trace && first) {
    first = false;
    g_printerr("quotes: first bridge reply\n");
  }
  return TRUE;
}

}  // namespace

void InstallBridge(WebKitUserContentManager* manager, WebKitWebView* view,
                   CommandTable* table) {
  assert(manager && view && table);
  auto* bridge = new Bridge{view, table};  // lives as long as the process
  WebKitUserScript* script = webkit_user_script_new(
      kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      window::kOriginDocuments, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(OnCall), bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         nullptr);
  if (g_getenv("QUOTES_TRACE_STARTUP") != nullptr) {
    WebKitUserScript* trace = webkit_user_script_new(
        kTraceScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        window::kOriginDocuments, nullptr);
    webkit_user_content_manager_add_script(manager, trace);
    webkit_user_script_unref(trace);
    const std::string trace_signal = std::string("script-message-received::") + kTraceHandlerName;
    g_signal_connect(manager, trace_signal.c_str(), G_CALLBACK(OnTrace), nullptr);
    webkit_user_content_manager_register_script_message_handler(manager, kTraceHandlerName);
  }
}

}  // namespace quotes::shell
