#include "printing.h"

#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "automation.h"
#include "pdf_compact.h"
#include "core/safe_file.h"
#include "window_config.h"

namespace quotes::shell {
namespace {

constexpr const char* kHandlerName = "marrowfieldPrint";

// The printed sheet's margin on every side.
constexpr double kMarginMm = 14.0;

constexpr const char* kPrintScript = R"JS(
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.marrowfieldPrint;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const call = (op, arg) => post([op, arg === undefined ? '' : String(arg)]).then(
    (text) => parse(text),
    (e) => { throw (e && typeof e.message === 'string') ? e.message : String(e); });
  Object.defineProperty(window, '__MARROWFIELD_PRINT__', {
    value: Object.freeze({
      pageSize: () => call('pageSize'),
      choosePrinter: (name) => call('choosePrinter', name),
      print: () => call('print'),
      savePdf: (name) => call('savePdf', name),
    }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

struct Printing {
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  // Chosen last in this run; null until the first choice.
  GtkPrintSettings* settings = nullptr;
  GtkPageSetup* page_setup = nullptr;
  // The accepted choice waiting for print(); cleared by it.
  bool chosen = false;
  // Where a PDF was last put; empty until the first one.
  std::string pdf_folder;
  // Tests only: print into this file without the dialog.
  std::string test_pdf;
  std::string test_paper;
};

// One print job on its way, answered when WebKit reports the end.
struct Job {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string temp_dir;     // empty when WebKit writes to the target itself
  std::string temp_pdf;
  std::string target;       // the PDF to write after compacting; empty for a printer
  std::string result_json;  // the reply on success
  std::string error;
};

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void ReplyValue(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json) {
  JSCValue* text = jsc_value_new_string(context, json.c_str());
  webkit_script_message_reply_return_value(reply, text);
  g_object_unref(text);
}

// The paper the program prints on: `base`'s paper and orientation (or the
// locale's default paper) with the sheet's own margins.
GtkPageSetup* SheetSetup(GtkPageSetup* base, const std::string& paper_name) {
  GtkPageSetup* setup = base ? gtk_page_setup_copy(base) : gtk_page_setup_new();
  if (!paper_name.empty()) {
    GtkPaperSize* paper = gtk_paper_size_new(paper_name.c_str());
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_paper_size_free(paper);
  }
  gtk_page_setup_set_top_margin(setup, kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, kMarginMm, GTK_UNIT_MM);
  return setup;
}

std::string SizeJson(GtkPageSetup* setup) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "{\"width\":%.3f,\"height\":%.3f}",
                gtk_page_setup_get_page_width(setup, GTK_UNIT_POINTS),
                gtk_page_setup_get_page_height(setup, GTK_UNIT_POINTS));
  return buf;
}

void Remember(Printing* p, GtkPrintSettings* settings, GtkPageSetup* setup) {
  if (p->settings) g_object_unref(p->settings);
  if (p->page_setup) g_object_unref(p->page_setup);
  p->settings = settings;
  p->page_setup = setup;
}

// The local file an output URI names, or empty.
std::string UriPath(const char* uri) {
  if (uri == nullptr) return {};
  char* path = g_filename_from_uri(uri, nullptr, nullptr);
  std::string out = path ? path : "";
  g_free(path);
  return out;
}

std::string FolderOf(const std::string& path) {
  char* dir = g_path_get_dirname(path.c_str());
  std::string out = dir;
  g_free(dir);
  return out;
}

// A proposed file name is a name, never a path.
std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name) out += (c == '/' || c == '\0') ? '-' : c;
  if (out.empty() || out == "." || out == ".." || out == ".pdf") return "quote.pdf";
  return out;
}

std::string StartFolder(const Printing* p) {
  if (!p->pdf_folder.empty()) return p->pdf_folder;
  const char* docs = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (docs && g_file_test(docs, G_FILE_TEST_IS_DIR)) return docs;
  return g_get_home_dir();
}

bool WritesPdfFile(GtkPrintSettings* settings) {
  const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
  const char* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
  return uri != nullptr && !UriPath(uri).empty() && (format == nullptr || g_str_equal(format, "pdf"));
}

gboolean FindDefault(GtkPrinter* printer, gpointer data) {
  if (!gtk_printer_is_default(printer)) return FALSE;
  *static_cast<std::string*>(data) = gtk_printer_get_name(printer);
  return TRUE;
}

// The printer a first print starts from: the system's default printer, or
// else "Print to File" rather than none at all.
std::string FirstPrinter() {
  std::string name;
  gtk_enumerate_printers(FindDefault, &name, nullptr, TRUE);
  return name.empty() ? "Print to File" : name;
}

// Runs the print dialog from the last choice. Returns false on cancel.
bool RunPrintDialog(Printing* p, const std::string& name) {
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, p->window);
  GtkPrintUnixDialog* pd = GTK_PRINT_UNIX_DIALOG(dialog);
  // What WebKit's own dialog offers, which WebKit carries out itself, but
  // scaling: the page lays its sheets out to fill the paper at 100 %.
  gtk_print_unix_dialog_set_manual_capabilities(
      pd, static_cast<GtkPrintCapabilities>(
              GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
              GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
              GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
              GTK_PRINT_CAPABILITY_GENERATE_PDF));
  gtk_print_unix_dialog_set_embed_page_setup(pd, TRUE);
  GtkPrintSettings* settings =
      p->settings ? gtk_print_settings_copy(p->settings) : gtk_print_settings_new();
  if (!p->settings) gtk_print_settings_set_printer(settings, FirstPrinter().c_str());
  // "Print to File" proposes this quote's name in the last PDF folder.
  char* path = g_build_filename(StartFolder(p).c_str(), SafeName(name).c_str(), nullptr);
  char* uri = g_filename_to_uri(path, nullptr, nullptr);
  g_free(path);
  if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  gtk_print_unix_dialog_set_settings(pd, settings);
  g_object_unref(settings);
  GtkPageSetup* setup = SheetSetup(p->page_setup, "");
  gtk_print_unix_dialog_set_page_setup(pd, setup);
  g_object_unref(setup);

