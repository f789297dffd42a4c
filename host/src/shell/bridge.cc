#include "bridge.h"

#include <cassert>
#include <string>
#include <utility>

#include "core/command_table.h"

namespace quotes::shell {
namespace {

constexpr const char* kHandlerName = "marrowfieldInvoke";

// Captures the message handler at document start so the page cannot swap it,
// sends [name, argsJson] and maps the reply back: JSON text to a value, an
// error (which WebKit delivers as an Error object) to its bare text.
constexpr const char* kBridgeScript = R"JS(
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.marrowfieldInvoke;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const invoke = (name, args) => {
    let argsText;
    try {
      argsText = args === undefined ? '{}' : stringify(args);
    } catch (e) {
      return Promise.reject('invoke: arguments cannot be sent: ' + String(e && e.message || e));
    }
    if (typeof argsText !== 'string') {
      return Promise.reject('invoke: arguments cannot be sent as JSON');
    }
    return post([String(name), argsText]).then(
      (text) => parse(text),
      (e) => { throw (e && typeof e.message === 'string') ? e.message : String(e); });
  };
  Object.defineProperty(window, '__MARROWFIELD__', {
    value: Object.freeze({ invoke }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

// Start-up trace only: when the page says a moment of its start has reached
// the DOM (the first screen of the list, if it draws that apart, and the whole
// list), wait two animation frames (by then it has been painted) and report it.
constexpr const char* kTraceHandlerName = "marrowfieldTrace";
constexpr const char* kTraceScript = R"JS(
[['quotes-list-first-screen', 'list first screen'], ['quotes-list-shown', 'list drawn']].forEach(([event, said]) => {
  document.addEventListener(event, () => {
    requestAnimationFrame(() => requestAnimationFrame(() => {
      window.webkit.messageHandlers.marrowfieldTrace.postMessage([said, '']);
    }));
  }, { once: true });
});
)JS";

// Start-up trace only: each call's name is what the page reached.
void OnTrace(PageCall call, ChannelReply reply) {
  g_printerr("quotes: %s\n", call.name.c_str());
  reply.Return("null");
}

}  // namespace

Bridge::Bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandTable* table)
    : table_(table),
      invoke_(manager, view, kHandlerName, kBridgeScript,
              {"invoke: not allowed from this page", "invoke: malformed call"},
              [this](PageCall call, ChannelReply reply) {
                OnInvoke(std::move(call), std::move(reply));
              }) {
  assert(table_ != nullptr);
  if (g_getenv("QUOTES_TRACE_STARTUP") != nullptr) {
    trace_.emplace(
        manager, view, kTraceHandlerName, kTraceScript,
        PageChannel::RefusalTexts{"trace: not allowed from this page", "trace: malformed call"},
        OnTrace);
  }
}

// The reply is kept across Invoke: a command may run a nested main loop (the
// save dialog), during which WebKit must not finish it for us.
void Bridge::OnInvoke(PageCall call, ChannelReply reply) {
  Reply result = table_->Invoke(call.name, call.argument);
  if (result.ok) {
    reply.Return(std::move(result.text));
  } else {
    reply.Refuse(result.text);
  }
  static const bool trace = g_getenv("QUOTES_TRACE_STARTUP") != nullptr;
  static bool first = true;
  if (trace && first) {
    first = false;
    g_printerr("quotes: first bridge reply\n");
  }
}

}  // namespace quotes::shell
