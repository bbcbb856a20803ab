// What the program's own scripts in a web view report: completed navigations of every frame, calls
// of window.external with the frame that made them, the first press in each frame (which frames
// could have brought the top document), and the error page's buttons (Retry, and clearing a
// refused site's data). The scripts are files of the program's resource bundle (res/scripts/).
// Reports become queued messages (Runtime::Post): a handler of the product may run a nested loop
// that destroys the very view whose signal is being emitted.
#include <libsoup/soup.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/api/log.h"
#include "platform/api/page_bridge.h"
#include "platform/gtk/gtk_web_view_state.h"

namespace platform::gtk {
namespace {

// Navigation reports and window.external calls reach the program from its own script world
// (kReportWorld). window.external lives in the page's world, where page script calls it; it
// hands each call over to our world in the same frame as a DOM event (events reach the
// listeners of every world), and our world posts it on with the frame's origin.
// The scripts name the handlers and the event as well.
constexpr char kNavigationHandler[] = "kelvarinNavigation";
constexpr char kExternalHandler[] = "kelvarinExternal";
constexpr char kActivationHandler[] = "kelvarinActivation";
// The built-in error page's Retry button; heeded only while that page is shown.
constexpr char kRetryHandler[] = "kelvarinRetry";
// Its button that clears a refused site's stored data; heeded only with the token that page was
// given (see PageFailures::OnClearPressed).
constexpr char kClearSiteDataHandler[] = "kelvarinClearSiteData";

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

// --- Reports of page script ---

// A value of a script message, as the page bridge's copier reads it.
class JscValueSource : public ScriptValueSource {
 public:
  explicit JscValueSource(Owned<JSCValue> value) : value_(std::move(value)) {}
  // The value of a script message, which the message keeps.
  static JscValueSource Of(WebKitJavascriptResult* result) {
    return JscValueSource(Ref(webkit_javascript_result_get_js_value(result)));
  }

  Type type() const override {
    JSCValue* value = value_.get();
    if (jsc_value_is_boolean(value)) return Type::kBoolean;
    if (jsc_value_is_number(value)) return Type::kNumber;
    if (jsc_value_is_string(value)) return Type::kString;
    if (jsc_value_is_array(value)) return Type::kList;
    if (jsc_value_is_object(value)) return Type::kObject;
    return Type::kNullish;  // null or undefined
  }
  bool Boolean() const override { return jsc_value_to_boolean(value_.get()) != FALSE; }
  double Number() const override { return jsc_value_to_double(value_.get()); }
  // The engine knows a string's UTF-16 length without converting it.
  double Length() const override {
    Owned<JSCValue> length(jsc_value_object_get_property(value_.get(), "length"));
    return jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : -1;
  }
  std::string Text() const override {
    g_autofree gchar* text = jsc_value_to_string(value_.get());
    return text ? text : "";
  }
  std::unique_ptr<ScriptValueSource> Member(const char* name) const override {
    if (!jsc_value_object_has_property(value_.get(), name)) return nullptr;
    return std::make_unique<JscValueSource>(
        Owned<JSCValue>(jsc_value_object_get_property(value_.get(), name)));
  }
  std::unique_ptr<ScriptValueSource> Item(std::size_t index) const override {
    return std::make_unique<JscValueSource>(Owned<JSCValue>(
        jsc_value_object_get_property_at_index(value_.get(), static_cast<guint>(index))));
  }

 private:
  Owned<JSCValue> value_;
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
  PageReport report = read(state, PageValueCopier().Copy(JscValueSource::Of(result)));
  auto* message = std::get_if<Message>(&report);
  if (!message) return;
  message->window = state.id;
  state.backend.runtime().Post(std::move(*message));
}

void OnActivationMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  const std::optional<ScriptCaller> frame =
      ReadFrameActivation(PageValueCopier().Copy(JscValueSource::Of(result)));
  if (frame && state.top_trust) state.top_trust->OnFrameActivated(*frame);
}

void OnRetryMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer state) {
  static_cast<WebViewState*>(state)->failures.OnRetryPressed();
}

void OnClearSiteDataMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            gpointer state) {
  const PageValue token = PageValueCopier().Copy(JscValueSource::Of(result));
  if (const auto* text = std::get_if<std::string>(&token.value)) {
    static_cast<WebViewState*>(state)->failures.OnClearPressed(*text);
  }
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

}  // namespace

std::string ScriptResource(const char* name) {
  const std::string path = std::string("/kelvarin/SCRIPT/") + name;
  g_autoptr(GBytes) bytes =
      g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) g_error("the program's bundle lacks its script %s", path.c_str());
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string script(data, size);
  // The function expression is called right after it.
  script.erase(script.find_last_not_of(" \n") + 1);
  return script;
}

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

void ReportNavigations(WebViewState& state) {
  AddReportingScript(state, kNavigationHandler, G_CALLBACK(OnReportMessage<ReadNavigation>),
                     WithLimits(ScriptResource("navigation"), {kMaxPageText}));
  state.OnScriptMessages(kRetryHandler, G_CALLBACK(OnRetryMessage));
  webkit_user_content_manager_register_script_message_handler(state.manager(), kRetryHandler);
  state.OnScriptMessages(kClearSiteDataHandler, G_CALLBACK(OnClearSiteDataMessage));
  webkit_user_content_manager_register_script_message_handler(state.manager(),
                                                              kClearSiteDataHandler);
}

void OfferExternal(WebViewState& state, const std::vector<ExternalMethod>& methods,
                   FrameRule own_frames) {
  state.external = true;
  state.external_methods = methods;
  state.top_trust.emplace(std::move(own_frames));
  state.OnViewSignal("decide-policy", G_CALLBACK(OnDecideExternalPolicy));
  // After PageFailures' handler, which the state made first.
  state.OnViewSignal("load-changed", G_CALLBACK(OnExternalLoadChanged));
  AddReportingScript(state, kActivationHandler, G_CALLBACK(OnActivationMessage),
                     WithLimits(ScriptResource("activation"), {kMaxAncestorOrigins}));
  AddReportingScript(state, kExternalHandler, G_CALLBACK(OnReportMessage<ReadExternal>),
                     WithLimits(ScriptResource("external-bridge"), {kMaxAncestorOrigins}));
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      WithLimits(ScriptResource("external"), {kMaxPageText, kMaxExternalArgs}, MethodsJson(methods))
          .c_str(),
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
      nullptr);
  webkit_user_content_manager_add_script(state.manager(), script);
}

}  // namespace platform::gtk
