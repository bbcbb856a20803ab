/*
 * Wnd holds one WindowId in m_hWnd and forwards window operations to the current Runtime and its
 * window and content backends. Most calls first check that the id is still a live window, so on a
 * destroyed or unattached window they do nothing or return a default. Attach and Detach register
 * and unregister this object with the runtime for its window. ShowWindow turns a show command into
 * a presentation and keeps WS_VISIBLE in step with it. It runs the caller's callback before
 * waiting for the window manager.
 */
#include "platform/api/wnd.h"

#include <memory>
#include <utility>

#include "platform/api/runtime.h"

namespace platform {
namespace {

WindowBackend& Windows() {
  return Runtime::Current().windows();
}

WindowContentBackend& WindowContent() {
  return Runtime::Current().window_content();
}

// A popup without caption or sizing border, shown maximized, covers the whole monitor on the
// original platform; on X11 that is the full-screen state.
bool CoversMonitorWhenMaximized(std::uint32_t style) {
  return (style & WS_POPUP) && !(style & WS_CAPTION) && !(style & WS_THICKFRAME);
}

// Only kShowMaximized depends on the style. A captionless, unsizable WS_POPUP becomes kFullScreen,
// and anything else becomes kMaximize.
Presentation PresentationFor(ShowCommand command, std::uint32_t style) {
  switch (command) {
    case ShowCommand::kHide:
      return Presentation::kHide;
    case ShowCommand::kShow:
      return Presentation::kShow;
    case ShowCommand::kMinimize:
      return Presentation::kMinimize;
    case ShowCommand::kShowMaximized:
      return CoversMonitorWhenMaximized(style) ? Presentation::kFullScreen
                                               : Presentation::kMaximize;
    case ShowCommand::kRestore:
      return Presentation::kRestore;
  }
  // Reached only for a value outside the listed enumerators.
  return Presentation::kShow;
}

}  // namespace

Wnd::~Wnd() {
  // The Runtime::Exists check keeps a Wnd that outlives the runtime from reaching
  // Runtime::Current.
  if (m_hWnd != kNoWindow && Runtime::Exists()) DestroyWindow();
}

bool Wnd::Attach(WindowId window) {
  // Refuses rather than replaces when this object already holds a window, and refuses ids that are
  // not live windows.
  if (m_hWnd != kNoWindow || !Runtime::Current().IsWindow(window)) return false;
  m_hWnd = window;
  Runtime::Current().AttachObject(window, this);
  return true;
}

WindowId Wnd::Detach() {
  // Clears the handle before unlinking, and returns kNoWindow when nothing was held.
  const WindowId window = std::exchange(m_hWnd, kNoWindow);
  if (window != kNoWindow) Runtime::Current().AttachObject(window, nullptr);
  return window;
}

bool Wnd::PostCloseRequest() {
  // Posts the close for the loop to handle later. SendCloseRequest delivers it through Send and
  // does no liveness check.
  if (!Runtime::Current().IsWindow(m_hWnd)) return false;
  Runtime::Current().Post(Message::For(m_hWnd, MessageKind::kClose));
  return true;
}

void Wnd::SendCloseRequest() {
  Runtime::Current().Send(Message::For(m_hWnd, MessageKind::kClose));
}

void Wnd::DestroyWindow() {
  Runtime::Current().DestroyWindow(m_hWnd);
}

void Wnd::OnClose() {
  DestroyWindow();
}

bool Wnd::ShowWindow(ShowCommand command, const std::function<void()>& meanwhile) {
  Runtime& runtime = Runtime::Current();
  if (!runtime.IsWindow(m_hWnd)) return false;
  // Read before anything changes, because the return value is the visibility before this call.
  const bool was_visible = IsWindowVisible();
  const std::uint32_t style = runtime.StyleOf(m_hWnd);
  if (runtime.ParentOf(m_hWnd) == kNoWindow) {
    Windows().SetDecorations(m_hWnd, (style & WS_CAPTION) == WS_CAPTION,
                             (style & WS_THICKFRAME) != 0);
    Windows().Present(m_hWnd, PresentationFor(command, style));
  } else {
    // Layers and controls live inside their top-level, which alone is minimized or maximized;
    // for them every command but hiding means shown.
    Windows().Present(m_hWnd,
                      command == ShowCommand::kHide ? Presentation::kHide : Presentation::kShow);
  }
  // Every command except kHide counts as visible, so kMinimize also sets WS_VISIBLE.
  const bool visible = command != ShowCommand::kHide;
  runtime.SetStyle(m_hWnd, visible ? style | WS_VISIBLE : style & ~WS_VISIBLE);
  // Saved because the callback may destroy or detach the window. The wait then runs only if that
  // id is still a live window.
  const WindowId window = m_hWnd;
  if (meanwhile) meanwhile();
  if (runtime.IsWindow(window)) Windows().AwaitPresented(window);
  return was_visible;
}

void Wnd::MoveWindow(const Rect& rect, bool /*repaint*/) {
  if (Runtime::Current().IsWindow(m_hWnd)) Windows().MoveWindow(m_hWnd, rect);
}

void Wnd::SetWindowPosition(Point position) {
  Rect rect = GetWindowRect();
  // On a dead window GetWindowRect gives an empty Rect, and MoveWindow then does nothing.
  MoveWindow(Rect::FromXYWH(position.x, position.y, rect.Width(), rect.Height()));
}

void Wnd::SetWindowSize(Size size) {
  Rect rect = GetWindowRect();
  MoveWindow(Rect::FromXYWH(rect.left, rect.top, size.width, size.height));
}

int Wnd::GetScaleFactor() const {
  // Defaults to a scale of 1 when there is no live window.
  return Runtime::Current().IsWindow(m_hWnd) ? Windows().GetScaleFactor(m_hWnd) : 1;
}

Rect Wnd::GetWindowRect() const {
  return Runtime::Current().IsWindow(m_hWnd) ? Windows().GetWindowRect(m_hWnd) : Rect{};
}

void Wnd::SetWindowText(std::string_view text) {
  if (Runtime::Current().IsWindow(m_hWnd)) Windows().SetTitle(m_hWnd, std::string(text));
}

void Wnd::SetIcon(const Image& icon, bool /*big*/) {
  if (Runtime::Current().IsWindow(m_hWnd)) Windows().SetIcon(m_hWnd, icon);
}

void Wnd::BringWindowToTop() {
  if (Runtime::Current().IsWindow(m_hWnd)) Windows().BringToTop(m_hWnd);
}

bool Wnd::IsWindowVisible() const {
  return Runtime::Current().IsWindow(m_hWnd) && Windows().IsVisible(m_hWnd);
}

std::uint32_t Wnd::GetStyle() const {
  return Runtime::Current().StyleOf(m_hWnd);
}

void Wnd::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  Runtime& runtime = Runtime::Current();
  // Removes before adding, so a bit in both masks ends up set.
  runtime.SetStyle(m_hWnd, (runtime.StyleOf(m_hWnd) & ~remove) | add);
}

void Wnd::UpdateLayeredWindow(Point origin, std::shared_ptr<const Frame> frame) {
  // A null frame is dropped.
  if (frame && Runtime::Current().IsWindow(m_hWnd)) {
    WindowContent().PushFrame(m_hWnd, origin, std::move(frame));
  }
}

void Wnd::UpdateLayeredWindow(Point origin, Frame frame) {
  UpdateLayeredWindow(origin, std::make_shared<const Frame>(std::move(frame)));
}

void Wnd::BeginInteractiveMove(const Message& press) {
  if (Runtime::Current().IsWindow(m_hWnd)) WindowContent().BeginMoveDrag(m_hWnd, press);
}

void Wnd::TranslateAndDispatch(const Message& key) {
  // Does not check m_hWnd; the key goes to whichever window has focus.
  WindowContent().DispatchKeyToFocus(key);
}

}  // namespace platform
