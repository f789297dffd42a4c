// One channel between the page and the shell, and the only way the shell
// listens to the page.
//
// The page side is a script the channel puts into the top frame of the
// private origin's documents at document start. It posts each call as a
// [name, argument] pair of strings through
//   window.webkit.messageHandlers.<channel name>.postMessage(pair)
// which returns a promise: fulfilled with the reply's text, or rejected with
// an Error whose message is the refusal's text (the script turns that into
// whatever its page expects).
//
// The shell side hands a call to its handler only while the view's main
// frame is on the private origin, and only a well-formed pair, read at full
// length (page_call.h); anything else is refused with the channel's own
// texts and never reaches the handler.
//
// A channel owns its registration: destroying it removes its script, its
// message handler and its signal connection. Calls arrive on the GTK main
// thread, one at a time.
#ifndef QUOTES_SHELL_PAGE_CHANNEL_H_
#define QUOTES_SHELL_PAGE_CHANNEL_H_

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "glib_ptr.h"
#include "page_call.h"

namespace quotes::shell {

// The answer to one call. It may be kept past the handler (the printing
// replies when its job ends, and a command may run a nested main loop) and
// is answered once, by Return or Refuse.
class ChannelReply {
 public:
  ChannelReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ChannelReply(ChannelReply&&) = default;
  ChannelReply& operator=(ChannelReply&&) = default;

  // Fulfils the page's promise with `text` as a string. The text goes to
  // WebKit as UTF-8 bytes it takes over: given a C string, WebKit would
  // convert it to UTF-16 one character at a time into a buffer twice its
  // size, and that doubled text is what the page's process would receive and
  // parse. Still a string: WebKitGTK 2.50 hands an ArrayBuffer reply to the
  // page as an empty object, and list pages fetched from the private origin
  // took two to four times as long.
  void Return(std::string text);

  // Rejects the page's promise with an Error whose message is `text` (up to
  // its first NUL character, if it holds one).
  void Refuse(const std::string& text);

 private:
  GPtr<WebKitScriptMessageReply, &webkit_script_message_reply_unref> reply_;
  GPtr<JSCContext> context_;
};

class PageChannel {
 public:
  using Handler = std::function<void(PageCall call, ChannelReply reply)>;

  // What the page is told when a call is refused: a page that is not on the
  // private origin, or a message that is not a [name, argument] pair.
  struct RefusalTexts {
    const char* off_origin;
    const char* malformed;
  };

  // Puts `script` into the private origin's pages of `manager` and serves
  // the handler `name` on it for `view`'s calls. `script` must post to
  // window.webkit.messageHandlers.<name>. `view` must outlive the calls (a
  // call after it is gone is refused as off origin).
  PageChannel(WebKitUserContentManager* manager, WebKitWebView* view, const char* name,
              const char* script, RefusalTexts refusals, Handler handler);
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;
  ~PageChannel();

 private:
  static gboolean OnMessage(WebKitUserContentManager* manager, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);
  bool ViewOnPrivateOrigin();

  GPtr<WebKitUserContentManager> manager_;
  GWeakRef view_;
  std::string name_;
  GPtr<WebKitUserScript, &webkit_user_script_unref> script_;
  RefusalTexts refusals_;
  Handler handler_;
  gulong signal_ = 0;
};

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_PAGE_CHANNEL_H_
