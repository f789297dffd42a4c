#include "printing.h"

#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "automation.h"
#include "pdf_compact.h"
#include "user_settings.h"
#include "core/safe_file.h"
#include "glib_ptr.h"
#include "shell_scripts.h"

namespace quotes::shell {

struct Printing::State {
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  // Chosen last in this run; null until the first choice.
  GPtr<GtkPrintSettings> settings;
  GPtr<GtkPageSetup> page_setup;
  // The accepted choice waiting for print(); cleared by it.
  bool chosen = false;
  // Tests only: print into this file without the dialog.
  std::string test_pdf;
  std::string test_paper;
};

namespace {

using State = Printing::State;

constexpr const char* kHandlerName = "marrowfieldPrint";

// The printed sheet's margin on every side.
constexpr double kMarginMm = 14.0;

// One print job on its way, answered when WebKit reports the end.
struct Job {
  ChannelReply reply;
  std::string temp_dir;  // empty when WebKit writes to the target itself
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

// The paper the program prints on: `base`'s paper and orientation (or the
// locale's default paper) with the sheet's own margins.
GPtr<GtkPageSetup> SheetSetup(GtkPageSetup* base, const std::string& paper_name) {
  GPtr<GtkPageSetup> setup(base ? gtk_page_setup_copy(base) : gtk_page_setup_new());
  if (!paper_name.empty()) {
    g_autoptr(GtkPaperSize) paper = gtk_paper_size_new(paper_name.c_str());
    gtk_page_setup_set_paper_size(setup.get(), paper);
  }
  gtk_page_setup_set_top_margin(setup.get(), kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup.get(), kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup.get(), kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup.get(), kMarginMm, GTK_UNIT_MM);
  return setup;
}

std::string SizeJson(GtkPageSetup* setup) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "{\"width\":%.3f,\"height\":%.3f}",
                gtk_page_setup_get_page_width(setup, GTK_UNIT_POINTS),
                gtk_page_setup_get_page_height(setup, GTK_UNIT_POINTS));
  return buf;
}

void Remember(State* p, GPtr<GtkPrintSettings> settings, GPtr<GtkPageSetup> setup) {
  p->settings = std::move(settings);
  p->page_setup = std::move(setup);
}

// The local file an output URI names, or empty.
std::string UriPath(const char* uri) {
  if (uri == nullptr) return {};
  g_autofree char* path = g_filename_from_uri(uri, nullptr, nullptr);
  return path ? path : "";
}

// A proposed file name is a name, never a path.
std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name) out += (c == '/' || c == '\0') ? '-' : c;
  if (out.empty() || out == "." || out == ".." || out == ".pdf") return "quote.pdf";
  return out;
}

// Where a PDF was last put, kept across runs in the settings file.
constexpr const char* kPdfKind = "pdf";

std::string StartFolder() {
  return SaveDialogFolder(kPdfKind);
}

// Points `settings` at the file `path`; a path that has no URI leaves it as it is.
void SetOutputFile(GtkPrintSettings* settings, const std::string& path) {
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
}

bool WritesPdfFile(GtkPrintSettings* settings) {
  const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
  const char* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
  return uri != nullptr && !UriPath(uri).empty() &&
         (format == nullptr || g_str_equal(format, "pdf"));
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
bool RunPrintDialog(State* p, const std::string& name) {
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, p->window);  // GTK's until destroyed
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
  {
    g_autoptr(GtkPrintSettings) settings =
        p->settings ? gtk_print_settings_copy(p->settings.get()) : gtk_print_settings_new();
    if (!p->settings) gtk_print_settings_set_printer(settings, FirstPrinter().c_str());
    // "Print to File" proposes this quote's name in the last PDF folder.
    g_autofree char* path =
        g_build_filename(StartFolder().c_str(), SafeName(name).c_str(), nullptr);
    SetOutputFile(settings, path);
    gtk_print_unix_dialog_set_settings(pd, settings);
    gtk_print_unix_dialog_set_page_setup(pd, SheetSetup(p->page_setup.get(), "").get());
  }

  const bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (ok) {
    GPtr<GtkPrintSettings> chosen(gtk_print_unix_dialog_get_settings(pd));
    if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(pd)) {
      gtk_print_settings_set_printer(chosen.get(), gtk_printer_get_name(printer));
    }
    if (WritesPdfFile(chosen.get())) {
      RememberSaveFolder(
          kPdfKind, UriPath(gtk_print_settings_get(chosen.get(), GTK_PRINT_SETTINGS_OUTPUT_URI)));
    }
    Remember(p, std::move(chosen), SheetSetup(gtk_print_unix_dialog_get_page_setup(pd), ""));
  }
  gtk_widget_destroy(dialog);
  return ok;
}

// Settings that write a PDF file to `path`, keeping the other last choices.
GPtr<GtkPrintSettings> FileSettings(const State* p, const std::string& path) {
  GPtr<GtkPrintSettings> settings(p->settings ? gtk_print_settings_copy(p->settings.get())
                                              : gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), "Print to File");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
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

