// Web views of the GTK backend: WebKitWebViews sharing one web context with persistent website
// data, reporting completed navigations of every frame, optionally offering window.external to
// their pages, and answering script dialogs, permission and authentication requests without any
// dialog while silent, and keeping the game page to game addresses. New windows, downloads,
// printing and the context menu: gtk_page_requests.cc.
//
// Page events reach the product only as queued messages (Runtime::Post): a handler of the
// product may run a nested loop that destroys the very view whose signal is being emitted.
#include "platform/api/log.h"
#include "platform/api/page_bridge.h"
#include "platform/api/page_failure.h"
#include "platform/api/top_document_trust.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_cookie_limits.h"
#include "platform/gtk/gtk_drawing_path.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_page_failures.h"
#include "platform/gtk/gtk_sandbox.h"
#include "platform/gtk/gtk_stuck_reload.h"
#include "platform/gtk/gtk_user_folders.h"
#include "platform/gtk/gtk_view_retirement.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::gtk {
namespace {

// Where each view keeps what the backend knows about it: its object data under this key.
constexpr char kStateKey[] = "kelvarin-web-view";

// Navigation reports and window.external calls reach the program from a script world of our
// own: page script can neither see nor forge what that world reports, such as the origin of the
// frame that calls. window.external lives in the page's world, where page script calls it; it
// hands each call over to our world in the same frame as a DOM event (events reach the
// listeners of every world), and our world posts it on with the frame's origin.
// The scripts below name the handlers and the event as well.
constexpr char kReportWorld[] = "kelvarin";
constexpr char kNavigationHandler[] = "kelvarinNavigation";
constexpr char kExternalHandler[] = "kelvarinExternal";
constexpr char kActivationHandler[] = "kelvarinActivation";
// The built-in error page's Retry button; heeded only while that page is shown.
constexpr char kRetryHandler[] = "kelvarinRetry";
// Its button that clears a refused site's stored data; heeded only with the token that page was
// given (see PageFailures::OnClearPressed).
constexpr char kClearSiteDataHandler[] = "kelvarinClearSiteData";

// The host pages show no scroll bars; they can still be scrolled with the wheel and keys.
constexpr char kNoScrollBarsStyle[] =
    "html { scrollbar-width: none !important; }\n"
    "::-webkit-scrollbar { display: none !important; }\n";

// The scripts below are functions of the bridge's limits (page_bridge.h); WithLimits calls
// them with the numbers, so that C++ and script hold one value for each limit.

// Reports each document when it starts, in every frame, and again when it comes back from the
// back-forward cache (no new document starts then).
constexpr char kNavigationScript[] = R"js(((maxText) => {
  const handler = window.webkit.messageHandlers.kelvarinNavigation;
  const report = () => {
    const url = location.href;
    if (url.length > maxText) return;
    handler.postMessage({kind: 'navigate', top: window === window.top, url});
  };
  report();
  addEventListener('pageshow', (event) => { if (event.persisted) report(); });
}))js";

// window.external with the methods its view's owner names, in the page's world. Each argument is
// converted to text here, in the page: numbers as String(n), objects through their own string
// conversion (a conversion that throws is reported as failed). A method's declared parameters
// that a call leaves out are sent as undefined; calls with more than the bridge takes are not
// sent. The property is non-configurable
// and read-only, so the page can neither replace nor delete it, and it takes the place of any
// window.external the engine itself might offer. The call is dispatched on the frame's window with
// the functions as they were before any page script ran.
constexpr char kExternalScript[] = R"js(((maxText, maxArgs, methods) => {
  const dispatch = EventTarget.prototype.dispatchEvent.bind(window);
  const CallEvent = CustomEvent;
  const stringify = JSON.stringify;
  const toText = String;
  const text = (kind, value) => {
    const converted = toText(value);
    return converted.length > maxText ? {kind: 'failed'} : {kind, text: converted};
  };
  const tag = (value) => {
    switch (typeof value) {
      case 'undefined': return {kind: 'undefined'};
      case 'string': return text('string', value);
      case 'number':
      case 'bigint': return text('number', value);
      case 'boolean': return text('boolean', value);
      default:
        if (value === null) return {kind: 'null'};
        try {
          return text('object', value);
        } catch (error) {
          return {kind: 'failed'};
        }
    }
  };
  const external = {};
  for (const {name, parameters} of methods) {
    // A method as an object literal would have it: named, and no constructor.
    external[name] = {
      [name](...args) {
        if (args.length > maxArgs) return;
        const count = args.length < parameters ? parameters : args.length;
        const tagged = [];
        for (let i = 0; i < count; ++i) tagged[i] = tag(args[i]);
        dispatch(new CallEvent('kelvarin-external',
                               {detail: stringify({method: name, args: tagged})}));
      },
    }[name];
  }
  Object.freeze(external);
  Object.defineProperty(window, 'external',
                        {value: external, configurable: false, enumerable: true, writable: false});
}))js";

