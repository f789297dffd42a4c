// Making WebKit's PDFs small enough to mail.
//
// WebKit writes PDFs through Skia, which in this build embeds every font
// file whole (DejaVu Sans is 740 KB) and once more for every font size the
// page uses, so a one-page quote comes out near 3 MB. Drawing the pages again
// through poppler onto a cairo PDF surface keeps them vector with real,
// extractable text, and cairo embeds only the glyphs each font uses.
#ifndef QUOTES_SHELL_PDF_COMPACT_H_
#define QUOTES_SHELL_PDF_COMPACT_H_

#include <optional>
#include <string>

namespace quotes::shell {

// Reads the PDF at `path` and puts the redrawn document, page for page and
// at the same page sizes, into `*out`. A document with Type 3 fonts, which
// the redrawing would turn into one-colour shapes on this cairo (colour emoji
// are such glyphs; the page prints emoji as pictures so that this is rare),
// is put into `*out` unchanged. Returns nullopt on success; otherwise the
// reason (the PDF cannot be read, or cairo failed) and `*out` is unusable.
std::optional<std::string> CompactPdf(const std::string& path, std::string* out);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_PDF_COMPACT_H_
