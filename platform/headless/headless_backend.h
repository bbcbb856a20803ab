// The headless backend: an in-memory state machine standing in for the desktop in unit tests,
// in the way SDL's dummy video driver stands in for a display. Nothing is drawn and no display
// is needed. It is chosen only by constructing it explicitly:
//
//   platform::Runtime runtime(std::make_unique<platform::HeadlessBackend>());
//   platform::HeadlessBackend& backend = platform::HeadlessBackend::Of(runtime);
//
// Windows keep their place, size, decorations, show state (hidden, minimized, maximized, full
// screen), title, icon and last pushed frame. A top-level's rectangle is where it was placed
// and the size of its content; no window-manager frame is added around it. Whatever a user or the
// desktop would do, the test does through the hooks below: script what happens while the loop
// waits, answer questions, raise web view events, click buttons and tray icons, press keys and
// mouse buttons.
//
// It fails loudly (std::logic_error) where the real desktop would wait for a user who never
// comes, or where it is used in a way it does not model: the loop waiting with nothing
// scripted, a question with no answer queued, a click on a hidden button, and so on.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/backend.h"
#include "platform/api/runtime.h"
#include "platform/headless/headless_records.h"

namespace platform {

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  // The headless backend of `runtime`; throws when the runtime runs on another backend.
  static HeadlessBackend& Of(Runtime& runtime);

  // --- The desktop -------------------------------------------------------------------------
  // Defaults: a 1920 x 1080 screen with a 40-pixel panel at the bottom.
  void SetWorkArea(const Rect& work_area) { work_area_ = work_area; }
  // The desktop's scale factor that every window reports (1 unless a test sets another).
  void SetScaleFactor(int scale) { scale_factor_ = scale; }
  // Whether a notification host shows tray icons (default true). When the host goes, every
  // live icon's owner gets kTrayIconGone, as after the real backend's grace.
  void SetTrayHostPresent(bool present);
  // Whether the user's program already runs when this one claims its place (default false).
  void SetAnotherProgramRunning(bool running) { another_program_running_ = running; }
  // The user starts the program again while it runs: its main window gets kAnotherStart.
  void StartProgramAgain();
  // How often the program claimed its place.
  int InstanceClaims() const { return instance_claims_; }
  // How often the program prepared its web views (PrepareWebViews).
  int WebViewPreparations() const { return web_view_preparations_; }
  // The desktop refuses the next `count` top-level windows (as when the display is gone or
  // out of resources): CreateTopLevel answers kNoWindow.
  void RefuseTopLevels(int count) { refused_top_levels_ = count; }
  // Where the program's executable lies (its folder holds config.ini); by default the real
  // running image.
  void SetModuleFileName(std::string path) { module_file_name_ = std::move(path); }

  // --- The loop ----------------------------------------------------------------------------
  // Queues what happens the next time a run waits for an event, one step per wait, in order.
  HeadlessBackend& Then(std::function<void()> step);
  // Runs until every posted message is handled and every step scripted so far has run.
  Runtime::RunEnd RunUntilIdle();

  // --- Inspection --------------------------------------------------------------------------
  // The record of a live window; throws for any other id.
  const headless::WindowRecord& Window(WindowId window) const;
  // The show state of a window; all false once it is gone.
  headless::WindowState GetState(WindowId window);
  // The page policy the product gave web view `view`, as it stands (put_Silent changes it); throws
  // for a window that is no web view.
  const PagePolicy& PolicyOf(WindowId view) const;
  // Windows destroyed so far, in the order they went.
  const std::vector<WindowId>& DestroyedWindows() const { return destroyed_; }
  // Live top-levels from the bottom of the stack to the top.
  const std::vector<WindowId>& StackingOrder() const { return stacking_; }
  // Windows for which an interactive move was started, in order.
  const std::vector<WindowId>& MoveDrags() const { return move_drags_; }

  // --- Question boxes ----------------------------------------------------------------------
  // The user's answer (IDYES or IDNO) to the next question; it is given when the question's
  // run first waits, so messages posted before the question are handled while it shows.
  void QueueAnswer(int answer);
  const std::vector<headless::BoxRecord>& Questions() const { return questions_; }
  // Informing boxes shown so far; they need no answer.
  const std::vector<headless::BoxRecord>& Notices() const { return notices_; }