  const bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (ok) {
    GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(pd);
    if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(pd)) {
      gtk_print_settings_set_printer(chosen, gtk_printer_get_name(printer));
    }
    Remember(p, chosen, SheetSetup(gtk_print_unix_dialog_get_page_setup(pd), ""));
    if (WritesPdfFile(chosen)) {
      p->pdf_folder = FolderOf(UriPath(gtk_print_settings_get(chosen, GTK_PRINT_SETTINGS_OUTPUT_URI)));
    }
  }
  gtk_widget_destroy(dialog);
  return ok;
}

// Settings that write a PDF file to `path`, keeping the other last choices.
GtkPrintSettings* FileSettings(const Printing* p, const std::string& path) {
  GtkPrintSettings* settings =
      p->settings ? gtk_print_settings_copy(p->settings) : gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  return settings;
}

void RemoveTemp(const Job& job) {
  if (!job.temp_pdf.empty()) g_remove(job.temp_pdf.c_str());
  if (!job.temp_dir.empty()) g_rmdir(job.temp_dir.c_str());
}

void OnJobFailed(WebKitPrintOperation* /*op*/, GError* error, gpointer data) {
  auto* job = static_cast<Job*>(data);
  if (job->error.empty()) job->error = error ? error->message : "printing failed";
}

void OnJobFinished(WebKitPrintOperation* op, gpointer data) {
  auto* job = static_cast<Job*>(data);
  if (job->error.empty() && !job->target.empty()) {
    std::string pdf;
    if (auto e = CompactPdf(job->temp_pdf, &pdf)) {
      job->error = *e;
    } else if (auto w = ReplaceFileContent(job->target, pdf)) {
      job->error = *w;
    }
  }
  RemoveTemp(*job);
  if (job->error.empty()) {
    ReplyValue(job->reply, job->context, job->result_json);
  } else {
    webkit_script_message_reply_return_error_message(job->reply, job->error.c_str());
  }
  webkit_script_message_reply_unref(job->reply);
  g_object_unref(job->context);
  delete job;
  g_object_unref(op);
}

// Prints the view with `settings` and `setup` (both taken over). A PDF file
// target is printed into a private folder first, then compacted and put in
// place. The reply is answered when the job ends.
void StartJob(Printing* p, GtkPrintSettings* settings, GtkPageSetup* setup,
              WebKitScriptMessageReply* reply, JSCContext* context, const std::string& result_json) {
  auto* job = new Job{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)),
                      {}, {}, {}, result_json, {}};
  if (WritesPdfFile(settings)) {
    job->target = UriPath(gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI));
    GError* error = nullptr;
    char* dir = g_dir_make_tmp("quotes-print-XXXXXX", &error);
    if (dir == nullptr) {
      job->error = error->message;
      g_error_free(error);
    } else {
      job->temp_dir = dir;
      g_free(dir);
      job->temp_pdf = job->temp_dir + "/quote.pdf";
      char* uri = g_filename_to_uri(job->temp_pdf.c_str(), nullptr, nullptr);
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
    }
  }
  // The sheets fill the paper at 100 %; any other scale would cut or shrink them.
  gtk_print_settings_set_scale(settings, 100.0);
  WebKitPrintOperation* op = webkit_print_operation_new(p->view);
  webkit_print_operation_set_print_settings(op, settings);
  webkit_print_operation_set_page_setup(op, setup);
  g_object_unref(settings);
  g_object_unref(setup);
  g_signal_connect(op, "failed", G_CALLBACK(OnJobFailed), job);
  g_signal_connect(op, "finished", G_CALLBACK(OnJobFinished), job);
  if (!job->error.empty()) {
    OnJobFinished(op, job);
    return;
  }
  webkit_print_operation_print(op);
}

