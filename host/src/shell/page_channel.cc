/*
 * Carries one page channel's calls from WebKit's reply-expecting script messages to a handler. The
 * constructor injects the page script, connects OnMessage to the channel's own detailed signal and
 * registers the handler name; the destructor undoes those. OnMessage wraps WebKit's reply in a
 * ChannelReply, refuses the call when the view is not on the private origin or the message is
 * malformed, and otherwise moves call and reply into the handler, which may answer now or later.
 */
#include "page_channel.h"

#include <cassert>
#include <string_view>
#include <utility>

#include "handler_name.h"
#include "window_config.h"

namespace quotes::shell {

ChannelReply::ChannelReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

void ChannelReply::Return(std::string text) {
  assert(reply_ != nullptr);
  // The text is moved to the heap so its buffer lives as long as the GBytes; the free function
  // deletes it once the last reference goes, so the bytes are not copied here.
  auto* owned = new std::string(std::move(text));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  g_autoptr(JSCValue) value = jsc_value_new_string_from_bytes(context_.get(), bytes);
  webkit_script_message_reply_return_value(reply_.get(), value);
}

void ChannelReply::Refuse(const std::string& text) {
  assert(reply_ != nullptr);
  webkit_script_message_reply_return_error_message(reply_.get(), text.c_str());
}

PageChannel::PageChannel(WebKitUserContentManager* manager, WebKitWebView* view, const char* name,
                         const char* script, RefusalTexts refusals, Handler handler)
    : manager_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager))),
      name_(name),
      script_(webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                     window::kOriginDocuments, nullptr)),
      refusals_(refusals),
      handler_(std::move(handler)) {
  assert(view != nullptr && handler_);
  assert(ScriptNamesHandler(script, name_));
  g_weak_ref_init(&view_, view);
  webkit_user_content_manager_add_script(manager, script_.get());
  // The detailed signal name makes this connection fire only for messages posted to this channel's
  // name.
  const std::string signal = "script-message-with-reply-received::" + name_;
  signal_ = g_signal_connect(manager, signal.c_str(), G_CALLBACK(OnMessage), this);
  [[maybe_unused]] const gboolean registered =
      webkit_user_content_manager_register_script_message_handler_with_reply(manager, name,
                                                                             nullptr);
  assert(registered);  // each channel has a name of its own
}

PageChannel::~PageChannel() {
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(), name_.c_str());
  g_signal_handler_disconnect(manager_.get(), signal_);
  webkit_user_content_manager_remove_script(manager_.get(), script_.get());
  g_weak_ref_clear(&view_);
}

bool PageChannel::ViewOnPrivateOrigin() {
  g_autoptr(WebKitWebView) view = WEBKIT_WEB_VIEW(g_weak_ref_get(&view_));
  // A view already finalised cannot be on the origin, so a call arriving after it is gone is
  // refused.
  if (view == nullptr) return false;
  const char* uri = webkit_web_view_get_uri(view);
  // The trailing slash keeps a longer host that merely begins with the origin's text from
  // matching.
  const std::string prefix = std::string(window::kOrigin) + "/";
  return uri != nullptr && std::string_view(uri).starts_with(prefix);
}

gboolean PageChannel::OnMessage(WebKitUserContentManager* /*manager*/, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
  auto* channel = static_cast<PageChannel*>(self);
  // Built before any check, so each refused path answers the page through it.
  ChannelReply answer(reply, jsc_value_get_context(message));
  if (!channel->ViewOnPrivateOrigin()) {
    answer.Refuse(channel->refusals_.off_origin);
    return TRUE;
  }
  std::optional<PageCall> call = ReadPageCall(message);
  if (!call) {
    answer.Refuse(channel->refusals_.malformed);
    return TRUE;
  }
  channel->handler_(std::move(*call), std::move(answer));
  // TRUE tells WebKit the reply is dealt with, even when the handler keeps it to answer later.
  return TRUE;
}

}  // namespace quotes::shell
