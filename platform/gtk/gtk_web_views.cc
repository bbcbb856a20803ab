// Web views of the GTK backend: WebKitWebViews sharing one web context (gtk_web_context.cc),
// reporting completed navigations of every frame and optionally offering window.external to their
// pages (gtk_page_reports.cc), and asking the view's page policy (page_policy.h) what their pages
// may do: which addresses the top document may show, full screen, silent answers, drops from
// other programs, running while hidden, sound without a click. New windows, downloads, printing
// and the context menu: gtk_page_requests.cc.
//
// Page events reach the product only as queued messages (Runtime::Post): a handler of the
// product may run a nested loop that destroys the very view whose signal is being emitted.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/log.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_drawing_path.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_view_retirement.h"
#include "platform/gtk/gtk_web_view_state.h"

namespace platform::gtk {
namespace {

// Where each view keeps what the backend knows about it: its object data under this key.
constexpr char kStateKey[] = "kelvarin-web-view";

// The host pages show no scroll bars; they can still be scrolled with the wheel and keys.
constexpr char kNoScrollBarsStyle[] =
    "html { scrollbar-width: none !important; }\n"
    "::-webkit-scrollbar { display: none !important; }\n";

WebViewState* FindState(GtkBackend& backend, WindowId view) {
  NativeWindow* window = backend.Find(view);
  if (!window || !window->widget ||
      backend.runtime().ControlKindOf(view) != ControlKind::kWebView) {
    return nullptr;
  }
  return StateOfView(WEBKIT_WEB_VIEW(window->widget.get()));
}

// --- Silent answers ---

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer state) {
  if (!static_cast<WebViewState*>(state)->policy().silent) return FALSE;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);  // the page may be left
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:  // no text set: the prompt answers null
      break;
  }
  return TRUE;
}

gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer state) {
  if (!static_cast<WebViewState*>(state)->policy().silent) return FALSE;
  webkit_permission_request_deny(request);
  return TRUE;
}

// Goes on without credentials, as a browser does when its log-in box is cancelled: the page
// gets the server's refusal (401) instead of an aborted load.
gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer state) {
  if (!static_cast<WebViewState*>(state)->policy().silent) return FALSE;
  webkit_authentication_request_authenticate(request, nullptr);
  return TRUE;
}

// Invalid TLS certificates are refused by the context's policy; the view's error page says so
// and offers no way to accept them (PageFailures).

// The product reloads its page after a crash, as long as the view's crash budget allows, and
// after a related view's recovery ended the process they share (PageFailures::AfterProcessEnded).
void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  if (!state.failures.AfterProcessEnded(ProcessEndOf(reason))) return;
  state.backend.runtime().Post(Message::For(state.id, MessageKind::kWebProcessGone));
}

// --- Drops ---

// Unless the policy takes them, drags that come from other programs (a file manager's files, a
// browser's links, any text) never reach the engine: a drop the page does not take itself would
// navigate the view to what was dropped, a local file included. Drags the page starts in its own
// view go on as usual, so its drag and drop keeps working.
bool RefusedDrag(GtkWidget* view, GdkDragContext* context, gpointer state) {
  return gtk_drag_get_source_widget(context) != view &&
         !static_cast<WebViewState*>(state)->policy().drops_from_outside;
}

gboolean OnDragMotion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                      gpointer state) {
  if (!RefusedDrag(view, context, state)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);  // nothing may be dropped here
  return TRUE;
}

gboolean OnDragDrop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                    gpointer state) {
  if (!RefusedDrag(view, context, state)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

// The engine saw no motion of such a drag, so it hears nothing of its end either.
void OnDragLeave(GtkWidget* view, GdkDragContext* context, guint, gpointer state) {
  if (RefusedDrag(view, context, state)) g_signal_stop_emission_by_name(view, "drag-leave");
}

// --- Full screen ---

// The page enters full screen (`enter`) or leaves it: by script, or through the engine's own
// Escape key. The engine would make the whole top-level full screen by itself; the window's
// owner decides instead, told by a message. Views whose policy refuses it never enter (the API is
// off).
template <bool enter>
gboolean OnFullScreenChange(WebKitWebView*, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  if (!(enter ? state.policy().full_screen : state.page_full_screen)) return TRUE;
  state.page_full_screen = enter;
  state.backend.runtime().Post(Message::For(
      state.id, enter ? MessageKind::kPageEnterFullScreen : MessageKind::kPageLeaveFullScreen));
  return TRUE;
}

// Run in our own script world, where page script cannot have replaced the document's methods.
constexpr char kLeaveFullScreenScript[] =
    "if (document.fullscreenElement) document.exitFullscreen();";

// --- Navigation decisions ---

// The top document's loads, whoever started them, judged by the policy's may_show. Only the
// response decision says whether a load is the top document's (navigation actions of frames and
// of the top document look alike); ignoring it there cancels the load before anything of it is
// shown, and the page stays as it was. Frames load what their page chooses: the engine's own
// rules hold for them.
gboolean OnDecideNavigationPolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
    return FALSE;
  }
  const NavigationDecider& may_show = static_cast<WebViewState*>(data)->policy().may_show;
  if (!may_show) return FALSE;
  const char* uri =
      webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response_decision));
  if (may_show(uri ? uri : "")) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// --- What is fixed when the view is made ---

// The engine's switch that slows the timers of pages in hidden windows to one a second.
constexpr char kHiddenPageTimerThrottling[] = "HiddenPageDOMTimerThrottling";

// A page that runs while hidden keeps going while its window is hidden, minimized or covered: its
// timers, network and audio go on as when it is shown (animation frames still pause while nothing
// shows).
void KeepTimersAtFullSpeed(WebKitSettings* settings) {
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), kHiddenPageTimerThrottling) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
      return;
    }
  }
  LogLine({"this web engine cannot keep a hidden page's timers at full speed"});
}