// Save as PDF: the save dialog, then a job into the chosen file.
void SavePdf(Printing* p, const std::string& name, WebKitScriptMessageReply* reply,
             JSCContext* context) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      nullptr, p->window, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, StartFolder(p).c_str());
  gtk_file_chooser_set_current_name(chooser, SafeName(name).c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "PDF");
  gtk_file_filter_add_pattern(filter, "*.pdf");
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  std::string path;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (char* chosen = gtk_file_chooser_get_filename(chooser)) {
      path = chosen;
      g_free(chosen);
    }
  }
  g_object_unref(dialog);
  if (path.empty()) {
    ReplyValue(reply, context, "null");
    return;
  }
  p->pdf_folder = FolderOf(path);
  StartJob(p, FileSettings(p, path), SheetSetup(p->page_setup, p->test_paper), reply, context,
           JsonString(path));
}

// Reads the [op, argument] pair. Returns false when the message is not one.
bool ReadCall(JSCValue* value, std::string* op, std::string* arg) {
  if (!jsc_value_is_array(value)) return false;
  JSCValue* first = jsc_value_object_get_property_at_index(value, 0);
  JSCValue* second = jsc_value_object_get_property_at_index(value, 1);
  const bool ok = jsc_value_is_string(first) && jsc_value_is_string(second);
  if (ok) {
    char* a = jsc_value_to_string(first);
    char* b = jsc_value_to_string(second);
    *op = a;
    *arg = b;
    g_free(a);
    g_free(b);
  }
  g_object_unref(first);
  g_object_unref(second);
  return ok;
}

bool OnPrivateOrigin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  const std::string prefix = std::string(window::kOrigin) + "/";
  return uri != nullptr && std::string(uri).rfind(prefix, 0) == 0;
}

gboolean OnCall(WebKitUserContentManager* /*manager*/, JSCValue* value,
                WebKitScriptMessageReply* reply, gpointer data) {
  auto* p = static_cast<Printing*>(data);
  std::string op, arg;
  if (!OnPrivateOrigin(p->view) || !ReadCall(value, &op, &arg)) {
    webkit_script_message_reply_return_error_message(reply, "printing: malformed call");
    return TRUE;
  }
  JSCContext* context = jsc_value_get_context(value);
  // The dialogs run nested main loops; WebKit must not finish the reply meanwhile.
  webkit_script_message_reply_ref(reply);
  if (op == "pageSize") {
    GtkPageSetup* setup = SheetSetup(p->page_setup, p->test_paper);
    ReplyValue(reply, context, SizeJson(setup));
    g_object_unref(setup);
  } else if (op == "choosePrinter") {
    if (!p->test_pdf.empty()) {
      GtkPrintSettings* settings = gtk_print_settings_new();
      Remember(p, settings, SheetSetup(p->page_setup, p->test_paper));
      gtk_print_settings_set_printer(settings, "Print to File");
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      char* uri = g_filename_to_uri(p->test_pdf.c_str(), nullptr, nullptr);
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
      p->chosen = true;
    } else {
      p->chosen = RunPrintDialog(p, arg);
    }
    ReplyValue(reply, context, p->chosen ? SizeJson(p->page_setup) : "null");
  } else if (op == "print") {
    if (!p->chosen) {
      webkit_script_message_reply_return_error_message(reply, "no printer chosen");
    } else {
      p->chosen = false;
      StartJob(p, gtk_print_settings_copy(p->settings), gtk_page_setup_copy(p->page_setup), reply,
               context, "null");
    }
  } else if (op == "savePdf") {
    SavePdf(p, arg, reply, context);
  } else {
    webkit_script_message_reply_return_error_message(reply, "printing: unknown call");
  }
  webkit_script_message_reply_unref(reply);
  return TRUE;
}

}  // namespace

void InstallPrinting(WebKitUserContentManager* manager, WebKitWebView* view, GtkWindow* window) {
  assert(manager && view);
  auto* p = new Printing();  // lives as long as the process
  p->view = view;
  p->window = window;
  if (UnderAutomation()) {
    const char* pdf = std::getenv("QUOTES_PRINT_TO_PDF");
    if (pdf && g_path_is_absolute(pdf)) {
      p->test_pdf = pdf;
      if (const char* paper = std::getenv("QUOTES_PRINT_PAPER")) p->test_paper = paper;
    }
  }
  WebKitUserScript* script = webkit_user_script_new(
      kPrintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      window::kOriginDocuments, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(OnCall), p);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         nullptr);
}

}  // namespace quotes::shell
