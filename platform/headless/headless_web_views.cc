// Web views of the headless backend: what the host asked of each view, and the events a page
// would raise, posted as the real backend posts them from the engine's signals.
#include <algorithm>

#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_failure.h"

namespace platform {

using headless::WindowRecord;

WindowRecord* HeadlessBackend::FindWebView(WindowId view) {
  WindowRecord& record = Find(view);
  const bool is_view = runtime_->ControlKindOf(view) == ControlKind::kWebView;
  return is_view ? &record : nullptr;
}

WindowRecord& HeadlessBackend::ExpectWebView(WindowId view, const char* operation) {
  WindowRecord* record = FindWebView(view);
  if (!record) {
    headless::FailLoudly(std::string(operation) + " on window " + std::to_string(view) +
                         ", which is not a web view");
  }
  return *record;
}

const PagePolicy& HeadlessBackend::PolicyOf(WindowId view) const {
  const PagePolicy* policy = runtime_->PagePolicyOf(view);
  if (!policy) headless::FailLoudly("PolicyOf window " + std::to_string(view) + ", no web view");
  return *policy;
}

// The address is judged as the engine's answer for it would be, before anything of it shows.
void HeadlessBackend::WebNavigate(WindowId view, const std::string& url) {
  WindowRecord* record = FindWebView(view);
  if (!record) return;
  record->web.navigations.push_back(url);
  const NavigationDecider& may_show = runtime_->PagePolicyOf(view)->may_show;
  if (!may_show || may_show(url)) record->web.uri = url;
}

void HeadlessBackend::WebLoadHtml(WindowId view, const std::string& html,
                                  const std::string& base_uri) {
  if (WindowRecord* record = FindWebView(view)) {
    record->web.html = html;
    record->web.uri = base_uri.empty() ? "about:blank" : base_uri;
  }
}

void HeadlessBackend::WebNavigateAgain(WindowId view, const std::string& url) {
  if (WindowRecord* record = FindWebView(view)) record->web.reloads.push_back(url);
  WebNavigate(view, url);
}

std::string HeadlessBackend::WebGetUri(WindowId view) {
  const WindowRecord* record = FindWebView(view);
  return record ? record->web.uri : std::string();
}

void HeadlessBackend::WebExposeExternal(WindowId view, const std::vector<ExternalMethod>& methods,
                                        FrameRule own_frames) {
  WindowRecord* record = FindWebView(view);
  if (!record) return;
  record->web.external_methods = methods;
  record->web.own_frames = std::move(own_frames);
}

void HeadlessBackend::WebLeaveFullScreen(WindowId view) {
  if (FindWebView(view)) RaisePageFullScreenExit(view);
}

void HeadlessBackend::RaiseNavigateComplete(WindowId view, const std::string& url, bool top_frame) {
  WindowRecord& record = ExpectWebView(view, "RaiseNavigateComplete");
  if (top_frame) record.web.uri = url;
  Message message = Message::For(view, MessageKind::kNavigateComplete);
  message.url = url;
  message.top_frame = top_frame;
  runtime_->Post(std::move(message));
}

// Without an exposed external the page has no window.external; its call fails in the page and
// never reaches the host.
bool HeadlessBackend::RaiseExternalCall(WindowId view, const std::string& method,
                                        const std::vector<ScriptValue>& args, ScriptCaller caller) {
  const std::vector<ExternalMethod>& offered =
      ExpectWebView(view, "RaiseExternalCall").web.external_methods;
  if (std::ranges::none_of(offered, [&](const ExternalMethod& m) { return m.name == method; })) {
    return false;
  }
  Message message = Message::For(view, MessageKind::kExternalCall);
  message.method = method;
  message.args = args;
  message.caller = std::move(caller);
  runtime_->Post(std::move(message));
  return true;
}

void HeadlessBackend::RaiseWebProcessGone(WindowId view) {
  ExpectWebView(view, "RaiseWebProcessGone");
  runtime_->Post(Message::For(view, MessageKind::kWebProcessGone));
}

bool HeadlessBackend::RaisePageFullScreenRequest(WindowId view) {
  WindowRecord& record = ExpectWebView(view, "RaisePageFullScreenRequest");
  if (!PolicyOf(view).full_screen) return false;
  if (!record.web.page_full_screen) {
    record.web.page_full_screen = true;
    runtime_->Post(Message::For(view, MessageKind::kPageEnterFullScreen));
  }
  return true;
}

void HeadlessBackend::RaisePageFullScreenExit(WindowId view) {
  WindowRecord& record = ExpectWebView(view, "RaisePageFullScreenExit");
  if (!record.web.page_full_screen) return;
  record.web.page_full_screen = false;
  runtime_->Post(Message::For(view, MessageKind::kPageLeaveFullScreen));
}

}  // namespace platform
