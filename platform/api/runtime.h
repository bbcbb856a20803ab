// The process's platform state: the chosen backend, the message queue, the table of windows
// with the objects attached to them, the quit request and the nesting of modal runs. The program
// gets its runtime from OpenPlatform (open_platform.h); tests construct one on a backend of their
// choice.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/api/desktop_backend.h"
#include "platform/api/message.h"
#include "platform/api/page_policy.h"
#include "platform/api/web_view_backend.h"
#include "platform/api/window_backend.h"
#include "platform/api/window_content_backend.h"

namespace platform {

// The aggregate of the subjects below, which backends implement (backend.h); only the runtime
// holds it.
class Backend;
class Wnd;

class Runtime {
 public:
  // Installs the runtime as the current one; only one exists at a time.
  explicit Runtime(std::unique_ptr<Backend> backend);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The installed runtime. Using the platform without one is a programming error and aborts.
  static Runtime& Current();
  static bool Exists();

  // The backend by subject: each piece of the platform's common code takes the one interface it
  // uses, never the whole backend, which stays the runtime's.
  WindowBackend& windows();
  WindowContentBackend& window_content();
  WebViewBackend& web_views();
  DesktopBackend& desktop();

  // Window creation through the backend, recorded in the window table.
  WindowId CreateTopLevel(const TopLevelSpec& request, std::uint32_t style);
  WindowId CreateLayer(WindowId top_level);
  WindowId CreateControl(WindowId parent, const ControlSpec& request, std::uint32_t style);
  void DestroyWindow(WindowId window);

  bool IsWindow(WindowId window) const { return windows_.count(window) != 0; }
  WindowId ParentOf(WindowId window) const { return RecordOf(window).parent; }
  WindowKind KindOf(WindowId window) const { return RecordOf(window).kind; }
  // A control's kind; kPushButton for windows that are no control.
  ControlKind ControlKindOf(WindowId window) const { return RecordOf(window).control_kind; }
  WindowId TopLevelOf(WindowId window) const;
  WindowId FindControl(WindowId parent, int control_id) const;
  std::vector<WindowId> ChildrenOf(WindowId parent) const;
  std::uint32_t StyleOf(WindowId window) const { return RecordOf(window).style; }
  void SetStyle(WindowId window, std::uint32_t style);
  // The page policy of web view `view`, as its creator gave it; null for windows that are no web
  // view. Backends ask it whenever a page asks something of them.
  const PagePolicy* PagePolicyOf(WindowId view) const;
  // Switches silent answers (PagePolicy::silent) of web view `view` on or off.
  void SetPageSilent(WindowId view, bool silent);

  // Object attachment: messages for an attached window reach the object's handlers; those for
  // a window without an object (null detaches) get default processing (a close request destroys
  // it).
  void AttachObject(WindowId window, Wnd* object);
  Wnd* ObjectOf(WindowId window) const { return RecordOf(window).object; }

  // Queues a message; it is handled by whichever run next takes messages, in posting order.
  void Post(Message message);
  // Handles a message at once.
  void Send(const Message& message);
  // Gives the objects of the message's window and of the windows holding it, innermost first,
  // a look at a key message. True when one dealt with it and the backend must not process it
  // further.
  bool PreTranslate(const Message& message);

  // Runs the loop until `done` answers true or the quit request is seen. The quit request stays
  // set, so it ends every run beneath as well, innermost first.
  enum class RunEnd { kDone, kQuit };
  RunEnd RunUntil(const std::function<bool()>& done);
  int RunDepth() const { return run_depth_; }

  void PostQuit(int exit_code);
  bool QuitRequested() const { return quit_requested_; }
  int QuitCode() const { return quit_code_; }

  // Called by the backend for each window it destroys. Top-levels it owned get a close request.
  void OnWindowDestroyed(WindowId window);
  // Called by the backend when the user starts the program again: the current main window
  // gets kAnotherStart.
  void OnAnotherStart();

  // Notification-area icons by owner window and id; an owner's icons go with its window.
  void SetTrayIcon(WindowId owner, unsigned id, std::unique_ptr<TrayIcon> icon);
  bool RemoveTrayIcon(WindowId owner, unsigned id);
  const TrayIcon* FindTrayIcon(WindowId owner, unsigned id) const;
  TrayIcon* FindTrayIcon(WindowId owner, unsigned id);

 private:
  struct WindowRecord {
    WindowKind kind = WindowKind::kTopLevel;
    ControlKind control_kind = ControlKind::kPushButton;
    WindowId parent = kNoWindow;
    WindowId owner = kNoWindow;  // top-levels: the one whose going closes this one
    int control_id = 0;
    std::uint32_t style = 0;
    Wnd* object = nullptr;
    std::optional<PagePolicy> page_policy = std::nullopt;  // web views
  };
  // The window's record; a record of defaults (no parent, no object) for no window.
  const WindowRecord& RecordOf(WindowId window) const;
  // Keeps the record of a new window (none for kNoWindow) and returns the window.
  WindowId Record(WindowId window, const WindowRecord& record);
  void DispatchControlNotification(const Message& message);

  std::unique_ptr<Backend> backend_;
  std::map<WindowId, WindowRecord> windows_;
  std::deque<Message> queue_;
  std::map<std::pair<WindowId, unsigned>, std::unique_ptr<TrayIcon>> tray_icons_;
  bool quit_requested_ = false;
  int quit_code_ = 0;
  int run_depth_ = 0;
};

}  // namespace platform