// Our world's side of window.external, in every frame: takes the frame's calls and posts them
// with what this world reads of the frame. self.origin is the frame's own origin ("null" in
// sandboxed and data: frames); location.ancestorOrigins lists those of the frames around it.
// The listener captures and is added before any page script runs, so it hears every call. Calls
// of frames nested deeper than the bridge takes are not sent.
constexpr char kExternalBridgeScript[] = R"js(((maxAncestors) => {
  const handler = window.webkit.messageHandlers.kelvarinExternal;
  addEventListener('kelvarin-external', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    let call;
    try {
      call = JSON.parse(detail);
    } catch (error) {
      return;
    }
    if (call === null || typeof call !== 'object') return;
    const ancestors = Array.from(location.ancestorOrigins);
    if (ancestors.length > maxAncestors) return;
    handler.postMessage({
      kind: 'external',
      method: call.method,
      args: call.args,
      top: window === window.top,
      origin: self.origin,
      ancestors,
    });
  }, true);
}))js";

// Our world's report of the user's first press (a button or a key) in each frame other than the
// top document: the engine lets a frame of another site navigate the top only after one, so the
// program learns of every frame that could have (TopDocumentTrust). Only presses the engine
// dispatched count (isTrusted); the listeners capture and are added before any page script runs,
// so page script can neither hide a press from them nor make one up. A frame nested deeper than
// the bridge takes is reported with no ancestors, which no site's frames have.
constexpr char kActivationScript[] = R"js(((maxAncestors) => {
  if (window === window.top) return;
  const handler = window.webkit.messageHandlers.kelvarinActivation;
  const report = (event) => {
    if (!event.isTrusted) return;
    removeEventListener('pointerdown', report, true);
    removeEventListener('keydown', report, true);
    const ancestors = Array.from(location.ancestorOrigins);
    handler.postMessage({
      kind: 'activation',
      origin: self.origin,
      ancestors: ancestors.length > maxAncestors ? [] : ancestors,
    });
  };
  addEventListener('pointerdown', report, true);
  addEventListener('keydown', report, true);
}))js";

// The script `function` called with `limits`.
// `data`, when given, is one more argument after the limits: a JSON value.
std::string WithLimits(std::string_view function, std::initializer_list<std::size_t> limits,
                       std::string_view data = {}) {
  std::string arguments;
  for (const std::size_t limit : limits) {
    arguments += (arguments.empty() ? "" : ", ") + std::to_string(limit);
  }
  if (!data.empty()) arguments += std::string(", ") + std::string(data);
  return std::string(function) + '(' + arguments + ");";
}

// The methods of window.external as the page's script takes them: [{name, parameters}...].
std::string MethodsJson(const std::vector<ExternalMethod>& methods) {
  std::string json;
  for (const ExternalMethod& method : methods) {
    json += json.empty() ? "[" : ",";
    json += "{\"name\":" + JsonString(method.name) +
            ",\"parameters\":" + std::to_string(method.parameters) + "}";
  }
  return json.empty() ? "[]" : json + "]";
}

struct WebViewState {
  WebViewState(GtkBackend& backend, WindowId id, WebKitWebView* view)
      : backend(backend),
        id(id),
        view(view),
        loads(view),
        failures(view, loads, backend.error_page_texts()) {}
  WebKitUserContentManager* manager() { return webkit_web_view_get_user_content_manager(view); }
  // Handles messages of `handler` with `callback`. The content manager may outlive the view.
  void OnScriptMessages(const char* handler, GCallback callback) {
    const std::string signal = std::string("script-message-received::") + handler;
    handlers.emplace_back(manager(), signal.c_str(), callback, this);
  }
  void OnViewSignal(const char* signal, GCallback callback) {
    handlers.emplace_back(view, signal, callback, this);
  }

