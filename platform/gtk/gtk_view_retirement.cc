#include "platform/gtk/gtk_view_retirement.h"

#include <gtk/gtk.h>

#include <set>

namespace platform::gtk {
namespace {

// Longest wait for the page's unload; a page whose handlers take longer is ended regardless.
constexpr guint kUnloadDeadlineMs = 2000;

class RetiringView {
 public:
  explicit RetiringView(WebKitWebView* view);
  ~RetiringView();
  RetiringView(const RetiringView&) = delete;
  RetiringView& operator=(const RetiringView&) = delete;

  // Ends the view's web process and lets the view go; deletes this.
  void Finish(bool end_web_process);

 private:
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri,
                               GError* error, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static gboolean OnAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request,
                                 gpointer self);
  static gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self);
  // The deadline, or the page's unload done: the view goes outside of any of its signals.
  static gboolean OnDue(gpointer self);

  WebKitWebView* view_;  // referenced
  guint due_ = 0;        // the source that finishes the retirement
};

std::set<RetiringView*>& Retiring() {
  static std::set<RetiringView*> retiring;
  return retiring;
}

RetiringView::RetiringView(WebKitWebView* view) : view_(WEBKIT_WEB_VIEW(g_object_ref(view))) {
  Retiring().insert(this);
  GtkWidget* widget = GTK_WIDGET(view_);
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
    gtk_container_remove(GTK_CONTAINER(parent), widget);
  }
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view_, "authenticate", G_CALLBACK(OnAuthenticate), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(OnPermissionRequest), this);
  due_ = g_timeout_add(kUnloadDeadlineMs, OnDue, this);
  webkit_web_view_load_uri(view_, "about:blank");
}

RetiringView::~RetiringView() {
  Retiring().erase(this);
  if (due_ != 0) g_source_remove(due_);
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
}

void RetiringView::Finish(bool end_web_process) {
  g_signal_handlers_disconnect_by_data(view_, this);
  if (end_web_process) webkit_web_view_terminate_web_process(view_);
  delete this;
}

void RetiringView::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* retiring = static_cast<RetiringView*>(self);
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_source_remove(retiring->due_);
  retiring->due_ = g_idle_add(OnDue, retiring);
}

// A failed load finishes as well (load-changed follows with FINISHED); nothing to show.
gboolean RetiringView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError*,
                                    gpointer) {
  return TRUE;
}

// The page is on its way out: it may be left, and nothing it asks is shown.
gboolean RetiringView::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  }
  return TRUE;
}

gboolean RetiringView::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                      gpointer) {
  webkit_authentication_request_cancel(request);
  return TRUE;
}

gboolean RetiringView::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                           gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean RetiringView::OnDue(gpointer self) {
  auto* retiring = static_cast<RetiringView*>(self);
  retiring->due_ = 0;
  retiring->Finish(true);
  return G_SOURCE_REMOVE;
}

}  // namespace

void RetireWebView(WebKitWebView* view) {
  new RetiringView(view);
}

void FinishRetiringWebViews() {
  while (!Retiring().empty()) (*Retiring().begin())->Finish(false);
}

}  // namespace platform::gtk
