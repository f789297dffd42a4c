// The page documents served under the private origin: finding the document
// for a requested path and producing its plain bytes.
#ifndef QUOTES_SHELL_PAGE_DOCUMENTS_H_
#define QUOTES_SHELL_PAGE_DOCUMENTS_H_

#include <optional>
#include <string>
#include <string_view>

#include "embedded_file.h"

namespace quotes::shell {

// Percent-decodes `text`. A "%" not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

// Resolves a request path (as it appears in the URI, e.g. "/db.js" or
// "/reports/") to a document. Drops one trailing "/", percent-decodes, maps
// the empty path to "index.html", otherwise drops the leading "/"; then tries
// the name itself, name + ".html", name + "/index.html" and finally
// "index.html". Returns null only if the build carries no index.html, which
// the build itself prevents.
const EmbeddedFile* ResolveDocument(std::string_view request_path);

// The media type for a document name: "text/html", "text/javascript" or
// "text/css" by extension; "application/octet-stream" for anything else.
const char* MediaTypeFor(std::string_view name);

// The plain bytes of `file`. nullopt when a compressed document does not
// decompress to its recorded size (a broken build).
std::optional<std::string> PlainBytes(const EmbeddedFile& file);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_PAGE_DOCUMENTS_H_
