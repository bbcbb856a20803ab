#include "platform/gtk/gtk_view_retirement.h"

#include <gtk/gtk.h>

#include <set>

#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {
namespace {

// Longest wait for the page's unload; a page whose handlers take longer is ended regardless.
constexpr guint kUnloadDeadlineMs = 2000;

class RetiringView {
 public:
  RetiringView(OwnedWidget view, bool end_process);
  ~RetiringView();
  RetiringView(const RetiringView&) = delete;
  RetiringView& operator=(const RetiringView&) = delete;

  // Ends the view's web process, when it may, and lets the view go; deletes this.
  void Finish();

 private:
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  // The deadline, or the page's unload done: the view goes outside of any of its signals.
  static gboolean OnDue(gpointer self);

  WebKitWebView* web_view() const { return WEBKIT_WEB_VIEW(view_.get()); }

  OwnedWidget view_;
  bool end_process_;
  SignalConnection load_handler_;
  SourceId due_;  // the source that finishes the retirement
};

// A failed load finishes as well (load-changed follows with FINISHED); nothing to show.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError*, gpointer) {
  return TRUE;
}

// The page is on its way out: it may be left, and nothing it asks is shown.
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  }
  return TRUE;
}

gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
  webkit_authentication_request_cancel(request);
  return TRUE;
}

gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

std::set<RetiringView*>& Retiring() {
  static std::set<RetiringView*> retiring;
  return retiring;
}

RetiringView::RetiringView(OwnedWidget view, bool end_process)
    : view_(std::move(view)), end_process_(end_process) {
  Retiring().insert(this);
  if (GtkWidget* parent = gtk_widget_get_parent(view_.get())) {
    gtk_container_remove(GTK_CONTAINER(parent), view_.get());
  }
  // The view's other handlers need nothing of this object's and stay until the view goes.
  load_handler_ = SignalConnection(view_.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_.get(), "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
  g_signal_connect(view_.get(), "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
  g_signal_connect(view_.get(), "authenticate", G_CALLBACK(OnAuthenticate), nullptr);
  g_signal_connect(view_.get(), "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
  due_.reset(g_timeout_add(kUnloadDeadlineMs, OnDue, this));
  webkit_web_view_load_uri(web_view(), "about:blank");
}

// The members then remove the source, disconnect the handlers and destroy the view.
RetiringView::~RetiringView() {
  Retiring().erase(this);
}

void RetiringView::Finish() {
  load_handler_ = {};
  if (end_process_) webkit_web_view_terminate_web_process(web_view());
  delete this;
}

void RetiringView::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* retiring = static_cast<RetiringView*>(self);
  if (event != WEBKIT_LOAD_FINISHED) return;
  retiring->due_.reset(g_idle_add(OnDue, retiring));
}

gboolean RetiringView::OnDue(gpointer self) {
  auto* retiring = static_cast<RetiringView*>(self);
  retiring->due_.release();
  retiring->Finish();
  return G_SOURCE_REMOVE;
}

}  // namespace

void RetireWebView(OwnedWidget view, bool end_process) {
  new RetiringView(std::move(view), end_process);
}

void FinishRetiringWebViews() {
  while (!Retiring().empty()) (*Retiring().begin())->Finish();
}

}  // namespace platform::gtk