  GtkBackend& backend;
  WindowId id;
  WebKitWebView* view;  // not owned: the state lives in the view's object data
  RecoveringLoads loads;
  PageFailures failures;
  bool silent = false;
  bool external = false;
  std::vector<ExternalMethod> external_methods;  // what window.external offers, when `external`
  bool full_screen_allowed = false;
  bool page_full_screen = false;        // the page shows an element in full screen
  NavigationDecider decide_navigation;  // judges the top document's addresses when set
  // Of views that offer window.external: whether their top document is their page's own doing.
  std::optional<TopDocumentTrust> top_trust;
  // Disconnected first when the state goes, before any of the above.
  std::vector<SignalConnection> handlers;
};

WebViewState* FindState(GtkBackend& backend, WindowId view) {
  NativeWindow* window = backend.Find(view);
  if (!window || !window->widget ||
      backend.runtime().ControlKindOf(view) != ControlKind::kWebView) {
    return nullptr;
  }
  return static_cast<WebViewState*>(g_object_get_data(G_OBJECT(window->widget.get()), kStateKey));
}

// --- Shared web context ---

// Makes `path` a directory readable by the user alone (it holds cookies and other credentials)
// and proves that data can be written in it. False, with errno set, when it cannot be used:
// something else stands there, a parent cannot be written, the file system is read-only (which
// holds for root as well), full, or over the user's quota. An empty file can still be made on a
// full file system, so the probe writes a block of data.
bool MakePrivateDirectory(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0 || g_chmod(path.c_str(), 0700) != 0) {
    return false;
  }
  g_autofree gchar* probe = g_build_filename(path.c_str(), ".write-test-XXXXXX", nullptr);
  const int fd = g_mkstemp(probe);
  if (fd < 0) return false;
  static constexpr char kBlock[4096] = {};
  const ssize_t written = write(fd, kBlock, sizeof kBlock);
  const int problem = written < 0                                          ? errno
                      : static_cast<std::size_t>(written) == sizeof kBlock ? 0
                                                                           : ENOSPC;
  close(fd);
  g_unlink(probe);
  errno = problem;
  return problem == 0;
}

// The data and cache folders, when the shared context found them unusable.
std::optional<std::string> unusable_data_folder;
std::optional<std::string> unusable_cache_folder;
// Where the shared context set a damaged cookie store aside.
std::optional<std::string> damaged_cookie_store;

// The cache folder for this run: the program's own, or a private temporary folder in place of
// one that cannot be used (kept in unusable_cache_folder).
std::string UsableCacheFolder() {
  g_autofree gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), "kelvarin", nullptr);
  if (std::optional<std::string> broken = ReplacedProgramFolder(BaseFolder::kCache)) {
    unusable_cache_folder = broken;
    MakePrivateDirectory(cache_dir);  // in the temporary folder that stands in for the user's
    return cache_dir;
  }
  if (MakePrivateDirectory(cache_dir)) return cache_dir;
  LogLine({"cannot use the cache folder ", cache_dir, ": ", g_strerror(errno)});
  unusable_cache_folder = cache_dir;
  return MakeTemporaryFolder().value_or(cache_dir);
}

