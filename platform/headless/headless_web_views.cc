// Web views of the headless backend: what the host asked of each view, and the events a page
// would raise, posted as the real backend posts them from the engine's signals.
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_failure.h"

namespace platform {

using headless::WindowRecord;

// Yields the record only when the runtime says the window is a web view, and null for a button or
// a top-level.
WindowRecord* HeadlessBackend::FindWebView(WindowId view) {
  WindowRecord& record = Find(view);
  const bool is_view = runtime_->ControlKindOf(view) == ControlKind::kWebView;
  return is_view ? &record : nullptr;
}

// The failure names the caller and the window, as in "RaiseNewWindow on window 7, which is not a
// web view".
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

// One web view, as the product drives it: what it asks is recorded in the view's record.
class HeadlessWebView : public WebViewControl {
 public:
  // Keeps the id rather than the record, so each call looks the record up again and fails loudly
  // if the window is no longer a web view.
  HeadlessWebView(HeadlessBackend& backend, WindowId view) : backend_(backend), view_(view) {}

  // The address is judged as the engine's answer for it would be, before anything of it shows.
  void Navigate(const std::string& url) override {
    // Every address is logged, refused ones included. A refused address leaves the earlier one in
    // place, so a view that showed nothing still reports an empty address.
    WindowRecord& record = Record();
    record.web.navigations.push_back(url);
    const NavigationDecider& may_show = backend_.PolicyOf(view_).may_show;
    if (!may_show || may_show(url)) record.web.uri = url;
  }
  void NavigateAgain(const std::string& url) override {
    // Logged as a reload, then judged and logged like any navigation through Navigate.
    Record().web.reloads.push_back(url);
    Navigate(url);
  }
  void LoadHtml(const std::string& html, const std::string& base_uri) override {
    WindowRecord& record = Record();
    record.web.html = html;
    // An empty base gives "about:blank", so the view never reports an empty address after showing
    // HTML.
    record.web.uri = base_uri.empty() ? "about:blank" : base_uri;
  }
  std::string Uri() override { return Record().web.uri; }
  void ExposeExternal(const std::vector<ExternalMethod>& methods, FrameRule own_frames) override {
    WindowRecord& record = Record();
    record.web.external_methods = methods;
    record.web.own_frames = std::move(own_frames);
  }
  void OpenInUserBrowser() override {
    WindowRecord& record = Record();
    // Records whatever address the view holds at that moment, which is empty if nothing was shown
    // yet.
    record.web.opened_in_user_browser.push_back(record.web.uri);
  }
  // Goes through RaisePageFullScreenExit, so a message is posted only if the page is in full
  // screen.
  void LeaveFullScreen() override { backend_.RaisePageFullScreenExit(view_); }
  void SetMuted(bool muted) override { Record().web.muted = muted; }
  void ShowIndicator(const std::string& text) override { Record().web.indicators.push_back(text); }

 private:
  WindowRecord& Record() { return backend_.ExpectWebView(view_, "a web view's control"); }

  HeadlessBackend& backend_;
  WindowId view_;
};

WebViewControl* HeadlessBackend::ControlOf(WindowId view) {
  WindowRecord* record = FindWebView(view);
  if (!record) return nullptr;
  // Made on the first request and cached in the record, so later calls return the same control.
  if (!record->web.control) record->web.control = std::make_shared<HeadlessWebView>(*this, view);
  return record->web.control.get();
}

void HeadlessBackend::RaiseNavigateComplete(WindowId view, const std::string& url, bool top_frame) {
  WindowRecord& record = ExpectWebView(view, "RaiseNavigateComplete");
  // Only a top-frame load changes the view's address. The address-changed message follows only for
  // top-frame loads in a view that has a related view.
  if (top_frame) record.web.uri = url;
  Message message = Message::For(view, MessageKind::kNavigateComplete);
  message.url = url;
  message.top_frame = top_frame;
  runtime_->Post(std::move(message));
  if (top_frame && record.web.related_view != kNoWindow) {
    Message address = Message::For(view, MessageKind::kPageAddressChanged);
    address.url = url;
    runtime_->Post(std::move(address));
  }
}

WindowId HeadlessBackend::RaiseNewWindow(WindowId view, const std::string& url) {
  ExpectWebView(view, "RaiseNewWindow");
  const PagePolicy& policy = PolicyOf(view);
  // Without pop-up windows in the policy or an open_pop_up callback, no window opens. A kNoWindow
  // from the callback passes through unchanged.
  if (policy.new_windows != NewWindows::kPopUpWindows || !policy.open_pop_up) return kNoWindow;
  const WindowId pop_up = policy.open_pop_up(view, url);
  if (pop_up != kNoWindow) ExpectWebView(pop_up, "the view open_pop_up made").web.uri = url;
  return pop_up;
}

void HeadlessBackend::RaisePopUpPageEvent(WindowId view, MessageKind kind, Rect asked,
                                          const std::string& text) {
  // Allowed only on views that have a related view; the asked rectangle goes out as its top-left
  // point plus a width and height.
  if (ExpectWebView(view, "RaisePopUpPageEvent").web.related_view == kNoWindow) {
    headless::FailLoudly("RaisePopUpPageEvent on a view that is no pop-up's");
  }
  Message message = Message::For(view, kind);
  message.point = asked.TopLeft();
  message.size = Size{asked.Width(), asked.Height()};
  message.text = text;
  runtime_->Post(std::move(message));
}

// Without an exposed external the page has no window.external; its call fails in the page and
// never reaches the host.
bool HeadlessBackend::RaiseExternalCall(WindowId view, const std::string& method,
                                        const std::vector<ScriptValue>& args, ScriptCaller caller) {
  const std::vector<ExternalMethod>& offered =
      ExpectWebView(view, "RaiseExternalCall").web.external_methods;
  // The name must match an offered method exactly. On false, nothing is posted.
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
  // Returns false when the policy forbids full screen. A repeated request while already in full
  // screen returns true without posting a second message.
  if (!PolicyOf(view).full_screen) return false;
  if (!record.web.page_full_screen) {
    record.web.page_full_screen = true;
    runtime_->Post(Message::For(view, MessageKind::kPageEnterFullScreen));
  }
  return true;
}

void HeadlessBackend::RaisePageFullScreenExit(WindowId view) {
  WindowRecord& record = ExpectWebView(view, "RaisePageFullScreenExit");
  // Leaving is idempotent: a view that is not in full screen posts nothing.
  if (!record.web.page_full_screen) return;
  record.web.page_full_screen = false;
  runtime_->Post(Message::For(view, MessageKind::kPageLeaveFullScreen));
}

}  // namespace platform
