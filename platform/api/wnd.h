// A window object: an object that may be attached to a native window and receives its messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/api/geometry.h"
#include "platform/api/image.h"
#include "platform/api/message.h"

namespace platform {

struct CreateParams {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  std::uint32_t style = 0;
};

class Wnd {
 public:
  Wnd() = default;
  // Destroys the window if the object is still attached to one.
  virtual ~Wnd();
  Wnd(const Wnd&) = delete;
  Wnd& operator=(const Wnd&) = delete;

  WindowId GetSafeHwnd() const { return m_hWnd; }
  bool Attach(WindowId window);
  // Lets go of the window: from now on its messages get default processing.
  WindowId Detach();

  // Queues a close request for the window; it is handled by the next run that takes messages.
  bool PostCloseRequest();
  // Handles a close request now.
  void SendCloseRequest();
  void DestroyWindow();

  // Runs `meanwhile`, if given, once the change is asked for, before waiting for the window
  // manager to carry it out: work that must not delay the change, nor wait for it.
  bool ShowWindow(ShowCommand command, const std::function<void()>& meanwhile = nullptr);
  void MoveWindow(const Rect& rect, bool repaint = true);
  void SetWindowPosition(Point position);
  void SetWindowSize(Size size);
  Rect GetWindowRect() const;
  void SetWindowText(std::string_view text);
  void SetIcon(const Image& icon, bool big);
  void BringWindowToTop();
  bool IsWindowVisible() const;
  // Device pixels per logical pixel where the window is shown; 1 without a window.
  int GetScaleFactor() const;

  std::uint32_t GetStyle() const;
  // Removes then adds style bits. A change of the frame bits takes effect at the next
  // ShowWindow, as on the original platform.
  void ModifyStyle(std::uint32_t remove, std::uint32_t add);

  // Shows `frame` as the window's whole content with per-pixel alpha, placed at `origin`. The
  // window keeps a share of the frame while it shows it: a frame that every pass repeats (a
  // skin) is pushed again without a copy, and must not change once pushed.
  void UpdateLayeredWindow(Point origin, std::shared_ptr<const Frame> frame);
  void UpdateLayeredWindow(Point origin, Frame frame);
  // Starts the interactive move of the window for a button press, as a drag on a caption does.
  void BeginInteractiveMove(const Message& press);

  // Hands a key message straight to the widget with the keyboard focus, bypassing dialog
  // keyboard handling (what translating and dispatching it at once does on the original).
  static void TranslateAndDispatch(const Message& key);

 protected:
  friend class Runtime;
  friend class Dialog;

  // Handlers. Each default is what the platform does for a window without handler.
  virtual int OnCreate([[maybe_unused]] const CreateParams& params) { return 0; }
  virtual void OnClose();  // destroys the window
  virtual void OnDestroy() {}
  virtual void OnMove([[maybe_unused]] int x, [[maybe_unused]] int y) {}
  virtual void OnSize([[maybe_unused]] int cx, [[maybe_unused]] int cy) {}
  // The window now shows at another scale factor (see GetScaleFactor); its layout is unchanged.
  virtual void OnScaleChanged() {}
  virtual void OnLButtonDown([[maybe_unused]] const Message& press) {}
  virtual void OnRButtonDown([[maybe_unused]] const Message& press) {}
  virtual void OnRButtonUp([[maybe_unused]] const Message& release) {}
  virtual void OnCommand([[maybe_unused]] int control_id) {}
  // A notification of a control inside this window (web view events).
  virtual void OnControlNotify([[maybe_unused]] const Message& message) {}
  virtual int OnTrayNotify([[maybe_unused]] int icon_id, [[maybe_unused]] unsigned mouse_message) {
    return 0;
  }
  // The window's tray icon can no longer be shown: its host went and none took its place.
  virtual void OnTrayIconGone([[maybe_unused]] int icon_id) {}
  // The user chose the entry `command` of the menu of the window's tray icon `icon_id`.
  virtual void OnTrayMenuCommand([[maybe_unused]] int icon_id, [[maybe_unused]] int command) {}
  // The user started the program again; the main window gets this instead of a second program.
  virtual void OnAnotherStart() {}
  // Called before the backend handles a key message for this top-level; true = dealt with.
  virtual bool PreTranslateMessage([[maybe_unused]] const Message& message) { return false; }
  // Initialisation data that a dialog template holds for this control, handed over on binding.
  virtual void OnInitData([[maybe_unused]] unsigned message,
                          [[maybe_unused]] std::span<const std::uint8_t> data) {}

  WindowId m_hWnd = kNoWindow;
};

}  // namespace platform