// One context for every view of the process, with persistent website data, so that a login made
// in the launcher page is known to the game page and survives a restart. When the data folder
// cannot be used, the data is kept in memory instead: the views work, logins last this run. A
// cache folder that cannot be used is replaced by a temporary one.
//
// Cookies are kept within a browser's limits (gtk_cookie_limits.h). They are accepted from every
// site, third parties included: publishers' launcher pages commonly sign in through a login
// frame of another site, and the session that frame sets must reach the game page. The views show
// only the publisher's pages, never arbitrary browsing.
WebKitWebContext* CreateSharedContext() {
  const std::string data_dir = ProgramDataFolder();
  const std::string cache_dir = UsableCacheFolder();
  Owned<WebKitWebsiteDataManager> data;
  const std::optional<std::string> replaced_data = ReplacedProgramFolder(BaseFolder::kData);
  const bool persistent = !replaced_data && MakePrivateDirectory(data_dir);
  if (persistent) {
    data.reset(webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                               "base-cache-directory", cache_dir.c_str(), nullptr));
  } else {
    if (!replaced_data) LogLine({"cannot use the data folder ", data_dir, ": ", g_strerror(errno)});
    unusable_data_folder = replaced_data.value_or(data_dir);
    data.reset(webkit_website_data_manager_new_ephemeral());
  }
  webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context);
  if (persistent) {
    g_autofree gchar* cookie_file = g_build_filename(data_dir.c_str(), "cookies.sqlite", nullptr);
    damaged_cookie_store = PrepareCookieFile(cookie_file);
    webkit_cookie_manager_set_persistent_storage(cookies, cookie_file,
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  KeepCookiesWithinLimits(cookies);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  ConfineWebProcesses(context, cache_dir);
  SendDownloadsToUserBrowser(context);
  return context;
}

WebKitWebContext* SharedContext() {
  static WebKitWebContext* const context = CreateSharedContext();
  return context;
}

// --- Reports of page script ---

// Copies a script message into a PageValue within the bridge's limits, so that a page cannot
// make the program copy a huge string, a long list or a deep object whole: see
// kPageReportMembers. One copier for each message: its text budget is the message's.
class PageValueCopier {
 public:
  PageValue Copy(JSCValue* value, std::size_t depth = 0) {
    if (jsc_value_is_boolean(value)) return {jsc_value_to_boolean(value) != FALSE};
    if (jsc_value_is_number(value)) return {jsc_value_to_double(value)};
    if (jsc_value_is_string(value)) return CopyText(value);
    if (!jsc_value_is_object(value)) return {};  // null or undefined
    if (depth >= kMaxPageNesting) return {PageValue::Uncopied{}};
    if (jsc_value_is_array(value)) return CopyList(value, depth);
    PageValue::Object members;
    for (const char* name : kPageReportMembers) {
      if (!jsc_value_object_has_property(value, name)) continue;
      Owned<JSCValue> member(jsc_value_object_get_property(value, name));
      members.emplace(name, Copy(member.get(), depth + 1));
    }
    return {std::move(members)};
  }

 private:
  // Strings are measured before they are copied: their UTF-16 length, which the engine knows
  // without converting them, is never more than their length in UTF-8.
  PageValue CopyText(JSCValue* string) {
    if (!(Length(string) <= kMaxPageText)) return {PageValue::LongText{}};
    g_autofree gchar* text = jsc_value_to_string(string);
    const std::size_t size = text ? std::strlen(text) : 0;
    if (size > kMaxPageText) return {PageValue::LongText{}};
    if (size > text_left_) return {PageValue::Uncopied{}};
    text_left_ -= size;
    return {std::string(text ? text : "", size)};
  }

  PageValue CopyList(JSCValue* array, std::size_t depth) {
    const double length = Length(array);
    if (!(length >= 0 && length <= kMaxPageListItems)) return {PageValue::Uncopied{}};
    PageValue::List items;
    for (guint i = 0; i < static_cast<guint>(length); ++i) {
      Owned<JSCValue> item(jsc_value_object_get_property_at_index(array, i));
      items.push_back(Copy(item.get(), depth + 1));
    }
    return {std::move(items)};
  }

  static double Length(JSCValue* value) {
    Owned<JSCValue> length(jsc_value_object_get_property(value, "length"));
    return jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : -1;
  }

  std::size_t text_left_ = kMaxPageMessageText;
};

PageReport ReadNavigation(const WebViewState&, const PageValue& report) {
  return ReadNavigationReport(report);
}

PageReport ReadExternal(const WebViewState& state, const PageValue& report) {
  return ReadExternalCall(report, state.external_methods);
}

// Posts what `read` makes of a script message of the view; refused reports are dropped, and so
// is everything from a top document that a frame of another site brought in.
template <PageReport (*read)(const WebViewState&, const PageValue&)>
void OnReportMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  if (!state.failures.ShouldReport()) return;
  if (state.top_trust && !state.top_trust->Trusted()) return;
  PageReport report =
      read(state, PageValueCopier().Copy(webkit_javascript_result_get_js_value(result)));
  auto* message = std::get_if<Message>(&report);
  if (!message) return;
  message->window = state.id;
  state.backend.runtime().Post(std::move(*message));
}

void OnActivationMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  const std::optional<ScriptCaller> frame =
      ReadFrameActivation(PageValueCopier().Copy(webkit_javascript_result_get_js_value(result)));
  if (frame && state.top_trust) state.top_trust->OnFrameActivated(*frame);
}

void OnRetryMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer state) {
  static_cast<WebViewState*>(state)->failures.OnRetryPressed();
}

void OnClearSiteDataMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            gpointer state) {
  const PageValue token = PageValueCopier().Copy(webkit_javascript_result_get_js_value(result));
  if (const auto* text = std::get_if<std::string>(&token.value)) {
    static_cast<WebViewState*>(state)->failures.OnClearPressed(*text);
  }
}

// --- Silent mode ---

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer state) {
  if (!static_cast<WebViewState*>(state)->silent) return FALSE;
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
  if (!static_cast<WebViewState*>(state)->silent) return FALSE;
  webkit_permission_request_deny(request);
  return TRUE;
}

// Goes on without credentials, as a browser does when its log-in box is cancelled: the page
// gets the server's refusal (401) instead of an aborted load.
gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer state) {
  if (!static_cast<WebViewState*>(state)->silent) return FALSE;
  webkit_authentication_request_authenticate(request, nullptr);
  return TRUE;
}

// Invalid TLS certificates are refused by the context's policy; the view's error page says so
// and offers no way to accept them (PageFailures).

// The product reloads its page after a crash, as long as the view's crash budget allows.
void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  // Ended to recover a stuck page, which is loaded again at once.
  if (state.loads.EndingOnPurpose()) return;
  if (!state.failures.AfterProcessEnded(reason)) return;
  state.backend.runtime().Post(Message::For(state.id, MessageKind::kWebProcessGone));
}

// --- Drops ---

// Drags that come from other programs (a file manager's files, a browser's links, any text) never
// reach the engine: a drop the page does not take itself would navigate the view to what was
// dropped, a local file included. Drags the page starts in its own view go on as usual, so its
// drag and drop keeps working.
bool FromOutside(GtkWidget* view, GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) != view;
}

gboolean OnDragMotion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!FromOutside(view, context)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);  // nothing may be dropped here
  return TRUE;
}

gboolean OnDragDrop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!FromOutside(view, context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

// The engine saw no motion of such a drag, so it hears nothing of its end either.
void OnDragLeave(GtkWidget* view, GdkDragContext* context, guint, gpointer) {
  if (FromOutside(view, context)) g_signal_stop_emission_by_name(view, "drag-leave");
}

// --- Full screen ---

// The page enters full screen (`enter`) or leaves it: by script, or through the engine's own
// Escape key. The engine would make the whole top-level full screen by itself; the window's
// owner decides instead, told by a message. Views that do not allow it never enter (the API is
// off).
template <bool enter>
gboolean OnFullScreenChange(WebKitWebView*, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  if (!(enter ? state.full_screen_allowed : state.page_full_screen)) return TRUE;
  state.page_full_screen = enter;
  state.backend.runtime().Post(Message::For(
      state.id, enter ? MessageKind::kPageEnterFullScreen : MessageKind::kPageLeaveFullScreen));
  return TRUE;
}

// --- Navigation decisions ---

// The top document's loads, judged by the view's owner. Only the response decision says whether
// a load is the top document's (navigation actions of frames and of the top document look
// alike); ignoring it there cancels the load before anything of it is shown, and the page stays
// as it was. Frames load what their page chooses: the engine's own rules hold for them.
gboolean OnDecideNavigationPolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
    return FALSE;
  }
  const char* uri =
      webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response_decision));
  auto& state = *static_cast<WebViewState*>(data);
  if (state.decide_navigation(uri ? uri : "")) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Runs `script` in our own world in every frame from the document's start, its reports to
// `handler` taken by `callback`.
void AddReportingScript(WebViewState& state, const char* handler, GCallback callback,
                        const std::string& script) {
  state.OnScriptMessages(handler, callback);
  webkit_user_content_manager_register_script_message_handler_in_world(state.manager(), handler,
                                                                       kReportWorld);
  g_autoptr(WebKitUserScript) reporting = webkit_user_script_new_for_world(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kReportWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(state.manager(), reporting);
}

// --- Who brought the top document ---

// The response for the top document of a view that offers window.external, with the Referer
// the engine gave its request: the address of the document that started the navigation
// (TopDocumentTrust). Only responses say for sure which frame a load is for; the engine then
// decides as it would.
gboolean OnDecideExternalPolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE || !state.failures.ShouldReport()) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const char* uri = webkit_uri_request_get_uri(request);
  state.top_trust->OnTopResponse(uri ? uri : "", referrer ? referrer : "");
  return FALSE;
}