  // --- Web data ----------------------------------------------------------------------------
  // The folder for the web views' data cannot be used (default: it can).
  void SetUnusableWebDataFolder(std::string folder) { unusable_web_data_folder_ = folder; }
  void SetUnusableWebCacheFolder(std::string folder) { unusable_web_cache_folder_ = folder; }
  // The cookie store was damaged and set aside at `aside` (default: it was sound).
  void SetDamagedCookieStore(std::string aside) { damaged_cookie_store_ = aside; }

  // --- Tray --------------------------------------------------------------------------------
  // Live icons, oldest first.
  std::vector<headless::TrayIconRecord> TrayIcons() const;
  // The user acts on the icon of `owner` with `id`: posts kTrayNotify to the owner.
  void ClickTrayIcon(WindowId owner, int id, unsigned mouse_message = WM_LBUTTONUP);
  // The user chooses the entry `command` of that icon's menu: posts kTrayMenuCommand.
  void ChooseTrayMenuItem(WindowId owner, int id, int command);

  // --- Web views ---------------------------------------------------------------------------
  // The view committed a navigation of its top document or of a frame. A top-level one
  // changes what the view reports as its URI. Posts kNavigateComplete.
  void RaiseNavigateComplete(WindowId view, const std::string& url, bool top_frame = true);
  // Page script of `caller` (the top document unless given) calls
  // window.external.`method`(`args`). Posts kExternalCall and returns true, or returns false
  // when the view's pages have no window.external or it offers no such method.
  bool RaiseExternalCall(WindowId view, const std::string& method,
                         const std::vector<ScriptValue>& args, ScriptCaller caller = {});
  // The view's content process ended. Posts kWebProcessGone.
  void RaiseWebProcessGone(WindowId view);
  // The page asks for full screen: when its policy allows it, the page goes full screen, posts
  // kPageEnterFullScreen and this returns true; otherwise the page is refused (false).
  bool RaisePageFullScreenRequest(WindowId view);
  // The page leaves full screen by itself: posts kPageLeaveFullScreen when it was in it.
  void RaisePageFullScreenExit(WindowId view);
  // The page asks for a new window on `url` with the user's gesture: with a policy of pop-up
  // windows the product's open_pop_up makes one, whose view this returns; kNoWindow otherwise
  // (the address would go to the default browser).
  WindowId RaiseNewWindow(WindowId view, const std::string& url);
  // An event of the page of a pop-up's view: kPageReadyToShow (with `asked`, what window.open's
  // features asked for), kPageCloseRequest, kPageTitleChanged (`text`). Posts it.
  void RaisePopUpPageEvent(WindowId view, MessageKind kind, Rect asked = {},
                           const std::string& text = {});

  // --- Input -------------------------------------------------------------------------------
  // The user clicks a visible push or image button: posts kCommand for it.
  void ClickControl(WindowId control);
  // A key-down on `window` (which has the keyboard focus): the product's pre-translation sees
  // it first; unless it deals with it, the key is delivered normally. Returns whether the
  // pre-translation dealt with it.
  bool PressKey(WindowId window, unsigned virtual_key, bool control = false);
  // Keys delivered normally after the pre-translation left them, in order.
  const std::vector<unsigned>& KeysDeliveredNormally() const { return keys_delivered_; }
  // Keys handed straight to the focus (DispatchKeyToFocus), in order.
  const std::vector<unsigned>& KeysDispatchedToFocus() const { return keys_dispatched_; }
  // Mouse presses at `point` in the window's coordinates, sent at once as the desktop would.
  // A layered top-level takes only presses on pixels of its frame that are not fully
  // transparent; the others pass through it and these return false.
  bool PressLeftButton(WindowId window, Point point);
  bool ClickRightButton(WindowId window, Point point);  // down, then up

  // --- Backend -----------------------------------------------------------------------------
  void Attach(Runtime& runtime) override;
  void WaitAndDispatch() override;
  Rect GetWorkArea() override { return work_area_; }
  std::string GetModuleFileName() override;

  WindowId CreateTopLevel(const TopLevelSpec& wanted) override;
  WindowId CreateLayer(WindowId top_level) override;
  WindowId CreateControl(WindowId parent, const ControlSpec& wanted) override;
  void DestroyWindow(WindowId window) override;

  void Present(WindowId window, Presentation how) override;
  bool IsVisible(WindowId window) override;
  void SetDecorations(WindowId window, bool decorated, bool resizable) override;
  void MoveWindow(WindowId window, const Rect& rect) override;
  Rect GetWindowRect(WindowId window) override;
  void SetTitle(WindowId window, const std::string& title) override;
  void SetLabelMark(WindowId label, LabelMark mark) override;
  void SetIcon(WindowId window, const Image& icon) override;
  void BringToTop(WindowId window) override;

