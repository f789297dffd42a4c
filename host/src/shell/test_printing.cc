/*
 * Sends printing straight to GTK's "Print to File" printer when the test variable is set. Both the
 * view's print signal and a call over the page channel end in PrintToFile. PrintToFile gives a
 * WebKitPrintOperation the target URI and starts it without a dialog. Each operation's reference
 * is released by OnFinished. The view is held only weakly, so the destructor can disconnect the
 * signal even after the view is gone.
 */
#include "test_printing.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "shell_scripts.h"

namespace quotes::shell {
namespace {

constexpr const char* kHandlerName = "marrowfieldTestPrint";

void OnFailed(WebKitPrintOperation* /*op*/, GError* error, gpointer /*data*/) {
  g_printerr("printing to PDF failed: %s\n", error ? error->message : "unknown error");
}

// Releases the reference PrintToFile was given.
void OnFinished(WebKitPrintOperation* op, gpointer /*data*/) {
  g_autoptr(WebKitPrintOperation) finished = op;
}

}  // namespace

std::unique_ptr<TestPrinting> TestPrinting::InstallIfAsked(WebKitWebView* view,
                                                           WebKitUserContentManager* manager) {
  const char* path = std::getenv("QUOTES_PRINT_TO_PDF");
  // An unset or empty variable leaves printing to WebKit.
  if (path == nullptr || *path == '\0') return nullptr;
  g_autoptr(GError) error = nullptr;
  // g_filename_to_uri refuses a relative path, so only an absolute path is accepted.
  g_autofree char* uri = g_filename_to_uri(path, nullptr, &error);
  if (uri == nullptr) {
    g_printerr("QUOTES_PRINT_TO_PDF ignored: %s\n", error->message);
    return nullptr;
  }
  return std::make_unique<TestPrinting>(view, manager, uri);
}

TestPrinting::TestPrinting(WebKitWebView* view, WebKitUserContentManager* manager, std::string uri)
    : uri_(std::move(uri)),
      channel_(manager, view, kHandlerName, ShellScript("test-printing.js").c_str(),
               {"print: not allowed from this page", "print: malformed call"},
               [this, view](PageCall /*call*/, ChannelReply reply) {
                 // webkit_print_operation_new returns a new reference, which is handed to
                 // PrintToFile. The page gets null at once, before the file is written.
                 PrintToFile(webkit_print_operation_new(view));
                 reply.Return("null");
               }) {
  g_weak_ref_init(&view_, view);
  print_signal_ = g_signal_connect(view, "print", G_CALLBACK(OnPrintSignal), this);
}

TestPrinting::~TestPrinting() {
  // The view may have gone first (closing the window destroys it).
  g_autoptr(WebKitWebView) view = WEBKIT_WEB_VIEW(g_weak_ref_get(&view_));
  if (view != nullptr) g_signal_handler_disconnect(view, print_signal_);
  g_weak_ref_clear(&view_);
}

// Prints with `op` (a reference the caller gives up) to the target file.
void TestPrinting::PrintToFile(WebKitPrintOperation* op) const {
  g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri_.c_str());
  webkit_print_operation_set_print_settings(op, settings);
  g_signal_connect(op, "failed", G_CALLBACK(OnFailed), nullptr);
  g_signal_connect(op, "finished", G_CALLBACK(OnFinished), nullptr);
  webkit_print_operation_print(op);
}

gboolean TestPrinting::OnPrintSignal(WebKitWebView* /*view*/, WebKitPrintOperation* op,
                                     gpointer self) {
  // The signal's operation belongs to WebKit, so a reference is taken here for PrintToFile to give
  // up when the operation finishes.
  static_cast<const TestPrinting*>(self)->PrintToFile(WEBKIT_PRINT_OPERATION(g_object_ref(op)));
  return TRUE;  // handled: no dialog
}

}  // namespace quotes::shell