// A new top document, once PageFailures has seen it: the error page is none.
void OnExternalLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || !state.failures.ShouldReport()) return;
  const char* shown = webkit_web_view_get_uri(view);
  const std::string uri = shown ? shown : "";
  const bool was_trusted = state.top_trust->Trusted();
  state.top_trust->OnTopCommitted(uri);
  if (was_trusted && !state.top_trust->Trusted()) {
    LogLine({"ignoring window.external and the hand-over marker in \"", PageText{uri},
             "\": a frame of another site brought it into the launcher page's place"});
  }
}

// --- Game clients ---

// The engine's switch that slows the timers of pages in hidden windows to one a second.
constexpr char kHiddenPageTimerThrottling[] = "HiddenPageDOMTimerThrottling";

// A game keeps running while its window is hidden to the tray, minimized or covered: its timers,
// network and audio go on as when it is shown (animation frames still pause while nothing shows).
void KeepTimersAtFullSpeed(WebKitSettings* settings) {
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), kHiddenPageTimerThrottling) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
      return;
    }
  }
  LogLine({"this web engine cannot keep a hidden game's timers at full speed"});
}

// A game may start its music without a click: the player started the game. Other views keep
// the engine's default, where only muted media play by themselves.
Owned<WebKitWebsitePolicies> PoliciesFor(bool game_client) {
  if (!game_client) return Owned<WebKitWebsitePolicies>(webkit_website_policies_new());
  return Owned<WebKitWebsitePolicies>(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
}

// Run in our own script world, where page script cannot have replaced the document's methods.
constexpr char kLeaveFullScreenScript[] =
    "if (document.fullscreenElement) document.exitFullscreen();";

}  // namespace

std::optional<std::string> GtkBackend::UnusableWebDataFolder() {
  SharedContext();
  return unusable_data_folder;
}

std::optional<std::string> GtkBackend::UnusableWebCacheFolder() {
  SharedContext();
  return unusable_cache_folder;
}

std::optional<std::string> GtkBackend::DamagedCookieStore() {
  SharedContext();
  return damaged_cookie_store;
}

GtkWidget* GtkBackend::CreateWebView(NativeWindow& control, bool game_client) {
  // The first view makes the web context, which waits for the sandbox's trial run.
  ShowFirstFrames();
  Owned<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  // Settings and policies of its own for each view: the game's differ from the launcher's.
  Owned<WebKitSettings> settings(webkit_settings_new());
  ApplyDrawingPath(settings.get());
  if (game_client) KeepTimersAtFullSpeed(settings.get());
  Owned<WebKitWebsitePolicies> policies = PoliciesFor(game_client);
  // One content manager per view: window.external is given to some views only.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", SharedContext(), "user-content-manager", manager.get(),
      "settings", settings.get(), "website-policies", policies.get(), nullptr));
  auto* state = new WebViewState(*this, control.id, view);
  g_object_set_data_full(G_OBJECT(view), kStateKey, state,
                         [](gpointer data) { delete static_cast<WebViewState*>(data); });

  g_autoptr(WebKitUserStyleSheet) style =
      webkit_user_style_sheet_new(kNoScrollBarsStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(manager.get(), style);

  AddReportingScript(*state, kNavigationHandler, G_CALLBACK(OnReportMessage<ReadNavigation>),
                     WithLimits(kNavigationScript, {kMaxPageText}));

  state->OnScriptMessages(kRetryHandler, G_CALLBACK(OnRetryMessage));
  webkit_user_content_manager_register_script_message_handler(manager.get(), kRetryHandler);
  state->OnScriptMessages(kClearSiteDataHandler, G_CALLBACK(OnClearSiteDataMessage));
  webkit_user_content_manager_register_script_message_handler(manager.get(), kClearSiteDataHandler);

  ConnectPageRequests(view);
  state->OnViewSignal("script-dialog", G_CALLBACK(OnScriptDialog));
  state->OnViewSignal("permission-request", G_CALLBACK(OnPermissionRequest));
  state->OnViewSignal("authenticate", G_CALLBACK(OnAuthenticate));
  state->OnViewSignal("web-process-terminated", G_CALLBACK(OnWebProcessTerminated));
  state->OnViewSignal("drag-motion", G_CALLBACK(OnDragMotion));
  state->OnViewSignal("drag-drop", G_CALLBACK(OnDragDrop));
  state->OnViewSignal("drag-leave", G_CALLBACK(OnDragLeave));
  // Pages are refused full screen unless the view's owner allows it.
  webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view), FALSE);
  state->OnViewSignal("enter-fullscreen", G_CALLBACK(OnFullScreenChange<true>));
  state->OnViewSignal("leave-fullscreen", G_CALLBACK(OnFullScreenChange<false>));
  DressForLoading(view);
  return GTK_WIDGET(view);
}

