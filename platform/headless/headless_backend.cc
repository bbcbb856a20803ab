/*
 * Keeps every window the runtime asks for as an in-memory record and answers the runtime's backend
 * calls from those records, so that tests run without a desktop. Misuse, such as an unknown id, an
 * operation on the wrong kind of window or a malformed frame, ends the test through FailLoudly
 * instead of being ignored. What a desktop would deliver comes from the test: steps queued with
 * Then run one at a time whenever a run waits, and moves and resizes reach handlers synchronously
 * through Runtime::Send. Most calls dereference runtime_, which only Attach sets, so Attach comes
 * first.
 */
#include "platform/headless/headless_backend.h"

#include <functional>
#include <utility>

#include "platform/headless/headless_failure.h"

namespace platform {
namespace {

using headless::WindowRecord;

// Indexed by the enumerator's value, so the names must stay in the order top-level, layer,
// control.
const char* KindName(WindowKind kind) {
  constexpr const char* kNames[] = {"a top-level", "a layer", "a control"};
  return kNames[static_cast<int>(kind)];
}

}  // namespace

HeadlessBackend::HeadlessBackend() : tray_host_(std::make_shared<TrayHost>()) {}

HeadlessBackend::~HeadlessBackend() = default;

HeadlessBackend& HeadlessBackend::Of(Runtime& runtime) {
  // The cast yields null when the runtime's desktop is some other backend, which ends the test
  // rather than returning a bad reference.
  auto* backend = dynamic_cast<HeadlessBackend*>(&runtime.desktop());
  if (!backend) headless::FailLoudly("the runtime runs on another backend");
  return *backend;
}

void HeadlessBackend::Attach(Runtime& runtime) {
  runtime_ = &runtime;
}

HeadlessBackend& HeadlessBackend::Then(std::function<void()> step) {
  steps_.push_back(std::move(step));
  return *this;
}

// Queues a last step that sets the flag, so the run ends once every step queued before this call
// has been taken; steps those steps queue land after the flag and stay queued.
Runtime::RunEnd HeadlessBackend::RunUntilIdle() {
  bool idle = false;
  Then([&idle] { idle = true; });
  return runtime_->RunUntil([&idle] { return idle; });
}

// A run waits only when its queue is empty; what would wake it on a desktop is the test's next
// scripted step (or the answer to an open question). Waiting for nothing would hang the test.
void HeadlessBackend::WaitAndDispatch() {
  // When AnswerOpenQuestion reports it answered one, that answer is this wait's event and no
  // scripted step is taken.
  if (AnswerOpenQuestion()) return;
  if (steps_.empty()) {
    headless::FailLoudly("a run (depth " + std::to_string(runtime_->RunDepth()) +
                         ") waits for an event but the test scripted none; script one with Then()");
  }
  // Taken off the queue before it runs, so a step that calls Then, or starts a nested run that
  // waits, sees the queue without itself.
  std::function<void()> step = std::move(steps_.front());
  steps_.pop_front();
  step();
}

// --- Windows ---------------------------------------------------------------------------------

const WindowRecord& HeadlessBackend::Window(WindowId window) const {
  auto it = windows_.find(window);
  if (it == windows_.end()) {
    headless::FailLoudly("window " + std::to_string(window) + " does not exist");
  }
  return it->second;
}

WindowRecord& HeadlessBackend::Find(WindowId window) {
  // Shares Window's lookup and its failure for unknown ids; the record is held in windows_, which
  // this object owns.
  return const_cast<WindowRecord&>(std::as_const(*this).Window(window));
}

// Fails with the operation named, e.g. "SetIcon on a control (window 7); only a top-level takes
// it".
WindowRecord& HeadlessBackend::Expect(WindowId window, Kind kind, const char* operation) {
  WindowRecord& record = Find(window);
  if (KindOf(window) != kind) {
    headless::FailLoudly(std::string(operation) + " on " + KindName(KindOf(window)) + " (window " +
                         std::to_string(window) + "); only " + KindName(kind) + " takes it");
  }
  return record;
}

WindowId HeadlessBackend::CreateTopLevel(const TopLevelSpec& wanted) {
  // Lets a test make creation fail: each refusal uses up one count and returns kNoWindow without
  // spending an id.
  if (refused_top_levels_ > 0) {
    --refused_top_levels_;
    return kNoWindow;
  }
  const WindowId id = next_id_++;
  WindowRecord& record = windows_[id];
  record.text = wanted.title;
  record.placement = headless::Placement(wanted.rect);
  record.decorated = wanted.decorated;
  record.resizable = wanted.resizable;
  record.layered = wanted.layered;
  record.taskbar_button = wanted.taskbar_button;
  // A new top-level goes to the end of stacking_, which is the top.
  stacking_.push_back(id);
  return id;
}

WindowId HeadlessBackend::CreateLayer(WindowId top_level) {
  Expect(top_level, Kind::kTopLevel, "CreateLayer");
  const WindowId id = next_id_++;
  // A layer's record stays default: its rectangle is always read from its top-level.
  windows_[id];
  return id;
}

WindowId HeadlessBackend::CreateControl(WindowId parent, const ControlSpec& wanted) {
  // Called only so an unknown parent fails loudly.
  Find(parent);
  if (KindOf(parent) == Kind::kControl) headless::FailLoudly("controls inside controls");
  const Rect client = GetWindowRect(parent);
  const WindowId id = next_id_++;
  WindowRecord& record = windows_[id];
  record.text = wanted.text;
  record.shown = wanted.visible;
  record.fill_parent = wanted.fill_parent;
  // A filling control starts at 0,0 with the parent's size; a parent of 800 by 600 at (100, 50)
  // gives a control from (0, 0) of 800 by 600.
  record.rect = wanted.fill_parent ? Rect{0, 0, client.Width(), client.Height()} : wanted.rect;
  return id;
}

// Innermost first; a window that a handler destroyed meanwhile is skipped.
void HeadlessBackend::DestroyWindow(WindowId window) {
  // Fails loudly on an unknown id at the top call; the recursion below only visits children still
  // recorded.
  Find(window);
  for (WindowId child : runtime_->ChildrenOf(window)) {
    if (windows_.contains(child)) DestroyWindow(child);
  }
  // A handler run for a child's destruction may already have destroyed this window, and then
  // nothing is reported twice.
  if (windows_.erase(window) == 0) return;
  std::erase(stacking_, window);
  destroyed_.push_back(window);
  // Reported after the record is gone, so a handler asking about the window finds it destroyed;
  // destroyed_ keeps the order for tests.
  runtime_->OnWindowDestroyed(window);
}

// A window is visible when it and every window holding it are shown.
bool HeadlessBackend::IsVisible(WindowId window) {
  // Walks up through the parents; a top-level answers from its placement, and a missing parent
  // counts as hidden.
  while (windows_.contains(window)) {
    const WindowRecord& record = windows_.at(window);
    if (KindOf(window) == Kind::kTopLevel) return record.placement.shown();
    if (!record.shown) return false;
    window = runtime_->ParentOf(window);
  }
  return false;
}

void HeadlessBackend::Present(WindowId window, Presentation how) {
  WindowRecord& record = Find(window);
  if (KindOf(window) != Kind::kTopLevel) {
    if (how != Presentation::kShow && how != Presentation::kHide) {
      headless::FailLoudly(std::string("minimizing, maximizing, full screen or restoring ") +
                           KindName(KindOf(window)));
    }
    record.shown = how == Presentation::kShow;
    return;
  }
  const Rect before = record.placement.rect();
  // Placement works out the new rectangle from the work area and the screen; Place then reports
  // what changed.
  record.placement.Present(how, work_area_, kScreen);
  Place(window, before);
}

headless::WindowState HeadlessBackend::GetState(WindowId window) {
  auto it = windows_.find(window);
  // An unknown or destroyed window answers a default state instead of failing, so tests may ask
  // after destruction.
  if (it == windows_.end()) return headless::WindowState{};
  if (KindOf(window) != Kind::kTopLevel) return headless::WindowState{.visible = IsVisible(window)};
  const WindowRecord& record = it->second;
  return headless::WindowState{.visible = IsVisible(window),
                               .minimized = record.placement.minimized(),
                               .maximized = record.placement.maximized(),
                               .fullscreen = record.placement.fullscreen(),
                               .decorated = record.decorated};
}

void HeadlessBackend::SetDecorations(WindowId window, bool decorated, bool resizable) {
  WindowRecord& record = Expect(window, Kind::kTopLevel, "SetDecorations");
  record.decorated = decorated;
  record.resizable = resizable;
}

void HeadlessBackend::MoveWindow(WindowId window, const Rect& rect) {
  WindowRecord& record = Find(window);
  switch (KindOf(window)) {
    case Kind::kTopLevel: {
      const Rect before = record.placement.rect();
      // Placement applies the move, and Place compares it with the rectangle before to decide what
      // to report.
      record.placement.Move(rect);
      Place(window, before);
      return;
    }
    case Kind::kLayer:
      // A layer covers its top-level by construction; it cannot be placed anywhere else.
      if (rect != GetWindowRect(window)) {
        headless::FailLoudly("moving a layer away from its top-level's rectangle");
      }
      return;
    case Kind::kControl:
      // Controls only store the rectangle; no message is sent for them.
      record.rect = rect;
      return;
  }
}

// Reports synchronously, with Runtime::Send, what a window manager reports as configure
// events: a move as kMove and a resize as kSize. Controls that fill the window follow first.
void HeadlessBackend::Place(WindowId window, const Rect& before) {
  const Rect after = Find(window).placement.rect();
  // Filling controls are resized before any message, so handlers already see them at the new size.
  if (after.Width() != before.Width() || after.Height() != before.Height()) {
    FillChildren(window, Size{after.Width(), after.Height()});
  }
  if (after.TopLeft() != before.TopLeft()) {
    // E.g. 400 by 300 at (0, 0) moved to (10, 10) at the same size sends only kMove.
    Message move = Message::For(window, MessageKind::kMove);
    move.point = after.TopLeft();
    runtime_->Send(move);
  }
  // The handler of the move may have destroyed or moved the window again.
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  const Rect now = it->second.placement.rect();
  // Compared with the rectangle before the call, against what the move handler left, so a handler
  // that resized the window back to its old size gets no kSize.
  if (now.Width() != before.Width() || now.Height() != before.Height()) {
    Message size = Message::For(window, MessageKind::kSize);
    size.size = Size{now.Width(), now.Height()};
    runtime_->Send(size);
  }
}

void HeadlessBackend::FillChildren(WindowId parent, Size client) {
  for (WindowId id : runtime_->ChildrenOf(parent)) {
    // Layers pass the same client size on to their own children; only filling controls change.
    if (KindOf(id) == Kind::kLayer) FillChildren(id, client);
    WindowRecord& record = Find(id);
    if (KindOf(id) == Kind::kControl && record.fill_parent) {
      record.rect = Rect{0, 0, client.width, client.height};
    }
  }
}

Rect HeadlessBackend::GetWindowRect(WindowId window) {
  const WindowRecord& record = Find(window);
  switch (KindOf(window)) {
    case Kind::kTopLevel:
      return record.placement.rect();
    case Kind::kLayer:
      // A layer always takes its top-level's rectangle, read fresh each time.
      return GetWindowRect(runtime_->ParentOf(window));
    case Kind::kControl:
      return record.rect;
  }
  return Rect{};
}

void HeadlessBackend::SetTitle(WindowId window, const std::string& title) {
  Find(window).text = title;
}

void HeadlessBackend::SetIcon(WindowId window, const Image& icon) {
  WindowRecord& record = Expect(window, Kind::kTopLevel, "SetIcon");
  // Only the icon's size and the number of calls are kept, for tests to check.
  record.icon = Size{icon.GetWidth(), icon.GetHeight()};
  ++record.icons_set;
}

void HeadlessBackend::BringToTop(WindowId window) {
  Expect(window, Kind::kTopLevel, "BringToTop");
  // Removed wherever it was and appended, so it is the last, topmost entry.
  std::erase(stacking_, window);
  stacking_.push_back(window);
}

// Like its real counterpart, a push also places the window: at `origin`, with the frame's size.
void HeadlessBackend::PushFrame(WindowId window, Point origin,
                                std::shared_ptr<const Frame> pushed) {
  WindowRecord& record = Expect(window, Kind::kTopLevel, "PushFrame");
  const Frame& frame = *pushed;
  if (!record.layered) {
    headless::FailLoudly("PushFrame on a top-level created without layered content");
  }
  // E.g. 200 by 100 needs 20000 pixels.
  if (frame.width < 0 || frame.height < 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    headless::FailLoudly("PushFrame with a frame whose pixel count does not match its size");
  }
  if (frame.scale < 1 || frame.width % frame.scale != 0 || frame.height % frame.scale != 0) {
    headless::FailLoudly("PushFrame with a frame that is not a whole number of logical pixels");
  }
  record.frame = std::move(pushed);
  const Rect before = record.placement.rect();
  // The window takes the frame's logical size: 200 by 100 at scale 2 gives 100 by 50 at `origin`.
  record.placement.Move(
      Rect::FromXYWH(origin.x, origin.y, frame.width / frame.scale, frame.height / frame.scale));
  Place(window, before);
}

int HeadlessBackend::GetScaleFactor(WindowId window) {
  Expect(window, Kind::kTopLevel, "GetScaleFactor");
  // The same backend-wide factor for every top-level.
  return scale_factor_;
}

void HeadlessBackend::BeginMoveDrag(WindowId window, const Message& press) {
  Find(window);
  // Matches on native_event, so only the press now being delivered, held in press_, can start a
  // drag.
  if (!press_ || press.native_event != press_->native_event) {
    headless::FailLoudly("an interactive move needs the button press being delivered");
  }
  move_drags_.push_back(window);
}

void HeadlessBackend::SetImageButtonLook(WindowId button, const ImageButtonLook& look) {
  WindowRecord& record = Expect(button, Kind::kControl, "SetImageButtonLook");
  if (runtime_->ControlKindOf(button) != ControlKind::kImageButton) {
    headless::FailLoudly("SetImageButtonLook on a control that is not an image button");
  }
  // Only image sizes are recorded; an absent image stays nullopt so tests can tell it from an
  // empty one.
  auto size_of = [](const Image* image) -> std::optional<Size> {
    if (!image) return std::nullopt;
    return Size{image->GetWidth(), image->GetHeight()};
  };
  record.look = headless::ImageButtonRecord{.normal = size_of(look.normal),
                                            .hot = size_of(look.hot),
                                            .normal_2x = size_of(look.normal_2x),
                                            .hot_2x = size_of(look.hot_2x),
                                            .border = look.border,
                                            .hand_cursor = look.hand_cursor,
                                            .transparent = look.transparent,
                                            .tooltip = look.tooltip};
}

bool HeadlessBackend::ClaimInstance() {
  // Every claim is counted; it fails only while the test pretends another copy is running.
  ++instance_claims_;
  return !another_program_running_;
}

void HeadlessBackend::StartProgramAgain() {
  // Stands for a second start of the program reaching this one.
  runtime_->OnAnotherStart();
}

std::string HeadlessBackend::GetModuleFileName() {
  // An empty override falls back to the base backend's answer.
  return module_file_name_.empty() ? Backend::GetModuleFileName() : module_file_name_;
}

}  // namespace platform
