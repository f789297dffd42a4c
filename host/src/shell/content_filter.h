// Keeps the page's loads on the private origin and data: addresses.
//
// The program talks to no server, so nothing the page asks for may leave the
// process: a stored logo given as a web address, a script's fetch, XHR or
// WebSocket, an image, frame, style sheet or font from anywhere else are all
// blocked by a WebKit content filter before any request is made. Links the
// user clicks are not loads: the navigation policy hands those to the system.
#ifndef QUOTES_SHELL_CONTENT_FILTER_H_
#define QUOTES_SHELL_CONTENT_FILTER_H_

#include <string>

#include <webkit2/webkit2.h>

#include "glib_ptr.h"

namespace quotes::shell {

// The filter's rules (WebKit content-blocker JSON): block everything, except
// the private origin, data: addresses and the origin's own blob: addresses
// (the file reader reads a chosen logo file through one).
extern const char kLocalOnlyRules[];

// The rules compiled into a filter, begun by Start() and used by Install().
// Compiling runs on WebKit's own thread and needs a scratch folder (made
// under the system's temporary folder and removed once compiled), so
// starting it early lets it overlap the rest of start-up.
class LocalOnlyFilter {
 public:
  LocalOnlyFilter() = default;
  LocalOnlyFilter(const LocalOnlyFilter&) = delete;
  LocalOnlyFilter& operator=(const LocalOnlyFilter&) = delete;
  ~LocalOnlyFilter() = default;

  // Begins compiling. Call once, on the main thread. Throws
  // std::runtime_error when the scratch folder cannot be made.
  void Start();

  // Waits for the compile (running the main loop meanwhile: anything the
  // loop may deliver must be set up before) and adds the filter to
  // `manager`, so no page of it loads without the filter. Throws
  // std::runtime_error naming the cause when the rules did not compile.
  void Install(WebKitUserContentManager* manager);

 private:
  static void OnSaved(GObject* store, GAsyncResult* result, gpointer self);

  std::string scratch_;
  bool done_ = false;
  GPtr<WebKitUserContentFilter, &webkit_user_content_filter_unref> filter_;
  std::string error_;
};

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_CONTENT_FILTER_H_
