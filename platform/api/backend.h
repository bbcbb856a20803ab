// The interface each windowing backend implements: `gtk` (the real one) and `headless` (an
// in-memory state machine for unit tests). Product code never calls it directly; it goes through
// Wnd, Dialog and the other platform classes, which hold the backend-neutral rules.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/api/geometry.h"
#include "platform/api/image.h"
#include "platform/api/message.h"

namespace platform {

class Runtime;

// How long a reload the user asked for may wait for its load to start before the page is taken
// for stuck in its script (WebNavigateAgain).
inline constexpr std::chrono::seconds kStuckReloadGrace{2};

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
  // Web views: the view of a game client rather than of a browser tab. Its page's timers run at
  // full speed while the window is hidden, minimized or covered, and it may play sound without
  // a click. Other views keep the engine's defaults.
  bool game_client = false;
};

// How a top-level is shown. kShow maps it in its present state; kRestore leaves minimized,
// maximized and full-screen states and shows it.
enum class Presentation { kHide, kShow, kMinimize, kMaximize, kFullScreen, kRestore };

// How an image button draws: pictures, border, cursor and tooltip.
struct ImageButtonLook {
  const Image* normal = nullptr;  // the backend copies what it keeps
  const Image* hot = nullptr;     // shown while the pointer is over the button
  // The same pictures at twice the resolution, for scaled desktops; null when there are none.
  const Image* normal_2x = nullptr;
  const Image* hot_2x = nullptr;
  bool border = false;
  bool hand_cursor = false;
  bool transparent = false;  // the parent's background shows behind the picture, not a face
  std::string tooltip;
};

// A yes/no question box on screen; it disappears when the object is destroyed.
class Question {
 public:
  virtual ~Question() = default;
  // IDYES or IDNO once the user has answered; closing the box answers IDNO.
  virtual std::optional<int> Answer() const = 0;
};

// An icon in the notification area; removed when the object is destroyed. Activation posts a
// kTrayNotify message with the icon's id to its owner window. When a shown icon stops being
// shown and no host shows it again within a short grace (a panel restarting), a kTrayIconGone
// message with its id goes to the owner.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Whether some notification host shows the icon right now.
  virtual bool IsShown() const = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Called once by the runtime before any other call; events are reported to it.
  virtual void Attach(Runtime& runtime) = 0;

  // Waits for the next event and dispatches it. Never returns without having done something
  // or without a reason to look at the runtime's queue again.
  virtual void WaitAndDispatch() = 0;

  virtual Rect GetWorkArea() = 0;
  // The full path of the running executable: the real one, unless a test backend places the
  // program elsewhere.
  virtual std::string GetModuleFileName();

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

  // Shows `frame` as the whole content of a layered top-level, placed at `origin` on screen.
  // The backend draws straight from the frame's pixels and keeps a share of it until another
  // frame replaces it, so a frame is never changed once pushed.
  virtual void PushFrame(WindowId window, Point origin, std::shared_ptr<const Frame> frame) = 0;
  // Starts the window manager's interactive move for the button press in `press`.
  virtual void BeginMoveDrag(WindowId window, const Message& press) = 0;
  // Delivers a key message straight to the widget that has the keyboard focus.
  virtual void DispatchKeyToFocus(const Message& key) = 0;

  virtual void SetImageButtonLook(WindowId button, const ImageButtonLook& look) = 0;

  virtual void WebNavigate(WindowId view, const std::string& url) = 0;
  // Navigates to `url` again, as a reload the user asked for. A page stuck in its script cannot
  // start the load: when none has started within kStuckReloadGrace, the view's content process
  // is ended (not counted as a crash) and `url` loaded in a fresh one.
  virtual void WebNavigateAgain(WindowId view, const std::string& url) = 0;
  virtual void WebLoadHtml(WindowId view, const std::string& html, const std::string& base_uri) = 0;
  virtual std::string WebGetUri(WindowId view) = 0;
  // Silent: script dialogs, permission requests and HTTP authentication are answered without
  // any dialog. Invalid TLS certificates are never accepted either way.
  virtual void WebSetSilent(WindowId view, bool silent) = 0;
  // Gives the view's pages window.external; its calls arrive as kExternalCall messages.
  // Ignored for windows that are not web views.
  virtual void WebExposeExternal(WindowId view) = 0;
  // Lets the view's pages ask for full screen (the Fullscreen API). Their requests, and their
  // leaving, arrive as kPageEnterFullScreen and kPageLeaveFullScreen; the window itself changes
  // only when its owner presents it anew. Pages of other views are refused full screen.
  virtual void WebAllowFullScreen(WindowId view) = 0;
  // Takes the view's page out of full screen when it is in it; a kPageLeaveFullScreen follows.
  virtual void WebLeaveFullScreen(WindowId view) = 0;
  // Keeps the view's top document to what a game page may go to (MayGamePageGoTo), judged
  // against the address last given to WebNavigate: the page's own navigations elsewhere are
  // ignored, logged once, and the page stays as it was.
  virtual void WebKeepToGameAddresses(WindowId view) = 0;

  virtual std::unique_ptr<Question> AskYesNo(WindowId owner, const std::string& text,
                                             const std::string& caption) = 0;

  // Makes this process the user's one running program (see ClaimProgramInstance). False when
  // another already runs and has been asked to show its main window. Later starts reach this
  // one through Runtime::OnAnotherStart.
  virtual bool ClaimInstance() = 0;

  // An informing box with an OK button over `owner`'s top-level; see ShowNotice.
  virtual bool ShowNotice(WindowId owner, const std::string& text, const std::string& caption) = 0;
  // See UnusableWebDataFolder and UnusableWebCacheFolder.
  virtual std::optional<std::string> UnusableWebDataFolder() = 0;
  virtual std::optional<std::string> UnusableWebCacheFolder() = 0;
  virtual std::unique_ptr<TrayIcon> AddTrayIcon(WindowId owner, int icon_id, const Image& icon,
                                                const std::string& tooltip) = 0;
};

// The real backend: GTK 3 with WebKitGTK, on Wayland where the session is Wayland's and on X11
// otherwise. It honours the desktop's scale factor: sizes stay in logical pixels, drawing is at
// device resolution. Null when no display can be opened. The headless backend is constructed
// directly by tests (headless/).
std::unique_ptr<Backend> CreateGtkBackend();

}  // namespace platform
