/*
 * Holds the one current runtime, which owns the backend, a record per window, a queue of posted
 * messages and tray icons keyed by owner and id. The record holds kind, parent, owner, control id,
 * style, attached Wnd and page policy. RunUntil drains the queue through Send before waiting on
 * the backend. Send routes each message to the window's Wnd, or a control notification to the Wnd
 * of the control's parent. Windows get records only through Record. OnWindowDestroyed drops a
 * window's record and icons, closes the windows it owns and ends the program when the main window
 * goes.
 */
#include "platform/api/runtime.h"

#include <cstdlib>
#include <utility>

#include "platform/api/app.h"
#include "platform/api/backend.h"
#include "platform/api/log.h"
#include "platform/api/wnd.h"

namespace platform {
namespace {

// The runtime Current returns. The constructor sets it before the backend is attached, and the
// destructor clears it last.
Runtime* g_current_runtime = nullptr;

// Keeps the run depth right when a handler leaves a run by an exception (tests' loud failures).
class RunDepthScope {
 public:
  explicit RunDepthScope(int& depth) : depth_(depth) { ++depth_; }
  ~RunDepthScope() { --depth_; }
  RunDepthScope(const RunDepthScope&) = delete;
  RunDepthScope& operator=(const RunDepthScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

// Creating a second runtime while one exists aborts the process. The backend's Attach runs with
// this runtime already current.
Runtime::Runtime(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  if (g_current_runtime) {
    LogLine({"a second runtime was created while one exists"});
    std::abort();
  }
  g_current_runtime = this;
  backend_->Attach(*this);
}

// Tray icons go first. Each pass then destroys the top-level of the first recorded window and
// erases that top-level's record, whether or not the backend reported it. Only after the backend
// is released does no runtime remain current.
Runtime::~Runtime() {
  tray_icons_.clear();
  // Destroy what is left while the backend still exists, then forget the windows' objects.
  while (!windows_.empty()) {
    WindowId top = TopLevelOf(windows_.begin()->first);
    backend_->DestroyWindow(top);
    windows_.erase(top);
  }
  backend_.reset();
  g_current_runtime = nullptr;
}

// Aborts with a log line when no runtime exists; code that may run without one checks Exists
// first, as WebView does.
Runtime& Runtime::Current() {
  if (!g_current_runtime) {
    LogLine({"no backend was chosen; create a platform::Runtime first"});
    std::abort();
  }
  return *g_current_runtime;
}

bool Runtime::Exists() {
  return g_current_runtime != nullptr;
}

WindowBackend& Runtime::windows() {
  return *backend_;
}

WindowContentBackend& Runtime::window_content() {
  return *backend_;
}

WebViewBackend& Runtime::web_views() {
  return *backend_;
}

DesktopBackend& Runtime::desktop() {
  return *backend_;
}

// A kNoWindow result from the backend gets no record and is returned as is, so the caller sees the
// failure. A reused id has its record replaced.
WindowId Runtime::Record(WindowId window, const WindowRecord& record) {
  if (window != kNoWindow) windows_[window] = record;
  return window;
}

// An unknown window gets one shared default record, so callers can read its fields without
// checking first.
const Runtime::WindowRecord& Runtime::RecordOf(WindowId window) const {
  static const WindowRecord kNoRecord;
  auto it = windows_.find(window);
  return it == windows_.end() ? kNoRecord : it->second;
}

WindowId Runtime::CreateTopLevel(const TopLevelSpec& request, std::uint32_t style) {
  return Record(backend_->CreateTopLevel(request),
                {.kind = WindowKind::kTopLevel, .owner = request.owner, .style = style});
}

WindowId Runtime::CreateLayer(WindowId top_level) {
  return Record(backend_->CreateLayer(top_level),
                {.kind = WindowKind::kLayer, .parent = top_level, .style = WS_POPUP});
}

// Only a web view's record keeps a page policy, so PagePolicyOf and SetPageSilent find none for
// other controls.
WindowId Runtime::CreateControl(WindowId parent, const ControlSpec& request, std::uint32_t style) {
  std::optional<PagePolicy> page_policy;
  if (request.kind == ControlKind::kWebView) page_policy = request.page_policy;
  return Record(backend_->CreateControl(parent, request), {.kind = WindowKind::kControl,
                                                           .control_kind = request.kind,
                                                           .parent = parent,
                                                           .control_id = request.control_id,
                                                           .style = style,
                                                           .page_policy = std::move(page_policy)});
}

const PagePolicy* Runtime::PagePolicyOf(WindowId view) const {
  const auto found = windows_.find(view);
  if (found == windows_.end() || !found->second.page_policy) return nullptr;
  return &*found->second.page_policy;
}

void Runtime::SetPageSilent(WindowId view, bool silent) {
  const auto found = windows_.find(view);
  if (found != windows_.end() && found->second.page_policy) {
    found->second.page_policy->silent = silent;
  }
}

// Unknown windows are ignored. The record stays until OnWindowDestroyed removes it.
void Runtime::DestroyWindow(WindowId window) {
  if (IsWindow(window)) backend_->DestroyWindow(window);
}

// Climbs parents until ParentOf gives kNoWindow; a window with no parent is its own top-level.
WindowId Runtime::TopLevelOf(WindowId window) const {
  for (WindowId parent = ParentOf(window); parent != kNoWindow; parent = ParentOf(window)) {
    window = parent;
  }
  return window;
}

// Linear scan. If two controls under one parent share an id, whichever the map yields first wins;
// kNoWindow means none.
WindowId Runtime::FindControl(WindowId parent, int control_id) const {
  for (const auto& [window, record] : windows_) {
    if (record.parent == parent && record.control_id == control_id) return window;
  }
  return kNoWindow;
}

std::vector<WindowId> Runtime::ChildrenOf(WindowId parent) const {
  std::vector<WindowId> children;
  for (const auto& [window, record] : windows_) {
    if (record.parent == parent) children.push_back(window);
  }
  return children;
}

void Runtime::SetStyle(WindowId window, std::uint32_t style) {
  if (auto it = windows_.find(window); it != windows_.end()) it->second.style = style;
}

void Runtime::AttachObject(WindowId window, Wnd* object) {
  if (auto it = windows_.find(window); it != windows_.end()) it->second.object = object;
}

// A posted message never carries a native event. It waits, first in first out, for a RunUntil pass
// to hand it to Send.
void Runtime::Post(Message message) {
  message.native_event = nullptr;
  queue_.push_back(std::move(message));
}

// Each object from the target window up to its top-level gets a look, innermost first, as on
// the original platform: keys in an overlay's control reach the overlay dialog before the window
// that holds the overlay.
bool Runtime::PreTranslate(const Message& message) {
  // A window without an object is passed over, but its parents still get a look. The first object
  // that returns true ends the walk.
  for (WindowId window = message.window; window != kNoWindow; window = ParentOf(window)) {
    Wnd* object = ObjectOf(window);
    if (object && object->PreTranslateMessage(message)) return true;
  }
  return false;
}

// Quit is checked before done, so after PostQuit every run, nested ones included, ends with kQuit.
// Each queued message is sent and done asked again before the backend is waited on, so the backend
// is only waited on with an empty queue.
Runtime::RunEnd Runtime::RunUntil(const std::function<bool()>& done) {
  RunDepthScope depth(run_depth_);
  for (;;) {
    if (quit_requested_) return RunEnd::kQuit;
    if (done()) return RunEnd::kDone;
    if (!queue_.empty()) {
      Message message = std::move(queue_.front());
      queue_.pop_front();
      Send(message);
      continue;
    }
    backend_->WaitAndDispatch();
  }
}

// The first exit code wins; later requests are ignored.
void Runtime::PostQuit(int exit_code) {
  if (quit_requested_) return;
  quit_requested_ = true;
  quit_code_ = exit_code;
}

void Runtime::Send(const Message& message) {
  if (!IsWindow(message.window)) return;  // the window is gone; nothing to handle it
  Wnd* object = ObjectOf(message.window);
  switch (message.kind) {
    // On close, a window without an object is destroyed outright; other kinds are dropped when
    // there is no object.
    case MessageKind::kClose:
      if (object) {
        object->OnClose();
      } else {
        backend_->DestroyWindow(message.window);
      }
      return;
    case MessageKind::kMove:
      if (object) object->OnMove(message.point.x, message.point.y);
      return;
    case MessageKind::kSize:
      if (object) object->OnSize(message.size.width, message.size.height);
      return;
    case MessageKind::kLButtonDown:
      if (object) object->OnLButtonDown(message);
      return;
    case MessageKind::kRButtonDown:
      if (object) object->OnRButtonDown(message);
      return;
    case MessageKind::kRButtonUp:
      if (object) object->OnRButtonUp(message);
      return;
    case MessageKind::kTrayNotify:
      if (object) object->OnTrayNotify(message.tray_id, message.mouse_message);
      return;
    case MessageKind::kTrayIconGone:
      if (object) object->OnTrayIconGone(message.tray_id);
      return;
    case MessageKind::kTrayMenuCommand:
      if (object) object->OnTrayMenuCommand(message.tray_id, message.control_id);
      return;
    case MessageKind::kAnotherStart:
      if (object) object->OnAnotherStart();
      return;
    case MessageKind::kScaleChanged:
      if (object) object->OnScaleChanged();
      return;
    case MessageKind::kKeyDown:
      return;  // keys go through PreTranslate and then the backend's own handling
    case MessageKind::kCommand:
    case MessageKind::kNavigateComplete:
    case MessageKind::kExternalCall:
    case MessageKind::kWebProcessGone:
    case MessageKind::kPageEnterFullScreen:
    case MessageKind::kPageLeaveFullScreen:
    case MessageKind::kPageReadyToShow:
    case MessageKind::kPageCloseRequest:
    case MessageKind::kPageTitleChanged:
    case MessageKind::kPageAddressChanged:
      DispatchControlNotification(message);
      return;
  }
}

// Control notifications go to the object of the window that holds the control, as long as
// the control itself still exists (Send has checked that).
void Runtime::DispatchControlNotification(const Message& message) {
  const WindowRecord& control = windows_.at(message.window);
  Wnd* owner = ObjectOf(control.parent);
  if (!owner) return;
  // The copy takes the control id from the record, so the owner learns which control spoke
  // whatever id the message held. Commands reach OnCommand with that id alone.
  Message notification = message;
  notification.control_id = control.control_id;
  if (notification.kind == MessageKind::kCommand) {
    owner->OnCommand(notification.control_id);
  } else {
    owner->OnControlNotify(notification);
  }
}

// Posted rather than handled now. Nothing is posted when there is no main window or its window is
// gone.
void Runtime::OnAnotherStart() {
  Wnd* main_window = AfxGetMainWnd();
  if (!main_window || !IsWindow(main_window->GetSafeHwnd())) return;
  Post(Message::For(main_window->GetSafeHwnd(), MessageKind::kAnotherStart));
}

// Unknown windows are ignored, so a repeated report does nothing. The record is erased before
// OnDestroy runs, so ChildrenOf and FindControl no longer list the window there.
void Runtime::OnWindowDestroyed(WindowId window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  Wnd* object = it->second.object;
  windows_.erase(it);
  // Queued rather than handled now: the backend is in the middle of destroying windows.
  for (const auto& [owned, record] : windows_) {
    if (record.owner == window) Post(Message::For(owned, MessageKind::kClose));
  }
  // Icons are keyed by (owner, id); every icon of this window is destroyed with it.
  std::erase_if(tray_icons_, [window](const auto& entry) { return entry.first.first == window; });
  if (!object) return;
  object->OnDestroy();
  object->m_hWnd = kNoWindow;
  // The main window's destruction ends the program: every run sees the quit request.
  if (WinApp* app = AfxGetApp(); app && app->m_pMainWnd == object) {
    app->m_pMainWnd = nullptr;
    PostQuit(0);
  }
}

// An icon under the same owner and id replaces, and so destroys, the one kept before.
void Runtime::SetTrayIcon(WindowId owner, unsigned id, std::unique_ptr<TrayIcon> icon) {
  tray_icons_[{owner, id}] = std::move(icon);
}

bool Runtime::RemoveTrayIcon(WindowId owner, unsigned id) {
  return tray_icons_.erase({owner, id}) != 0;
}

const TrayIcon* Runtime::FindTrayIcon(WindowId owner, unsigned id) const {
  auto it = tray_icons_.find({owner, id});
  return it == tray_icons_.end() ? nullptr : it->second.get();
}

TrayIcon* Runtime::FindTrayIcon(WindowId owner, unsigned id) {
  auto it = tray_icons_.find({owner, id});
  return it == tray_icons_.end() ? nullptr : it->second.get();
}

}  // namespace platform
