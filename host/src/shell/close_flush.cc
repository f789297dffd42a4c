#include "close_flush.h"

#include <cassert>

namespace quotes::shell {
namespace {

constexpr const char* kAskPage =
    "const f = window.__MARROWFIELD_BEFORE_CLOSE__;\n"
    "if (typeof f === 'function') await f();\n"
    "return true;";

// One per window; freed with it.
struct CloseFlush {
  GtkWindow* window;
  WebKitWebView* view;
  bool waiting = false;
  bool destroyed = false;
  guint timeout = 0;
};

// Destroys the window once; `c` may be freed by the time it returns.
void Finish(CloseFlush* c) {
  if (c->destroyed) return;
  c->destroyed = true;
  if (c->timeout != 0) {
    g_source_remove(c->timeout);
    c->timeout = 0;
  }
  gtk_widget_destroy(GTK_WIDGET(c->window));
}

void OnPageDone(GObject* view, GAsyncResult* result, gpointer data) {
  // A page that failed or is gone closes all the same.
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  auto* c = static_cast<CloseFlush*>(data);
  c->waiting = false;
  if (c->destroyed) {
    delete c;
    return;
  }
  Finish(c);  // frees `c` through OnDestroy
}

gboolean OnTimeout(gpointer data) {
  auto* c = static_cast<CloseFlush*>(data);
  c->timeout = 0;
  Finish(c);
  return G_SOURCE_REMOVE;
}

gboolean OnDeleteEvent(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer data) {
  auto* c = static_cast<CloseFlush*>(data);
  if (c->waiting) return FALSE;  // asked twice: close now
  c->waiting = true;
  c->timeout = g_timeout_add(kCloseWaitMs, OnTimeout, c);
  // The view is referenced until the call answers, even if the window goes first.
  webkit_web_view_call_async_javascript_function(c->view, kAskPage, -1, nullptr, nullptr, nullptr,
                                                 nullptr, OnPageDone, c);
  return TRUE;
}

void OnDestroy(GtkWidget* /*window*/, gpointer data) {
  auto* c = static_cast<CloseFlush*>(data);
  c->destroyed = true;
  if (c->timeout != 0) {
    g_source_remove(c->timeout);
    c->timeout = 0;
  }
  // The page's answer may still come: the struct stays until it has.
  if (!c->waiting) delete c;
}

}  // namespace

void InstallCloseFlush(GtkWindow* window, WebKitWebView* view) {
  assert(window && view);
  auto* c = new CloseFlush{window, view};
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), c);
  g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), c);
}

}  // namespace quotes::shell
