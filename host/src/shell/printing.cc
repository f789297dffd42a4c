#include "printing.h"

#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>
#include <poppler.h>

#include <algorithm>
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

struct PrintRun;

struct Printing::State {
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  // Chosen last in this run; null until the first choice.
  GPtr<GtkPrintSettings> settings;
  GPtr<GtkPageSetup> page_setup;
  // Tests only: the accepted choice waiting for print(); cleared by it.
  bool chosen = false;
  // The print dialog's print, from choosePrinter until the next one.
  std::unique_ptr<PrintRun> run;
  // Tests only: print into this file without the dialog.
  std::string test_pdf;
  std::string test_paper;
};

// One print through the print dialog. GTK's print operation shows the dialog
// (the print portal's inside a sandbox) and sends the pages to the printer;
// it draws them from the PDF WebKit prints the laid-out sheets into.
struct PrintRun {
  enum class Stage { kDialog, kChosen, kPrinting, kEnded };

  PrintRun() = default;
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;
  // A print still under way is cancelled and its pending call refused.
  ~PrintRun() {
    if (op) g_signal_handlers_disconnect_by_data(op.get(), this);
    if (webkit_op) g_signal_handlers_disconnect_by_data(webkit_op.get(), this);
    if (stage != Stage::kEnded && op) gtk_print_operation_cancel(op.get());
    if (choose_reply) choose_reply->Refuse("printing was cancelled");
    if (print_reply) print_reply->Refuse("printing was cancelled");
    RemoveTemp();
  }

  void RemoveTemp() {
    sheets.reset();
    if (!temp_pdf.empty()) g_remove(temp_pdf.c_str());
    if (!temp_dir.empty()) g_rmdir(temp_dir.c_str());
    temp_pdf.clear();
    temp_dir.clear();
  }

