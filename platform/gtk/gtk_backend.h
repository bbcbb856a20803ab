// The GTK 3 / WebKitGTK backend. Its implementation is split by subject: gtk_backend.cc (start-up,
// loop, screen), gtk_windows.cc (top-levels, layers, keys, buttons), gtk_layered.cc (frames with
// per-pixel alpha, input shapes, the first frame), gtk_web_views.cc (web views, by their page
// policy), gtk_web_context.cc (the context they share),
// gtk_page_reports.cc (what the program's own scripts in them report), gtk_view_retirement.cc
// (views whose window goes), gtk_page_requests.cc (new windows, downloads, printing, context
// menus), gtk_popups.cc (the views of pop-up windows), gtk_labels.cc (label controls),
// gtk_web_engine.cc (the views' engine port, which the error page and the recovery of stuck pages
// drive: page_failures.h, recovering_loads.h), gtk_sandbox.cc (the web processes' sandbox),
// gtk_view_zoom.cc (zoom, sound and the indicator over pages),
// gtk_question.cc (yes/no boxes and notices), gtk_tray.cc (notification-area icons) and
// gtk_xembed_icon.cc (their XEmbed stand-in),
// gtk_instance.cc (one program per user), gtk_engine_library.cc (the engine's libraries, loaded
// beside the first frame), gtk_x11.cc (what only X11 offers: shapes in device
// pixels, waits for the window manager, the first paint, the server's time) and gtk_wayland.cc
// (what only Wayland needs: the app id, activation tokens, the first frame's commit).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/api/backend.h"
#include "platform/api/runtime.h"
#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {

// One native window of the backend. Its parent, kind and control id are the runtime's.
struct NativeWindow {
  WindowId id = kNoWindow;
  Rect rect;  // controls: position and size in the parent's client coordinates
  // Top-level: the GtkWindow. Layer: its GtkFixed. Control: the control's widget. Destroyed
  // with the record.
  OwnedWidget widget;

  // Top-levels only.
  GtkWidget* client = nullptr;   // GtkOverlay filling the window
  GtkWidget* content = nullptr;  // main child: frame area (layered) or GtkFixed (plain)
  bool layered = false;
  OwnedSurface frame;        // last pushed frame, premultiplied ARGB32, device scale the frame's
  OwnedRegion frame_opaque;  // pixels of the frame with alpha > 0, in the frame's device pixels
  SignalConnection composited_changed;  // layered: the screen's, which outlives the window
  int frame_scale = 1;
  bool frame_shown = false;  // whether a frame has been painted onto the window yet
  Point last_position{INT32_MIN, INT32_MIN};
  Size last_size{-1, -1};
  const Image* shown_icon = nullptr;  // the last one SetIcon gave the window
  // What the last Present asked of the window manager, until AwaitPresented has seen it done.
  enum class Awaited { kNothing, kOnScreen, kWithdrawn };
  Awaited awaited = Awaited::kNothing;
  // Shown and not drawn since: on Wayland not on the screen yet.
  bool first_frame_pending = false;

  // Image buttons only.
  OwnedSurface normal_surface;
  OwnedSurface hot_surface;
  OwnedSurface normal_surface_2x;  // for windows scaled by 2 or more
  OwnedSurface hot_surface_2x;
};

class GtkBackend : public Backend {
 public:
  GtkBackend(ProgramIdentity identity, ErrorPageTexts error_page_texts);
  ~GtkBackend() override;

  void Attach(Runtime& runtime) override;
  void WaitAndDispatch() override;
  Rect GetWorkArea() override;

  WindowId CreateTopLevel(const TopLevelSpec& request) override;
  WindowId CreateLayer(WindowId top_level) override;
  WindowId CreateControl(WindowId parent, const ControlSpec& request) override;
  void DestroyWindow(WindowId window) override;

  void Present(WindowId window, Presentation how) override;
  void AwaitPresented(WindowId window) override;
  bool IsVisible(WindowId window) override;
  void SetDecorations(WindowId window, bool decorated, bool resizable) override;
  void MoveWindow(WindowId window, const Rect& rect) override;
  Rect GetWindowRect(WindowId window) override;
  void SetTitle(WindowId window, const std::string& title) override;
  void SetLabelMark(WindowId label, LabelMark mark) override;
  void SetIcon(WindowId window, const Image& icon) override;
  void BringToTop(WindowId window) override;
  int GetScaleFactor(WindowId window) override;

  void PushFrame(WindowId window, Point origin, std::shared_ptr<const Frame> frame) override;
  void BeginMoveDrag(WindowId window, const Message& press) override;
  void DispatchKeyToFocus(const Message& key) override;

  void SetImageButtonLook(WindowId button, const ImageButtonLook& look) override;

  WebViewControl* ControlOf(WindowId view) override;
  // The sound's state across starts (gtk_view_zoom.cc).
  bool KeptSoundOff() override;
  void KeepSoundOff(bool off) override;

  std::unique_ptr<Question> AskYesNo(WindowId owner, const std::string& text,
                                     const std::string& caption) override;
  bool ClaimInstance() override;
  void PrepareWebViews() override;
  bool ShowNotice(WindowId owner, const std::string& text, const std::string& caption) override;
  std::optional<std::string> UnusableWebDataFolder() override;
  std::optional<std::string> UnusableWebCacheFolder() override;
  std::optional<std::string> DamagedCookieStore() override;
  std::unique_ptr<TrayIcon> AddTrayIcon(WindowId owner, int icon_id, const Image& icon,
                                        const std::string& tooltip) override;

