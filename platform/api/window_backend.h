// What a backend does with windows: top-levels, the layer above a top-level's content, and the
// controls inside them. Part of the backend interface (backend.h).
#pragma once

#include <string>

#include "platform/api/geometry.h"
#include "platform/api/image.h"
#include "platform/api/message.h"
#include "platform/api/page_policy.h"

namespace platform {

struct TopLevelSpec {
  std::string title;
  Rect rect;  // where the outer corner goes on screen, and the size of the client area
  bool decorated = true;
  bool resizable = false;
  bool layered = false;        // content is only what PushFrame supplies, with per-pixel alpha
  bool taskbar_button = true;  // shown in taskbars and pagers
};

// What a window is. The runtime keeps it with each window's parent and control id, for the
// backends as well: they keep only what is native to them.
enum class WindowKind { kTopLevel, kLayer, kControl };
enum class ControlKind { kPushButton, kImageButton, kWebView };

struct ControlSpec {
  ControlKind kind = ControlKind::kPushButton;
  int control_id = 0;
  Rect rect;  // in the parent's client coordinates
  bool visible = true;
  bool fill_parent = false;  // follows the parent's client area on every resize
  std::string text;
  // Web views: what their pages may do. The runtime keeps it with the view.
  PagePolicy page_policy;
};

// How a top-level is shown. kShow maps it in its present state; kRestore leaves minimized,
// maximized and full-screen states and shows it.
enum class Presentation { kHide, kShow, kMinimize, kMaximize, kFullScreen, kRestore };

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  virtual Rect GetWorkArea() = 0;

  virtual WindowId CreateTopLevel(const TopLevelSpec& request) = 0;
  // A transparent layer inside `top_level`, above its content, covering it; only the controls
  // placed on it take input.
  virtual WindowId CreateLayer(WindowId top_level) = 0;
  virtual WindowId CreateControl(WindowId parent, const ControlSpec& request) = 0;
  // Destroys the window and everything inside it, reporting each through
  // Runtime::OnWindowDestroyed, innermost first.
  virtual void DestroyWindow(WindowId window) = 0;

  virtual void Present(WindowId window, Presentation how) = 0;
  // Waits, a second at most, until the window manager has carried out the last Present of the
  // window: a shown top-level is on screen, a hidden one has been let go. Backends whose windows
  // change at once need not wait.
  virtual void AwaitPresented([[maybe_unused]] WindowId window) {}
  virtual bool IsVisible(WindowId window) = 0;
  virtual void SetDecorations(WindowId window, bool decorated, bool resizable) = 0;
  // Top-levels and layers: screen coordinates. Controls: the parent's client coordinates.
  virtual void MoveWindow(WindowId window, const Rect& rect) = 0;
  virtual Rect GetWindowRect(WindowId window) = 0;
  virtual void SetTitle(WindowId window, const std::string& title) = 0;
  virtual void SetIcon(WindowId window, const Image& icon) = 0;
  virtual void BringToTop(WindowId window) = 0;
  // Device pixels per logical pixel where the window is shown (the desktop's scale factor).
  // Every size and position the product handles stays in logical pixels.
  virtual int GetScaleFactor(WindowId window) = 0;
};

}  // namespace platform