  Printing::State* p = nullptr;
  Stage stage = Stage::kDialog;
  GPtr<GtkPrintOperation> op;
  GPtr<WebKitPrintOperation> webkit_op;
  std::optional<ChannelReply> choose_reply;  // until the dialog closes
  std::optional<ChannelReply> print_reply;   // until the operation ends
  GPtr<GtkPageSetup> page_setup;             // the accepted paper, with the sheet's margins
  gint64 chosen_at = 0;                      // monotonic time of the acceptance
  std::string temp_dir;
  std::string temp_pdf;
  bool pdf_done = false;         // WebKit has finished the PDF (or failed)
  GPtr<PopplerDocument> sheets;  // the PDF, once read
  std::string error;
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

// How long a chosen print waits for the page's print() before it gives up:
// the page only lays the sheets out in between (a logo gets two seconds).
constexpr gint64 kLayoutLimitUs = 60 * G_USEC_PER_SEC;

// GTK polls "paginate" at idle priority while WebKit prints; a short nap
// keeps that wait from spinning a core.
constexpr gulong kPollNapUs = 10 * 1000;

void OnRunAccepted(GtkPrintOperation* op, GtkPrintContext* context, gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  State* p = run->p;
  GtkPrintSettings* settings = gtk_print_operation_get_print_settings(op);
  GPtr<GtkPrintSettings> chosen(settings ? gtk_print_settings_copy(settings)
                                         : gtk_print_settings_new());
  if (WritesPdfFile(chosen.get())) {
    RememberSaveFolder(
        kPdfKind, UriPath(gtk_print_settings_get(chosen.get(), GTK_PRINT_SETTINGS_OUTPUT_URI)));
  }
  run->page_setup = SheetSetup(gtk_print_context_get_page_setup(context), "");
  Remember(p, std::move(chosen), GPtr<GtkPageSetup>(gtk_page_setup_copy(run->page_setup.get())));
  run->stage = PrintRun::Stage::kChosen;
  run->chosen_at = g_get_monotonic_time();
  run->choose_reply->Return(SizeJson(run->page_setup.get()));
  run->choose_reply.reset();
}

void OnRunPdfFailed(WebKitPrintOperation* /*op*/, GError* error, gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  if (run->error.empty()) run->error = error ? error->message : "printing failed";
}

void OnRunPdfFinished(WebKitPrintOperation* /*op*/, gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  run->pdf_done = true;
  if (!run->error.empty()) return;
  g_autoptr(GError) error = nullptr;
  g_autofree char* uri = g_filename_to_uri(run->temp_pdf.c_str(), nullptr, &error);
  if (uri) run->sheets.reset(poppler_document_new_from_file(uri, nullptr, &error));
  if (!run->sheets) {
    run->error = error ? error->message : "the printed sheets cannot be read";
  } else if (poppler_document_get_n_pages(run->sheets.get()) < 1) {
    run->error = "the printed sheets have no pages";
  }
}

// Holds the operation's pages back until WebKit's PDF is there.
gboolean OnRunPaginate(GtkPrintOperation* op, GtkPrintContext* /*context*/, gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  if (run->stage == PrintRun::Stage::kChosen &&
      g_get_monotonic_time() - run->chosen_at > kLayoutLimitUs) {
    run->error = "the page did not print";
  }
  if (!run->error.empty()) {
    gtk_print_operation_cancel(op);
    return FALSE;
  }
  if (!run->pdf_done) {
    g_usleep(kPollNapUs);
    return FALSE;
  }
  gtk_print_operation_set_n_pages(op, poppler_document_get_n_pages(run->sheets.get()));
  return TRUE;
}

void OnRunDrawPage(GtkPrintOperation* /*op*/, GtkPrintContext* context, gint page_nr,
                   gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  GPtr<PopplerPage> page(poppler_document_get_page(run->sheets.get(), page_nr));
  if (!page) return;
  double width = 0, height = 0;
  poppler_page_get_size(page.get(), &width, &height);
  // The context is the whole paper in points, as the sheet was printed;
  // the scale only absorbs rounding between the two.
  cairo_t* cr = gtk_print_context_get_cairo_context(context);
  if (width > 0 && height > 0) {
    const double scale = std::min(gtk_print_context_get_width(context) / width,
                                  gtk_print_context_get_height(context) / height);
    cairo_scale(cr, scale, scale);
  }
  poppler_page_render_for_printing(page.get(), cr);
}

// Answers what is pending: a dialog closed without printing, or the print's end.
void OnRunDone(GtkPrintOperation* op, GtkPrintOperationResult result, gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  run->stage = PrintRun::Stage::kEnded;
  std::string error = run->error;
  if (result == GTK_PRINT_OPERATION_RESULT_ERROR && error.empty()) {
    g_autoptr(GError) e = nullptr;
    gtk_print_operation_get_error(op, &e);
    error = e ? e->message : "printing failed";
  }
  if (run->choose_reply) {
    if (error.empty()) {
      run->choose_reply->Return("null");
    } else {
      run->choose_reply->Refuse(error);
    }
    run->choose_reply.reset();
  }
  if (run->print_reply) {
    if (error.empty() && result == GTK_PRINT_OPERATION_RESULT_CANCEL)
      error = "printing was cancelled";
    if (error.empty()) {
      run->print_reply->Return("null");
    } else {
      run->print_reply->Refuse(error);
    }
    run->print_reply.reset();
  }
  run->RemoveTemp();
}

// Opens the print dialog from the last choice; the reply is answered when it
// closes (null on cancel).
void ChoosePrinter(State* p, const std::string& name, ChannelReply reply) {
  if (p->run && p->run->stage == PrintRun::Stage::kDialog) {
    reply.Refuse("the print dialog is already open");
    return;
  }
  // A choice the page never printed (its layout failed) is dropped.
  p->run.reset();
  auto run = std::make_unique<PrintRun>();
  run->p = p;
  run->choose_reply.emplace(std::move(reply));
  run->op.reset(gtk_print_operation_new());
  GtkPrintOperation* op = run->op.get();
  {
    g_autoptr(GtkPrintSettings) settings =
        p->settings ? gtk_print_settings_copy(p->settings.get()) : gtk_print_settings_new();
    if (!p->settings) gtk_print_settings_set_printer(settings, FirstPrinter().c_str());
    // "Print to File" proposes this quote's name in the last PDF folder.
    g_autofree char* path =
        g_build_filename(StartFolder().c_str(), SafeName(name).c_str(), nullptr);
    SetOutputFile(settings, path);
    // The sheets fill the paper at 100 %; each print starts there.
    gtk_print_settings_set_scale(settings, 100.0);
    gtk_print_operation_set_print_settings(op, settings);
  }
  gtk_print_operation_set_default_page_setup(op, SheetSetup(p->page_setup.get(), "").get());
  gtk_print_operation_set_embed_page_setup(op, TRUE);
  const char* title = webkit_web_view_get_title(p->view);
  gtk_print_operation_set_job_name(op, title && *title ? title : "Quote");
  // The pages are drawn whole, in points, from the printed sheets.
  gtk_print_operation_set_use_full_page(op, TRUE);
  gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
  gtk_print_operation_set_allow_async(op, TRUE);
  g_signal_connect(op, "begin-print", G_CALLBACK(OnRunAccepted), run.get());
  g_signal_connect(op, "paginate", G_CALLBACK(OnRunPaginate), run.get());
  g_signal_connect(op, "draw-page", G_CALLBACK(OnRunDrawPage), run.get());
  g_signal_connect(op, "done", G_CALLBACK(OnRunDone), run.get());
  PrintRun* started = run.get();
  p->run = std::move(run);
  g_autoptr(GError) error = nullptr;
  if (gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, p->window, &error) ==
          GTK_PRINT_OPERATION_RESULT_ERROR &&
      started->choose_reply) {
    started->stage = PrintRun::Stage::kEnded;
    started->choose_reply->Refuse(error ? error->message : "the print dialog failed");
    started->choose_reply.reset();
  }
}

