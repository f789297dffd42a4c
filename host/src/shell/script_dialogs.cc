/*
 * Replaces WebKit's script dialogs with GTK message dialogs that are answered asynchronously.
 * OnScriptDialog builds the dialog and keeps a reference to the page's dialog in a heap-allocated
 * Pending. It then returns so that WebKit waits. OnResponse later hands over the answer, closes
 * the page's dialog, frees the Pending and destroys the GTK dialog.
 */
#include "script_dialogs.h"

#include <memory>

#include "glib_ptr.h"
#include "window_config.h"

namespace quotes::shell {
namespace {

// What a shown dialog needs when it is answered; owns a reference to the
// page's dialog until then.
struct Pending {
  GPtr<WebKitScriptDialog, &webkit_script_dialog_unref> dialog;
  GtkWidget* entry;  // the prompt's text field, else null
};

// Hands the user's answer to the page; closing the window counts as Cancel.
void OnResponse(GtkDialog* box, gint response, gpointer data) {
  // From here the Pending, and the page-dialog reference it holds, belong to this handler.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  WebKitScriptDialog* dialog = pending->dialog.get();
  // Every response other than OK counts as a refusal, including the delete event.
  const bool ok = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, ok);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // A cancelled prompt leaves the text unset: the page receives null.
      if (ok)
        webkit_script_dialog_prompt_set_text(dialog, gtk_entry_get_text(GTK_ENTRY(pending->entry)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  // The page's dialog is closed while the reference in Pending still keeps it alive; only then is
  // that reference dropped.
  webkit_script_dialog_close(dialog);
  pending.reset();
  gtk_widget_destroy(GTK_WIDGET(box));
}

gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer /*user_data*/) {
  // WebDriver answers only the dialogs WebKit draws itself.
  if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;

  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // When the view is not inside a window yet, its topmost ancestor is not a toplevel, and the
  // dialog is shown without a parent.
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  GtkWidget* box = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), window::kTitle);
  if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
    gtk_dialog_add_button(GTK_DIALOG(box), "_OK", GTK_RESPONSE_OK);
  } else if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_Leave", GTK_RESPONSE_CANCEL, "_Stay", GTK_RESPONSE_OK,
                           nullptr);
  } else {
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK,
                           nullptr);
  }
  // Enter answers OK, and in a prompt the entry activates this default.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

  // The extra reference keeps the page's dialog alive after this handler returns.
  auto* pending = new Pending{
      GPtr<WebKitScriptDialog, &webkit_script_dialog_unref>(webkit_script_dialog_ref(dialog)),
      nullptr};  // OnResponse's
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    pending->entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(pending->entry),
                       webkit_script_dialog_prompt_get_default_text(dialog));
    gtk_entry_set_activates_default(GTK_ENTRY(pending->entry), TRUE);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
    gtk_container_add(GTK_CONTAINER(area), pending->entry);
    gtk_widget_show(pending->entry);
  }
  g_signal_connect(box, "response", G_CALLBACK(OnResponse), pending);
  gtk_widget_show(box);
  // TRUE marks the dialog as handled: WebKit draws none and waits for webkit_script_dialog_close.
  return TRUE;
}

}  // namespace

void InstallScriptDialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
}

}  // namespace quotes::shell