void GtkBackend::ReleaseWebView(NativeWindow& control) {
  // Deleting the state disconnects every handler: nothing is reported while the view goes.
  g_object_set_data(G_OBJECT(control.widget.get()), kStateKey, nullptr);
  RetireWebView(std::move(control.widget));  // which destroys it
}

void GtkBackend::WebNavigate(WindowId view, const std::string& url) {
  WebViewState* state = FindState(*this, view);
  if (!state) return;
  // WebKit takes any text: an empty address loads about:blank, one it cannot parse shows its
  // error page ("The URL can't be shown"), each reported as a completed navigation of about:blank.
  if (state->top_trust) state->top_trust->OnOwnLoad();
  // The engine's first load blocks for as long as its web process takes to start: a window that is
  // on its way to the screen gets its frame before, not after.
  ShowFirstFrames();
  webkit_web_view_load_uri(state->view, url.c_str());
}

void GtkBackend::WebLoadHtml(WindowId view, const std::string& html, const std::string& base_uri) {
  WebViewState* state = FindState(*this, view);
  if (!state) return;
  webkit_web_view_load_html(state->view, html.c_str(),
                            base_uri.empty() ? nullptr : base_uri.c_str());
}

void GtkBackend::WebNavigateAgain(WindowId view, const std::string& url) {
  WebViewState* state = FindState(*this, view);
  if (!state) return;
  state->loads.Load(url);
}

std::string GtkBackend::WebGetUri(WindowId view) {
  WebViewState* state = FindState(*this, view);
  const char* uri = state ? webkit_web_view_get_uri(state->view) : nullptr;
  return uri ? uri : "";
}

void GtkBackend::WebSetSilent(WindowId view, bool silent) {
  if (WebViewState* state = FindState(*this, view)) state->silent = silent;
}

void GtkBackend::WebAllowFullScreen(WindowId view) {
  WebViewState* state = FindState(*this, view);
  if (!state) return;
  state->full_screen_allowed = true;
  webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(state->view), TRUE);
}

void GtkBackend::WebDecideNavigations(WindowId view, NavigationDecider decide) {
  WebViewState* state = FindState(*this, view);
  if (!state || !decide) return;
  if (!state->decide_navigation) {
    state->OnViewSignal("decide-policy", G_CALLBACK(OnDecideNavigationPolicy));
  }
  state->decide_navigation = std::move(decide);
}

void GtkBackend::WebLeaveFullScreen(WindowId view) {
  WebViewState* state = FindState(*this, view);
  if (!state || !state->page_full_screen) return;
  webkit_web_view_evaluate_javascript(state->view, kLeaveFullScreenScript, -1, kReportWorld,
                                      nullptr, nullptr, nullptr, nullptr);
}

void GtkBackend::WebExposeExternal(WindowId view, const std::vector<ExternalMethod>& methods,
                                   FrameRule own_frames) {
  WebViewState* state = FindState(*this, view);
  if (!state || state->external) return;
  state->external = true;
  state->external_methods = methods;
  state->top_trust.emplace(std::move(own_frames));
  state->OnViewSignal("decide-policy", G_CALLBACK(OnDecideExternalPolicy));
  // After PageFailures' handler, which the state made first.
  state->OnViewSignal("load-changed", G_CALLBACK(OnExternalLoadChanged));
  WebKitUserContentManager* manager = state->manager();
  AddReportingScript(*state, kActivationHandler, G_CALLBACK(OnActivationMessage),
                     WithLimits(kActivationScript, {kMaxAncestorOrigins}));
  AddReportingScript(*state, kExternalHandler, G_CALLBACK(OnReportMessage<ReadExternal>),
                     WithLimits(kExternalBridgeScript, {kMaxAncestorOrigins}));
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      WithLimits(kExternalScript, {kMaxPageText, kMaxExternalArgs}, MethodsJson(methods)).c_str(),
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
      nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

}  // namespace platform::gtk
