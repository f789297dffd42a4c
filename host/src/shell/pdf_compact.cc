/*
 * Reads the PDF with poppler and draws each page again onto a cairo PDF surface whose bytes stream
 * into `*out` through Append, copying the title and each page's size. Errors come back as text;
 * nullopt means success.
 */
#include "pdf_compact.h"

#include <cairo-pdf.h>
#include <poppler.h>

#include <cassert>

// Neither library declares these for g_autoptr.
G_DEFINE_AUTOPTR_CLEANUP_FUNC(PopplerDocument, g_object_unref)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(PopplerPage, g_object_unref)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(cairo_t, cairo_destroy)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(cairo_surface_t, cairo_surface_destroy)

namespace quotes::shell {
namespace {

// cairo's write callback: `closure` is the output string, and each chunk is appended in order.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Prefers the GError's message over `fallback`, and always returns a value so callers can return
// it as the failure.
std::optional<std::string> ErrorText(const GError* error, const char* fallback) {
  return std::string(error ? error->message : fallback);
}

}  // namespace

std::optional<std::string> CompactPdf(const std::string& path, std::string* out) {
  assert(out);
  out->clear();
  g_autoptr(GError) error = nullptr;
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri == nullptr) return ErrorText(error, "bad file name");
  g_autoptr(PopplerDocument) doc = poppler_document_new_from_file(uri, nullptr, &error);
  if (doc == nullptr) return ErrorText(error, "the printed PDF cannot be read");

  const int pages = poppler_document_get_n_pages(doc);
  // 595 by 842 points applies only until the loop sets each page's own size.
  g_autoptr(cairo_surface_t) surface = cairo_pdf_surface_create_for_stream(Append, out, 595, 842);
  g_autofree char* title = poppler_document_get_title(doc);
  if (title) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title);
  for (int i = 0; i < pages; ++i) {
    g_autoptr(PopplerPage) page = poppler_document_get_page(doc, i);
    double width = 0, height = 0;
    poppler_page_get_size(page, &width, &height);
    // cairo takes a new size only before anything is drawn on the current page.
    cairo_pdf_surface_set_size(surface, width, height);
    g_autoptr(cairo_t) cr = cairo_create(surface);
    poppler_page_render_for_printing(page, cr);
    cairo_show_page(cr);
  }
  // Finishing writes the rest of the document through Append; stream errors show up only in the
  // status checked next.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::string(cairo_status_to_string(status));
  if (pages == 0) return std::string("the printed PDF has no pages");
  return std::nullopt;
}

}  // namespace quotes::shell
