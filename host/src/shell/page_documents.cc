/*
 * Serves the embedded page files: ResolveDocument maps a request path onto a name in the
 * kPageFiles table by linear search, MediaTypeFor picks a content type from the extension, and
 * PlainBytes returns a file's bytes, Brotli-decoding the compressed ones into a buffer of their
 * recorded plain size.
 */
#include "page_documents.h"

#include <brotli/decode.h>

namespace quotes::shell {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const EmbeddedFile* Find(std::string_view name) {
  for (size_t i = 0; i < kPageFiles_count; ++i) {
    if (name == kPageFiles[i].name) return &kPageFiles[i];
  }
  return nullptr;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must lie inside the text: "%41" decodes to 'A', while "%4" or "%zz" is
    // copied unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

const EmbeddedFile* ResolveDocument(std::string_view request_path) {
  // Only one slash is dropped, so "/reports/" tries "reports", then "reports.html", then
  // "reports/index.html".
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string path = PercentDecode(request_path);
  std::string name;
  if (path.empty()) {
    name = "index.html";
  } else {
    name = path[0] == '/' ? path.substr(1) : path;
  }
  for (const std::string& candidate : {name, name + ".html", name + "/index.html"}) {
    if (const EmbeddedFile* file = Find(candidate)) return file;
  }
  // Any path that matches nothing falls back to the start document.
  return Find("index.html");
}

const char* MediaTypeFor(std::string_view name) {
  if (EndsWith(name, ".html")) return "text/html";
  if (EndsWith(name, ".js")) return "text/javascript";
  if (EndsWith(name, ".css")) return "text/css";
  return "application/octet-stream";
}

std::optional<std::string> PlainBytes(const EmbeddedFile& file) {
  if (!file.compressed) return std::string(reinterpret_cast<const char*>(file.data), file.size);
  // The buffer has exactly the recorded size, so data that would decode to more fails instead of
  // growing it.
  std::string out(file.plain_size, '\0');
  size_t size = out.size();
  BrotliDecoderResult result =
      BrotliDecoderDecompress(file.size, file.data, &size, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.plain_size) return std::nullopt;
  return out;
}

}  // namespace quotes::shell
