// Serves the page documents from memory under the private origin.
#ifndef QUOTES_SHELL_SCHEME_HANDLER_H_
#define QUOTES_SHELL_SCHEME_HANDLER_H_

#include <webkit2/webkit2.h>

namespace quotes::shell {

// Registers the private scheme on `context`. Every request is answered: a
// path that names no document gets index.html. A document that fails to
// decompress (a broken build) finishes the request with an error.
void RegisterPageScheme(WebKitWebContext* context);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_SCHEME_HANDLER_H_
