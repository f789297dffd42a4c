/*
 * Answers every request on the private scheme from memory. The path is resolved to an embedded
 * document, and PlainBytes makes its bytes plain. The response then carries the media type twice:
 * once as WebKit's content type and once as an explicit header. RegisterPageScheme installs
 * HandleRequest on the context, with no user data.
 */
#include "scheme_handler.h"

#include <cassert>
#include <string>

#include "page_documents.h"
#include "window_config.h"

namespace quotes::shell {
namespace {

void HandleRequest(WebKitURISchemeRequest* request, gpointer /*user_data*/) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null path is looked up as the empty path.
  const EmbeddedFile* file = ResolveDocument(path ? path : "");
  assert(file != nullptr);  // the build always embeds index.html
  std::optional<std::string> bytes = PlainBytes(*file);
  if (!bytes) {
    g_autoptr(GError) error = g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA,
                                          "embedded document %s is damaged", file->name);
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  const gsize size = bytes->size();
  // The plain bytes are freed when the handler returns, so they are copied with g_memdup2, and the
  // GBytes takes ownership of the copy for the stream.
  g_autoptr(GBytes) data = g_bytes_new_take(g_memdup2(bytes->data(), size), size);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);
  const char* type = MediaTypeFor(file->name);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, type);
  // Without an explicit header the page's fetch() sees no Content-Type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void RegisterPageScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, window::kScheme, HandleRequest, nullptr, nullptr);
}

}  // namespace quotes::shell
