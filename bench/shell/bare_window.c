/* The least a WebKitGTK program can be: one window, one web view on an empty
 * page served from a custom scheme, and one script message answered.
 * It is the yardstick for the quotes program's start-up time and memory.
 *
 * Prints "bare: first bridge reply" to stderr once the page's message has
 * been answered. Closing the window exits 0. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>bare</title></head><body>"
    "<script>window.webkit.messageHandlers.bench.postMessage('ping').then(() => {});</script>"
    "</body></html>";

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, NULL);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "\"pong\"");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  static gboolean first = TRUE;
  if (first) {
    first = FALSE;
    g_printerr("bare: first bridge reply\n");
  }
  return TRUE;
}

int main(void) {
  g_set_prgname("bare-window");
  if (!gtk_init_check(NULL, NULL)) return 101;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://app/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
