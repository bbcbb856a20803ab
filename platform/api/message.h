// Messages that the platform delivers to window objects, and the numbers they carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/geometry.h"

namespace platform {

// A native window (top-level, overlay layer or control). 0 is no window. Ids are never reused
// within a process, so a stale id simply names no window.
using WindowId = std::uint32_t;
inline constexpr WindowId kNoWindow = 0;

// Dialog and message-box results, as on the original platform.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Window style bits kept with each window. Only the bits that change behaviour here are named.
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000u;
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000u;
inline constexpr std::uint32_t DS_CENTER = 0x0800u;

// Virtual-key codes of the keys the product looks at.
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_F5 = 0x74;
inline constexpr unsigned VK_F10 = 0x79;
inline constexpr unsigned VK_F11 = 0x7A;
inline constexpr unsigned VK_F12 = 0x7B;
inline constexpr unsigned VK_M = 'M';

// Mouse messages carried by a tray notification.
inline constexpr unsigned WM_MOUSEMOVE = 0x0200;
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned WM_USER = 0x0400;

enum class ShowCommand { kHide, kShow, kMinimize, kShowMaximized, kRestore };

// A value handed from page script to the host. Script converts each argument to text itself
// (numbers as their decimal text); `text` is meaningless for undefined, null and failures.
struct ScriptValue {
  enum class Kind { kUndefined, kNull, kString, kNumber, kBoolean, kObject, kConversionFailed };
  Kind kind = Kind::kUndefined;
  std::string text;
  friend bool operator==(const ScriptValue&, const ScriptValue&) = default;
};

// The frame whose script called the host, as the engine knows it: read by a script of the
// program's own, in a script world that page script cannot reach, never taken from the page.
struct ScriptCaller {
  bool top_document = true;
  std::string origin;  // the frame's origin as script serializes it; "null" when opaque
  std::vector<std::string> ancestor_origins;  // its parent's first, the top document's last
};

enum class MessageKind {
  kClose,        // a request to close the window
  kCommand,      // a control was clicked; `control_id` names it
  kMove,         // the window moved; `point` is its new top-left corner on screen
  kSize,         // the window was resized; `size` is its new client size
  kLButtonDown,  // `point` in window coordinates
  kRButtonDown,
  kRButtonUp,
  kKeyDown,              // `key` is the virtual-key code
  kNavigateComplete,     // a web view committed a navigation of a frame; `url`, `top_frame`
  kExternalCall,         // page script called window.external.`method`(`args`)
  kTrayNotify,           // `tray_id`, `mouse_message`
  kTrayIconGone,         // no notification host shows the icon `tray_id` any more, for good
  kTrayMenuCommand,      // the entry `control_id` of the menu of tray icon `tray_id` was chosen
  kAnotherStart,         // the program was started again while it runs; sent to the main window
  kWebProcessGone,       // the web view's content process ended unexpectedly
  kPageEnterFullScreen,  // the web view's page asked for full screen (and shows an element so)
  kPageLeaveFullScreen,  // the web view's page left full screen (its own doing, or the engine's)
  kScaleChanged,         // the top-level now shows at another scale factor (another screen, new
                         // desktop settings)
  // Of the web views of pop-up windows (ControlSpec::related_view):
  kPageReadyToShow,   // the page may be shown; `point` and `size` are what it asked for on screen,
                      // in logical pixels (window.open's features), a size of 0 where it asked none
  kPageCloseRequest,  // the page's script called window.close()
  kPageTitleChanged,  // `text` is the page's title now
  kPageAddressChanged,  // `url` is the address the view shows now
};

struct Message {
  WindowId window = kNoWindow;  // the window the message is for (a control for notifications)
  MessageKind kind = MessageKind::kClose;
  int control_id = 0;
  Point point;
  Size size;
  unsigned key = 0;
  bool control = false;  // of a kKeyDown: the Ctrl key was held
  bool top_frame = true;
  std::string url;
  std::string text;
  std::string method;
  std::vector<ScriptValue> args;
  ScriptCaller caller;  // of a kExternalCall
  int tray_id = 0;
  unsigned mouse_message = 0;
  // The backend's own event while a message is delivered synchronously (keys, button presses);
  // null for queued messages.
  const void* native_event = nullptr;

  // A message of `kind` for `window`; the caller fills in what that kind carries.
  static Message For(WindowId window, MessageKind kind) {
    Message message;
    message.window = window;
    message.kind = kind;
    return message;
  }
};

}  // namespace platform
