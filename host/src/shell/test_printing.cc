#include "test_printing.h"

#include <cstdlib>
#include <string>

namespace quotes::shell {
namespace {

void OnFailed(WebKitPrintOperation* /*op*/, GError* error, gpointer /*data*/) {
  g_printerr("printing to PDF failed: %s\n", error ? error->message : "unknown error");
}

gboolean OnPrint(WebKitWebView* /*view*/, WebKitPrintOperation* op, gpointer data) {
  const auto* uri = static_cast<const std::string*>(data);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri->c_str());
  webkit_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);
  g_signal_connect(op, "failed", G_CALLBACK(OnFailed), nullptr);
  webkit_print_operation_print(op);
  return TRUE;  // handled: no dialog
}

}  // namespace

void InstallTestPrinting(WebKitWebView* view) {
  const char* path = std::getenv("QUOTES_PRINT_TO_PDF");
  if (path == nullptr || *path == '\0') return;
  GError* error = nullptr;
  char* uri = g_filename_to_uri(path, nullptr, &error);
  if (uri == nullptr) {
    g_printerr("QUOTES_PRINT_TO_PDF ignored: %s\n", error->message);
    g_error_free(error);
    return;
  }
  auto* kept = new std::string(uri);  // lives as long as the view
  g_free(uri);
  g_signal_connect(view, "print", G_CALLBACK(OnPrint), kept);
}

}  // namespace quotes::shell
