// The script bridge: the page's global API object and the route from its
// invoke() to the command table.
//
// The page calls
//   window.__MARROWFIELD__.invoke(name, args)  ->  Promise
// which is fulfilled with the command's JSON result (parsed) or rejected with
// the error text itself, a string. Arguments and results cross as JSON text.
// Calls run on the GTK main thread, one at a time in arrival order.
// With QUOTES_TRACE_STARTUP set, the first reply also prints the line
// "quotes: first bridge reply" to stderr; "quotes: list first screen" follows
// two animation frames after the first page of the list is in the DOM (the
// page fires the document event "quotes-list-first-screen"), and "quotes: list
// drawn" two frames after the whole list is (event "quotes-list-shown"); the
// start-up benchmark waits for them.
#ifndef QUOTES_SHELL_BRIDGE_H_
#define QUOTES_SHELL_BRIDGE_H_

#include <webkit2/webkit2.h>

#include <optional>

#include "page_channel.h"

namespace quotes {
class CommandTable;
}

namespace quotes::shell {

class Bridge {
 public:
  // Adds the API object to the top frame of private-origin pages of
  // `manager` (before the page's own scripts run) and routes its calls to
  // `table`, until destroyed. A call is rejected when the main frame is not
  // on the private origin. `table` and `view` must outlive the bridge.
  Bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandTable* table);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

 private:
  void OnInvoke(PageCall call, ChannelReply reply);

  CommandTable* table_;
  PageChannel invoke_;
  std::optional<PageChannel> trace_;  // with QUOTES_TRACE_STARTUP only
};

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_BRIDGE_H_