// Ends the job: `op` and `data` (the Job) are released here.
void OnJobFinished(WebKitPrintOperation* op, gpointer data) {
  g_autoptr(WebKitPrintOperation) finished = op;
  std::unique_ptr<Job> job(static_cast<Job*>(data));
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
    job->reply.Return(job->result_json);
  } else {
    job->reply.Refuse(job->error);
  }
}

// Prints the view with `settings` and `setup`. A PDF file target is printed
// into a private folder first, then compacted and put in place. The reply is
// answered when the job ends.
void StartJob(State* p, GPtr<GtkPrintSettings> settings, GPtr<GtkPageSetup> setup,
              ChannelReply reply, const std::string& result_json) {
  auto* job = new Job{std::move(reply), {}, {}, {}, result_json, {}};  // OnJobFinished's
  if (WritesPdfFile(settings.get())) {
    job->target = UriPath(gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI));
    g_autoptr(GError) error = nullptr;
    g_autofree char* dir = g_dir_make_tmp("quotes-print-XXXXXX", &error);
    if (dir == nullptr) {
      job->error = error->message;
    } else {
      job->temp_dir = dir;
      job->temp_pdf = job->temp_dir + "/quote.pdf";
      g_autofree char* uri = g_filename_to_uri(job->temp_pdf.c_str(), nullptr, nullptr);
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    }
  }
  // The sheets fill the paper at 100 %; any other scale would cut or shrink them.
  gtk_print_settings_set_scale(settings.get(), 100.0);
  WebKitPrintOperation* op = webkit_print_operation_new(p->view);  // OnJobFinished's
  webkit_print_operation_set_print_settings(op, settings.get());
  webkit_print_operation_set_page_setup(op, setup.get());
  g_signal_connect(op, "failed", G_CALLBACK(OnJobFailed), job);
  g_signal_connect(op, "finished", G_CALLBACK(OnJobFinished), job);
  if (!job->error.empty()) {
    OnJobFinished(op, job);
    return;
  }
  webkit_print_operation_print(op);
}

// Save as PDF: the save dialog, then a job into the chosen file.
void SavePdf(State* p, const std::string& name, ChannelReply reply) {
  std::string path;
  {
    g_autoptr(GtkFileChooserNative) dialog = gtk_file_chooser_native_new(
        nullptr, p->window, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, StartFolder().c_str());
    gtk_file_chooser_set_current_name(chooser, SafeName(name).c_str());
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "PDF");
    gtk_file_filter_add_pattern(filter, "*.pdf");
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      g_autofree char* chosen = gtk_file_chooser_get_filename(chooser);
      if (chosen) path = chosen;
    }
  }
  if (path.empty()) {
    reply.Return("null");
    return;
  }
  RememberSaveFolder(kPdfKind, path);
  StartJob(p, FileSettings(p, path), SheetSetup(p->page_setup.get(), p->test_paper),
           std::move(reply), JsonString(path));
}

void OnCall(State* p, PageCall call, ChannelReply reply) {
  const std::string& op = call.name;
  if (op == "pageSize") {
    reply.Return(SizeJson(SheetSetup(p->page_setup.get(), p->test_paper).get()));
  } else if (op == "choosePrinter") {
    if (!p->test_pdf.empty()) {
      GPtr<GtkPrintSettings> settings(gtk_print_settings_new());
      gtk_print_settings_set_printer(settings.get(), "Print to File");
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      g_autofree char* uri = g_filename_to_uri(p->test_pdf.c_str(), nullptr, nullptr);
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      Remember(p, std::move(settings), SheetSetup(p->page_setup.get(), p->test_paper));
      p->chosen = true;
    } else {
      p->chosen = RunPrintDialog(p, call.argument);
    }
    reply.Return(p->chosen ? SizeJson(p->page_setup.get()) : "null");
  } else if (op == "print") {
    if (!p->chosen) {
      reply.Refuse("no printer chosen");
    } else {
      p->chosen = false;
      StartJob(p, GPtr<GtkPrintSettings>(gtk_print_settings_copy(p->settings.get())),
               GPtr<GtkPageSetup>(gtk_page_setup_copy(p->page_setup.get())), std::move(reply),
               "null");
    }
  } else if (op == "savePdf") {
    SavePdf(p, call.argument, std::move(reply));
  } else {
    reply.Refuse("printing: unknown call");
  }
}

std::unique_ptr<State> NewState(WebKitWebView* view, GtkWindow* window) {
  auto p = std::make_unique<State>();
  p->view = view;
  p->window = window;
  if (UnderAutomation()) {
    const char* pdf = std::getenv("QUOTES_PRINT_TO_PDF");
    if (pdf && g_path_is_absolute(pdf)) {
      p->test_pdf = pdf;
      if (const char* paper = std::getenv("QUOTES_PRINT_PAPER")) p->test_paper = paper;
    }
  }
  return p;
}

}  // namespace

Printing::Printing(WebKitUserContentManager* manager, WebKitWebView* view, GtkWindow* window)
    : state_(NewState(view, window)),
      channel_(manager, view, kHandlerName, ShellScript("printing.js").c_str(),
               {"printing: malformed call", "printing: malformed call"},
               [p = state_.get()](PageCall call, ChannelReply reply) {
                 OnCall(p, std::move(call), std::move(reply));
               }) {
  assert(manager && view);
}

Printing::~Printing() = default;

}  // namespace quotes::shell