  void PushFrame(WindowId window, Point origin, std::shared_ptr<const Frame> frame) override;
  int GetScaleFactor(WindowId window) override;
  void BeginMoveDrag(WindowId window, const Message& press) override;
  void DispatchKeyToFocus(const Message& key) override;

  void SetImageButtonLook(WindowId button, const ImageButtonLook& look) override;

  // Each web view's control (HeadlessWebView, headless_web_views.cc). A navigation the view's
  // policy refuses (PagePolicy::may_show) is recorded as asked for, and not loaded.
  WebViewControl* ControlOf(WindowId view) override;
  // The kept sound state lasts as long as the backend, as the file lasts across starts.
  bool KeptSoundOff() override { return kept_sound_off_; }
  void KeepSoundOff(bool off) override { kept_sound_off_ = off; }

  std::unique_ptr<Question> AskYesNo(WindowId owner, const std::string& text,
                                     const std::string& caption) override;
  bool ClaimInstance() override;
  void PrepareWebViews() override { ++web_view_preparations_; }
  bool ShowNotice(WindowId owner, const std::string& text, const std::string& caption) override;
  std::optional<std::string> UnusableWebDataFolder() override { return unusable_web_data_folder_; }
  std::optional<std::string> UnusableWebCacheFolder() override {
    return unusable_web_cache_folder_;
  }
  std::optional<std::string> DamagedCookieStore() override { return damaged_cookie_store_; }
  std::unique_ptr<TrayIcon> AddTrayIcon(WindowId owner, int icon_id, const Image& icon,
                                        const std::string& tooltip) override;

 private:
  using Kind = WindowKind;
  // Shared with the Question and TrayIcon objects handed out, which may outlive the backend.
  struct OpenQuestion {
    int answer = IDNO;
    bool answered = false;
  };
  struct TrayHost {
    bool present = true;
  };
  class ScriptedQuestion;
  class SharedTrayIcon;
  friend class HeadlessWebView;

  headless::WindowRecord& Find(WindowId window);
  // Kinds and parents are the runtime's.
  Kind KindOf(WindowId window) const { return runtime_->KindOf(window); }
  headless::WindowRecord& Expect(WindowId window, Kind kind, const char* operation);
  headless::WindowRecord* FindWebView(WindowId view);
  headless::WindowRecord& ExpectWebView(WindowId view, const char* operation);
  // Applies a new rectangle to a top-level and reports the change as a window manager would.
  void Place(WindowId window, const Rect& rect);
  // A control that fills its parent takes the client area of `client`'s size below its top.
  static void FillParent(headless::WindowRecord& control, Size client);
  void FillChildren(WindowId parent, Size client);
  bool AnswerOpenQuestion();
  // Whether a press at `point` reaches `window`; throws where no press can happen.
  bool TakesPress(WindowId window, Point point, const char* operation);
  void SendPress(WindowId window, MessageKind kind, Point point);

  Runtime* runtime_ = nullptr;
  std::map<WindowId, headless::WindowRecord> windows_;
  WindowId next_id_ = 1;
  Rect work_area_{0, 0, 1920, 1040};
  int scale_factor_ = 1;
  static constexpr Rect kScreen{0, 0, 1920, 1080};
  std::string module_file_name_;
  int refused_top_levels_ = 0;
  bool another_program_running_ = false;
  int instance_claims_ = 0;
  int web_view_preparations_ = 0;
  std::vector<WindowId> stacking_;
  std::vector<WindowId> destroyed_;
  std::deque<std::function<void()>> steps_;

  std::deque<int> answers_;
  std::vector<headless::BoxRecord> questions_;
  std::vector<std::weak_ptr<OpenQuestion>> open_questions_;
  std::vector<headless::BoxRecord> notices_;
  std::optional<std::string> unusable_web_data_folder_;
  bool kept_sound_off_ = false;
  std::optional<std::string> unusable_web_cache_folder_;
  std::optional<std::string> damaged_cookie_store_;

  std::shared_ptr<TrayHost> tray_host_;
  std::vector<std::weak_ptr<const headless::TrayIconRecord>> tray_icons_;  // live while shown

  std::vector<unsigned> keys_delivered_;
  std::vector<unsigned> keys_dispatched_;
  const Message* press_ = nullptr;  // the button press being delivered
  std::vector<WindowId> move_drags_;
};

}  // namespace platform
