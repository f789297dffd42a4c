#include "bridge.h"

#include <cassert>
#include <string>
#include <utility>

#include "core/command_table.h"
#include "shell_scripts.h"

namespace quotes::shell {
namespace {

constexpr const char* kHandlerName = "marrowfieldInvoke";
constexpr const char* kTraceHandlerName = "marrowfieldTrace";

// Start-up trace only: each call's name is what the page reached.
void OnTrace(PageCall call, ChannelReply reply) {
  g_printerr("quotes: %s\n", call.name.c_str());
  reply.Return("null");
}

}  // namespace

Bridge::Bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandTable* table)
    : table_(table),
      invoke_(manager, view, kHandlerName, ShellScript("bridge.js").c_str(),
              {"invoke: not allowed from this page", "invoke: malformed call"},
              [this](PageCall call, ChannelReply reply) {
                OnInvoke(std::move(call), std::move(reply));
              }) {
  assert(table_ != nullptr);
  if (g_getenv("QUOTES_TRACE_STARTUP") != nullptr) {
    trace_.emplace(
        manager, view, kTraceHandlerName, ShellScript("startup-trace.js").c_str(),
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