// Settings of its own for each view, as its policy wants them.
Owned<WebKitSettings> SettingsFor(const PagePolicy& policy) {
  Owned<WebKitSettings> settings = NewSettingsOnDrawingPath();
  if (policy.run_while_hidden) KeepTimersAtFullSpeed(settings.get());
  // The Fullscreen API is off for pages that may not go full screen.
  webkit_settings_set_enable_fullscreen(settings.get(), policy.full_screen);
  return settings;
}

// Without autoplay_with_sound the engine's default, where only muted media play by themselves.
Owned<WebKitWebsitePolicies> WebsitePoliciesFor(const PagePolicy& policy) {
  if (!policy.autoplay_with_sound)
    return Owned<WebKitWebsitePolicies>(webkit_website_policies_new());
  return Owned<WebKitWebsitePolicies>(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
}

}  // namespace

WebViewState* StateOfView(WebKitWebView* view) {
  return static_cast<WebViewState*>(g_object_get_data(G_OBJECT(view), kStateKey));
}

const PagePolicy& PolicyOfView(WebKitWebView* view) {
  static const PagePolicy kDefaults;
  const WebViewState* state = StateOfView(view);
  return state ? state->policy() : kDefaults;
}

GtkWidget* GtkBackend::CreateWebView(NativeWindow& control, const ControlSpec& request) {
  const PagePolicy& policy = request.page_policy;
  // The first view makes the web context, which waits for the sandbox's trial run, and needs
  // the drawing path: both after the first frame. The path's probe runs while the engine starts.
  ShowFirstFrames();
  StartDrawingPathProbe();
  // One content manager per view: window.external is given to some views only.
  Owned<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  Owned<WebKitSettings> settings = SettingsFor(policy);
  Owned<WebKitWebsitePolicies> website_policies = WebsitePoliciesFor(policy);
  // A related view takes the context of the view it is related to, which is the shared one.
  WebKitWebView* related = RelatedView(*this, request);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager.get(), "settings", settings.get(),
      "website-policies", website_policies.get(), related ? "related-view" : "web-context",
      related ? static_cast<gpointer>(related) : static_cast<gpointer>(SharedWebContext()),
      nullptr));
  auto* state = new WebViewState(*this, control.id, view);
  state->process = WebProcessFor(related);
  g_object_set_data_full(G_OBJECT(view), kStateKey, state,
                         [](gpointer data) { delete static_cast<WebViewState*>(data); });

  g_autoptr(WebKitUserStyleSheet) style =
      webkit_user_style_sheet_new(kNoScrollBarsStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(manager.get(), style);

  ReportNavigations(*state);
  ConnectPageRequests(view);
  if (policy.zoom) AllowZoom(view);
  state->OnViewSignal("decide-policy", G_CALLBACK(OnDecideNavigationPolicy));
  state->OnViewSignal("script-dialog", G_CALLBACK(OnScriptDialog));
  state->OnViewSignal("permission-request", G_CALLBACK(OnPermissionRequest));
  state->OnViewSignal("authenticate", G_CALLBACK(OnAuthenticate));
  state->OnViewSignal("web-process-terminated", G_CALLBACK(OnWebProcessTerminated));
  state->OnViewSignal("drag-motion", G_CALLBACK(OnDragMotion));
  state->OnViewSignal("drag-drop", G_CALLBACK(OnDragDrop));
  state->OnViewSignal("drag-leave", G_CALLBACK(OnDragLeave));
  state->OnViewSignal("enter-fullscreen", G_CALLBACK(OnFullScreenChange<true>));
  state->OnViewSignal("leave-fullscreen", G_CALLBACK(OnFullScreenChange<false>));
  if (request.related_view != kNoWindow) ReportPopUpPage(*state);
  DressForLoading(view);
  return GTK_WIDGET(view);
}

void GtkBackend::ReleaseWebView(NativeWindow& control) {
  // Deleting the state disconnects every handler: nothing is reported while the view goes.
  const bool last_of_process = StateOfView(WEBKIT_WEB_VIEW(control.widget.get()))->process->Leave();
  g_object_set_data(G_OBJECT(control.widget.get()), kStateKey, nullptr);
  RetireWebView(std::move(control.widget), last_of_process);  // which destroys it
}

WebViewControl* GtkBackend::ControlOf(WindowId view) {
  return FindState(*this, view);
}

void WebViewState::Navigate(const std::string& url) {
  // WebKit takes any text: an empty address loads about:blank, one it cannot parse shows its
  // error page ("The URL can't be shown"), each reported as a completed navigation of about:blank.
  if (top_trust) top_trust->OnOwnLoad();
  // The engine's first load blocks for as long as its web process takes to start: a window that is
  // on its way to the screen gets its frame before, not after.
  backend.ShowFirstFrames();
  webkit_web_view_load_uri(view, url.c_str());
}

void WebViewState::LoadHtml(const std::string& html, const std::string& base_uri) {
  webkit_web_view_load_html(view, html.c_str(), base_uri.empty() ? nullptr : base_uri.c_str());
}

void WebViewState::LeaveFullScreen() {
  if (!page_full_screen) return;
  webkit_web_view_evaluate_javascript(view, kLeaveFullScreenScript, -1, kReportWorld, nullptr,
                                      nullptr, nullptr, nullptr);
}

void WebViewState::ExposeExternal(const std::vector<ExternalMethod>& methods,
                                  FrameRule own_frames) {
  if (!external) OfferExternal(*this, methods, std::move(own_frames));
}

}  // namespace platform::gtk