  // Shared by the parts of the backend.
  Runtime& runtime() { return *runtime_; }
  NativeWindow* Find(WindowId window);
  // A new record under a new id.
  NativeWindow& Add();
  // Recomputes which pixels of a layered top-level take input (and, without a compositor,
  // which are drawn at all): the frame's non-transparent pixels and the visible controls.
  void UpdateShape(NativeWindow& top);
  NativeWindow* TopLevelOf(WindowId window);
  GtkWindow* ToplevelWindow(WindowId window);
  // Tells the window's object that the window moved or was resized, when it was.
  void ReportPlacement(WindowId window, Point position, Size size);
  // Puts the pushed frame of every layered top-level that is on its way to the screen onto it
  // now, instead of when the loop next runs: on X11 once the window manager has mapped it, on
  // Wayland as the surface's first buffer, once the compositor has configured it.
  void ShowFirstFrames();
  // Destroys the widget of a top-level that goes, or on Wayland, while another top-level is on
  // its way to the screen (a hand-over), keeps it there until the other's first frame.
  void DestroyTopLevelWidget(OwnedWidget widget);

  // The xdg-activation token that came with a request to come to the front now on its way
  // (another start's, a tray host's); the next BringToTop uses it up.
  void OfferActivationToken(std::string token) { activation_token_ = std::move(token); }
  // The xdg-activation token the desktop started this process with: a later start's goes to the
  // running program; a first start's activates its first window shown, as any program the
  // desktop starts activates its first window.
  void KeepStartToken(std::string token) { start_token_ = std::move(token); }

  // Whether `event` is a key press that GDK is dispatching from the windowing system (a press or
  // an auto-repeat). WebKit hands a key that the page left unused back to the window as a copy
  // of that event, seconds later perhaps and after other keys; the copy must not be
  // pre-translated a second time (F11 would toggle back).
  bool FromWindowSystem(const GdkEventKey* event) const { return event == window_system_key_; }

  const ProgramIdentity& identity() const { return identity_; }
  const ErrorPageTexts& error_page_texts() const { return error_page_texts_; }
  // Web views (gtk_web_views.cc), made as `request`'s page policy wants them, related to the
  // view `request` names (gtk_popups.cc).
  GtkWidget* CreateWebView(NativeWindow& control, const ControlSpec& request);
  // Takes the view away from the control for retirement (gtk_view_retirement.h).
  void ReleaseWebView(NativeWindow& control);

 private:
  // Makes the new top-level `native` layered: an RGBA visual, the frame area as its content, and
  // the handlers that keep its shape (gtk_layered.cc).
  void SetUpLayered(NativeWindow& native, const TopLevelSpec& request);
  // Presents a window being shown maximized or full screen, or leaves its activation to the
  // BringToTop that uses the token offered (gtk_windows.cc).
  void PresentUnlessTokenWaits(GtkWindow* window);
  // GDK's event handler in place of gtk_main_do_event, which it calls: notes the key press being
  // dispatched. A web view's handed-back copy goes to gtk_main_do_event directly.
  static void DispatchEvent(GdkEvent* event, gpointer backend);

  Runtime* runtime_ = nullptr;
  std::map<WindowId, NativeWindow> windows_;
  WindowId next_id_ = 1;
  std::string activation_token_;
  std::string start_token_;
  bool engine_wanted_ = false;  // PrepareWebViews was called: the next window shown loads it
  const GdkEventKey* window_system_key_ = nullptr;  // the press being dispatched, if any
  ProgramIdentity identity_;
  ErrorPageTexts error_page_texts_;
};

// Sends a view's new windows where its page policy says, keeps its print dialog shut and its
// context menu within the page, and counts its clicks and key presses as the user's gestures
// (gtk_page_requests.cc).
void ConnectPageRequests(WebKitWebView* view);
// Stops every download of the context's views before it writes a file and sends its address
// where the view's page policy says instead.
void SendDownloadsToUserBrowser(WebKitWebContext* context);

// The one web context of every view, made on first use (gtk_web_context.cc).
WebKitWebContext* SharedWebContext();

// Gives a new web view its look while pages load (gtk_load_look.cc): the panel's dark colour
// until the page paints, and a progress line along its top during every load.
void DressForLoading(WebKitWebView* view);

// Lets the player zoom the pages of `view` (PagePolicy::zoom), each site at its kept level
// (gtk_view_zoom.cc).
void AllowZoom(WebKitWebView* view);
// Shows `text` over the page of `view` for a moment (gtk_view_zoom.cc).
void ShowIndicator(GtkWidget* view, const std::string& text);

// The program's own folder under the user's data folder (`kelvarin` under $XDG_DATA_HOME): web
// data, cookies and the instance lock. Not created here.
std::string ProgramDataFolder();

// The interface `name` of D-Bus introspection `xml`, parsed once by each caller and kept for
// the life of the process, as GDBus's own generated code does.
GDBusInterfaceInfo* ParseInterfaceInfo(const char* xml, const char* name);

// Label controls (gtk_labels.cc): the control's widget, the text inside it, and its mark.
GtkWidget* CreateLabel(const std::string& text);
GtkLabel* LabelText(GtkWidget* label);
void ShowLabelMark(GtkWidget* label, LabelMark mark);

// A pixbuf copy of an image with straight alpha (what GTK takes for icons).
Owned<GdkPixbuf> PixbufFromImage(const Image& image);
// Pixbuf copies of every picture of an icon (see IconPictures), smallest first; the caller owns
// the list and its pixbufs (g_autolist(GdkPixbuf)).
GList* PixbufListFromIcon(const Image& icon);

}  // namespace platform::gtk