// Prints the laid-out sheets into a private PDF for the chosen print to draw.
void PrintChosen(State* p, ChannelReply reply) {
  PrintRun* run = p->run.get();
  if (run == nullptr || run->stage != PrintRun::Stage::kChosen) {
    reply.Refuse("no printer chosen");
    return;
  }
  run->stage = PrintRun::Stage::kPrinting;
  run->print_reply.emplace(std::move(reply));
  g_autoptr(GError) error = nullptr;
  g_autofree char* dir = g_dir_make_tmp("quotes-print-XXXXXX", &error);
  if (dir == nullptr) {
    run->error = error->message;  // the operation ends on its next poll
    return;
  }
  run->temp_dir = dir;
  run->temp_pdf = run->temp_dir + "/sheets.pdf";
  // Only the sheets: copies, page ranges and the like are the operation's.
  g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  g_autofree char* uri = g_filename_to_uri(run->temp_pdf.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_settings_set_scale(settings, 100.0);
  run->webkit_op.reset(webkit_print_operation_new(p->view));
  WebKitPrintOperation* op = run->webkit_op.get();
  webkit_print_operation_set_print_settings(op, settings);
  webkit_print_operation_set_page_setup(op, run->page_setup.get());
  g_signal_connect(op, "failed", G_CALLBACK(OnRunPdfFailed), run);
  g_signal_connect(op, "finished", G_CALLBACK(OnRunPdfFinished), run);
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
      reply.Return(SizeJson(p->page_setup.get()));
    } else {
      ChoosePrinter(p, call.argument, std::move(reply));
    }
  } else if (op == "print") {
    if (p->test_pdf.empty()) {
      PrintChosen(p, std::move(reply));
    } else if (!p->chosen) {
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
