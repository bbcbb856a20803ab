// Input of the headless backend: what the user does with keyboard and mouse, delivered the way
// the real backend delivers it (button presses and keys at once, button clicks posted).
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_failure.h"

namespace platform {
namespace {

// Marks the press being delivered, for BeginMoveDrag, and unmarks it however delivery ends.
class PressScope {
 public:
  PressScope(const Message*& current, const Message& press) : current_(current), saved_(current) {
    current_ = &press;
  }
  ~PressScope() { current_ = saved_; }
  PressScope(const PressScope&) = delete;
  PressScope& operator=(const PressScope&) = delete;

 private:
  const Message*& current_;
  const Message* saved_;
};

}  // namespace

void HeadlessBackend::ClickControl(WindowId control) {
  Expect(control, Kind::kControl, "ClickControl");
  if (runtime_->ControlKindOf(control) == ControlKind::kWebView) {
    headless::FailLoudly("ClickControl on a web view; raise its page's events instead");
  }
  if (!IsVisible(control)) headless::FailLoudly("a click on a hidden control");
  runtime_->Post(Message::For(control, MessageKind::kCommand));
}

bool HeadlessBackend::PressKey(WindowId window, unsigned virtual_key, bool control) {
  Find(window);
  if (!IsVisible(window)) headless::FailLoudly("a key pressed in a hidden window");
  Message key = Message::For(window, MessageKind::kKeyDown);
  key.key = virtual_key;
  key.control = control;
  key.native_event = &key;
  if (runtime_->PreTranslate(key)) return true;
  keys_delivered_.push_back(virtual_key);
  return false;
}

void HeadlessBackend::DispatchKeyToFocus(const Message& key) {
  if (key.kind != MessageKind::kKeyDown) {
    headless::FailLoudly("DispatchKeyToFocus with a message that is not a key");
  }
  keys_dispatched_.push_back(key.key);
}

bool HeadlessBackend::TakesPress(WindowId window, Point point, const char* operation) {
  const headless::WindowRecord& record = Find(window);
  if (KindOf(window) == Kind::kLayer) {
    headless::FailLoudly(std::string(operation) +
                         " on a layer, which takes no input; press its top-level or a control");
  }
  if (!IsVisible(window)) headless::FailLoudly(std::string(operation) + " on a hidden window");
  if (KindOf(window) != Kind::kTopLevel || !record.layered) return true;
  // A layered window is there for the mouse only where its frame is not fully transparent. The
  // frame holds device pixels; the press lands on the first under its logical point.
  if (!record.frame) return false;
  const Frame& frame = *record.frame;
  const int x = point.x * frame.scale;
  const int y = point.y * frame.scale;
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return false;
  return (frame.pixels[static_cast<std::size_t>(y) * frame.width + x] >> 24) != 0;
}

void HeadlessBackend::SendPress(WindowId window, MessageKind kind, Point point) {
  Message press = Message::For(window, kind);
  press.point = point;
  press.native_event = &press;
  PressScope scope(press_, press);
  runtime_->Send(press);
}

bool HeadlessBackend::PressLeftButton(WindowId window, Point point) {
  if (!TakesPress(window, point, "PressLeftButton")) return false;
  SendPress(window, MessageKind::kLButtonDown, point);
  return true;
}

bool HeadlessBackend::ClickRightButton(WindowId window, Point point) {
  if (!TakesPress(window, point, "ClickRightButton")) return false;
  SendPress(window, MessageKind::kRButtonDown, point);
  if (runtime_->IsWindow(window)) SendPress(window, MessageKind::kRButtonUp, point);
  return true;
}

}  // namespace platform
