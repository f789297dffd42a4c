#include "pdf_compact.h"

#include <cairo-pdf.h>
#include <poppler.h>

#include <cassert>

namespace quotes::shell {
namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::optional<std::string> TakeError(GError* error, const char* fallback) {
  std::string text = error ? error->message : fallback;
  if (error) g_error_free(error);
  return text;
}

// Whether some page draws text in a Type 3 font. Poppler draws such glyphs
// (the web view's colour emoji among them) through cairo user fonts, which
// cairo before 1.18 uses only as masks: redrawn, they lose their colours.
bool HasType3Fonts(PopplerDocument* doc) {
  PopplerFontInfo* info = poppler_font_info_new(doc);
  bool found = false;
  PopplerFontsIter* iter = nullptr;
  while (!found && poppler_font_info_scan(info, 16, &iter)) {
    if (iter == nullptr) continue;  // no new fonts on these pages
    do {
      found = poppler_fonts_iter_get_font_type(iter) == POPPLER_FONT_TYPE_TYPE3;
    } while (!found && poppler_fonts_iter_next(iter));
    poppler_fonts_iter_free(iter);
    iter = nullptr;
  }
  g_object_unref(info);
  return found;
}

}  // namespace

std::optional<std::string> CompactPdf(const std::string& path, std::string* out) {
  assert(out);
  out->clear();
  GError* error = nullptr;
  char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri == nullptr) return TakeError(error, "bad file name");
  PopplerDocument* doc = poppler_document_new_from_file(uri, nullptr, &error);
  g_free(uri);
  if (doc == nullptr) return TakeError(error, "the printed PDF cannot be read");
  if (CAIRO_VERSION < CAIRO_VERSION_ENCODE(1, 18, 0) && HasType3Fonts(doc)) {
    // Kept as it is: larger, but with every glyph as the web view drew it.
    g_object_unref(doc);
    gchar* data = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &data, &length, &error)) {
      return TakeError(error, "the printed PDF cannot be read");
    }
    out->assign(data, length);
    g_free(data);
    return std::nullopt;
  }

  const int pages = poppler_document_get_n_pages(doc);
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, out, 595, 842);
  if (char* title = poppler_document_get_title(doc)) {
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title);
    g_free(title);
  }
  for (int i = 0; i < pages; ++i) {
    PopplerPage* page = poppler_document_get_page(doc, i);
    double width = 0, height = 0;
    poppler_page_get_size(page, &width, &height);
    cairo_pdf_surface_set_size(surface, width, height);
    cairo_t* cr = cairo_create(surface);
    poppler_page_render_for_printing(page, cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    g_object_unref(page);
  }
  g_object_unref(doc);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::string(cairo_status_to_string(status));
  if (pages == 0) return std::string("the printed PDF has no pages");
  return std::nullopt;
}

}  // namespace quotes::shell
