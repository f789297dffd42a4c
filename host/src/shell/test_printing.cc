#include "test_printing.h"

#include <cstdlib>
#include <string>

#include "window_config.h"

namespace quotes::shell {
namespace {

constexpr const char* kHandlerName = "marrowfieldTestPrint";

constexpr const char* kPrintScript = R"JS(
(() => {
  const handler = window.webkit.messageHandlers.marrowfieldTestPrint;
  window.print = function print() { handler.postMessage(''); };
})();
)JS";

struct Target {
  WebKitWebView* view;
  std::string uri;  // file:// URI of the PDF
};

void OnFailed(WebKitPrintOperation* /*op*/, GError* error, gpointer /*data*/) {
  g_printerr("printing to PDF failed: %s\n", error ? error->message : "unknown error");
}

void OnFinished(WebKitPrintOperation* op, gpointer /*data*/) { g_object_unref(op); }

// Prints with `op` (a reference the caller gives up) to the target file.
void PrintToFile(WebKitPrintOperation* op, const Target& target) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, target.uri.c_str());
  webkit_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);
  g_signal_connect(op, "failed", G_CALLBACK(OnFailed), nullptr);
  g_signal_connect(op, "finished", G_CALLBACK(OnFinished), nullptr);
  webkit_print_operation_print(op);
}

gboolean OnPrintSignal(WebKitWebView* /*view*/, WebKitPrintOperation* op, gpointer data) {
  PrintToFile(WEBKIT_PRINT_OPERATION(g_object_ref(op)), *static_cast<Target*>(data));
  return TRUE;  // handled: no dialog
}

void OnPrintMessage(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* /*message*/,
                    gpointer data) {
  auto* target = static_cast<Target*>(data);
  PrintToFile(webkit_print_operation_new(target->view), *target);
}

}  // namespace

void InstallTestPrinting(WebKitWebView* view, WebKitUserContentManager* manager) {
  const char* path = std::getenv("QUOTES_PRINT_TO_PDF");
  if (path == nullptr || *path == '\0') return;
  GError* error = nullptr;
  char* uri = g_filename_to_uri(path, nullptr, &error);
  if (uri == nullptr) {
    g_printerr("QUOTES_PRINT_TO_PDF ignored: %s\n", error->message);
    g_error_free(error);
    return;
  }
  auto* target = new Target{view, uri};  // lives as long as the view
  g_free(uri);
  g_signal_connect(view, "print", G_CALLBACK(OnPrintSignal), target);

  WebKitUserScript* script = webkit_user_script_new(
      kPrintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      window::kOriginDocuments, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  const std::string signal = std::string("script-message-received::") + kHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(OnPrintMessage), target);
  webkit_user_content_manager_register_script_message_handler(manager, kHandlerName);
}

}  // namespace quotes::shell
