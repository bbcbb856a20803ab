// The game window on the headless desktop: what it shows at start, its keys, full-screen mode,
// the tray icon, the exit prompt and the hand-back to a fresh launcher.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/product_texts.h"
#include "app/resource_ids.h"
#include "app/translucent_app.h"
#include "app/tz_translucent_dlg.h"
#include "game/tz_game_dlg.h"
#include "platform/api/dhtml_dialog.h"
#include "platform/api/resources.h"
#include "tests/unit/headless_fixture.h"

namespace {

using platform::Presentation;
using platform::WindowId;

constexpr char kGameUrl[] = "http://127.0.0.1:8001/game/?server=3";
constexpr char kElsewhere[] = "http://127.0.0.1:8002/lobby";
constexpr char kGameTitle[] = "Kelvarin  【F5刷新】【F11全屏】【F12最小托盘】";
constexpr int kTrayIconId = 155;
constexpr unsigned kKeyA = 0x41;

// The headless desktop, also noting when windows are shown and destroyed, with the number of
// tray icons alive at that moment, so a test can tell what came first.
class ObservedBackend : public platform::HeadlessBackend {
 public:
  struct Event {
    enum class Kind { kShown, kDestroyed };
    Kind kind;
    WindowId window;
    std::size_t tray_icons;
  };
  std::vector<Event> events;

  void Present(WindowId window, Presentation how) override {
    HeadlessBackend::Present(window, how);
    if (how != Presentation::kHide) {
      events.push_back({Event::Kind::kShown, window, TrayIcons().size()});
    }
  }
  void DestroyWindow(WindowId window) override {
    events.push_back({Event::Kind::kDestroyed, window, TrayIcons().size()});
    HeadlessBackend::DestroyWindow(window);
  }
};

// The game window, keeping what its tray handler returned.
class GameWindow : public CTzGameDlg {
 public:
  GameWindow() : CTzGameDlg(nullptr) {}
  std::vector<int> tray_results;

 protected:
  int OnTrayNotify(int icon_id, unsigned mouse_message) override {
    tray_results.push_back(CTzGameDlg::OnTrayNotify(icon_id, mouse_message));
    return tray_results.back();
  }
};

enum class Mode {
  kWindowedAtStart,  // maximized, with frame, still the popup the template made
  kFullScreen,       // no frame at all, covering the monitor
  kWindowed,         // maximized with frame after full screen: an overlapped window
  kHidden,
  kMinimized,
};

// What the user can see of the game window, to tell that something left it alone.
struct Look {
  bool visible;
  bool minimized;
  bool maximized;
  bool fullscreen;
  bool decorated;
  std::uint32_t style;
  platform::Rect rect;
  std::string title;
  std::vector<std::string> navigations;
  std::string uri;
  std::vector<WindowId> stacking;
  std::size_t tray_icons;
  friend bool operator==(const Look&, const Look&) = default;
};

void PrintTo(const Look& look, std::ostream* out) {
  *out << (look.visible ? "visible" : "hidden") << (look.minimized ? " minimized" : "")
       << (look.maximized ? " maximized" : "") << (look.fullscreen ? " full screen" : "")
       << (look.decorated ? " decorated" : "") << ", style " << std::hex << look.style << std::dec
       << ", " << look.navigations.size() << " navigations, at " << look.uri << ", "
       << look.stacking.size() << " top-levels, " << look.tray_icons << " tray icons, \""
       << look.title << "\"";
}

// A desktop with the program placed in a folder of its own, so that each test reads its own
// config.ini, the application object, and a game window to run on it.
class GameWindowTest : public testing::Test {
 protected:
  GameWindowTest() {
    std::string folder = (std::filesystem::temp_directory_path() / "game-XXXXXX").string();
    folder_ = mkdtemp(folder.data());
    backend_.SetModuleFileName(folder_ + "/kelvarin");
  }
  ~GameWindowTest() override { std::filesystem::remove_all(folder_); }

  // Runs the game window on kGameUrl as the main window, the way the hand-over does, taking
  // the steps scripted so far in turn (each once the messages of the one before are handled);
  // a last step ends the program.
  void RunGame() {
    app_.m_pMainWnd = &game_;
    game_.SetLaunchParams(kGameUrl, "extra");
    bool finished = false;
    backend_.Then([&] {
      finished = true;
      runtime_.PostQuit(0);
    });
    game_.DoModal();
    EXPECT_TRUE(finished) << "the game window's run ended before its last step";
  }

  WindowId Game() const { return game_.GetSafeHwnd(); }
  WindowId Browser() const {
    return runtime_.FindControl(Game(), platform::kDHtmlBrowserControlId);
  }
  const platform::headless::WebViewRecord& Page() const { return backend_.Window(Browser()).web; }
  const platform::PagePolicy& Policy() const { return backend_.PolicyOf(Browser()); }

  void PostToGame(platform::MessageKind kind, platform::Message message = {}) {
    message.window = Game();
    message.kind = kind;
    runtime_.Post(message);
  }
  // The user closes the window through its caption's close box.
  void PostClose() { PostToGame(platform::MessageKind::kClose); }
  void PostTrayNotify(int icon_id, unsigned mouse_message) {
    platform::Message notify;
    notify.tray_id = icon_id;
    notify.mouse_message = mouse_message;
    PostToGame(platform::MessageKind::kTrayNotify, notify);
  }

  Look LookOfGame() {
    const platform::headless::WindowState state = backend_.GetState(Game());
    return Look{state.visible,
                state.minimized,
                state.maximized,
                state.fullscreen,
                state.decorated,
                runtime_.StyleOf(Game()),
                backend_.GetWindowRect(Game()),
                backend_.Window(Game()).text,
                Page().navigations,
                Page().uri,
                backend_.StackingOrder(),
                backend_.TrayIcons().size()};
  }

  void ExpectMode(Mode mode) {
    const platform::headless::WindowState state = backend_.GetState(Game());
    const platform::headless::WindowRecord& window = backend_.Window(Game());
    const std::uint32_t style = runtime_.StyleOf(Game());
    switch (mode) {
      case Mode::kHidden:
        EXPECT_FALSE(state.visible);
        return;
      case Mode::kMinimized:
        EXPECT_TRUE(state.minimized);
        EXPECT_TRUE(window.taskbar_button);  // where the user brings it back from
        return;
      case Mode::kWindowedAtStart:
      case Mode::kWindowed:
        EXPECT_TRUE(state.visible);
        EXPECT_TRUE(state.maximized);
        EXPECT_FALSE(state.fullscreen);
        EXPECT_TRUE(state.decorated);
        EXPECT_TRUE(window.resizable);
        EXPECT_EQ(style & platform::WS_OVERLAPPEDWINDOW, platform::WS_OVERLAPPEDWINDOW);
        EXPECT_EQ(style & platform::WS_POPUP,
                  mode == Mode::kWindowedAtStart ? platform::WS_POPUP : 0u);
        break;
      case Mode::kFullScreen:
        EXPECT_TRUE(state.visible);
        EXPECT_TRUE(state.fullscreen);
        EXPECT_FALSE(state.maximized);
        EXPECT_FALSE(state.decorated);
        EXPECT_EQ(style & platform::WS_OVERLAPPEDWINDOW, 0u);
        EXPECT_EQ(style & platform::WS_POPUP, platform::WS_POPUP);
        break;
    }
    // Whatever the mode, the page fills the window.
    const platform::Rect rect = backend_.GetWindowRect(Game());
    EXPECT_EQ(backend_.Window(Browser()).rect,
              platform::Rect::FromXYWH(0, 0, rect.Width(), rect.Height()));
  }

  platform::Runtime runtime_{std::make_unique<ObservedBackend>()};
  ObservedBackend& backend_ =
      static_cast<ObservedBackend&>(platform::HeadlessBackend::Of(runtime_));
  std::string folder_;
  CTranslucentApp app_;
  GameWindow game_;
};

TEST_F(GameWindowTest, OpensMaximizedOnTheGameWithItsTitleIconsAndTrayIcon) {
  backend_.Then([&] {
    ExpectMode(Mode::kWindowedAtStart);
    const platform::headless::WindowRecord& window = backend_.Window(Game());
    EXPECT_EQ(window.text, kGameTitle);
    EXPECT_EQ(window.icon, (platform::Size{48, 48}));
    EXPECT_TRUE(window.taskbar_button);

    // The start page first, then the game: loading the page from memory would have left the
    // view at about:blank.
    const auto start_page = platform::FindResource(platform::RT_HTML, IDR_HTML_GAME_START);
    ASSERT_TRUE(start_page);
    EXPECT_EQ(Page().html, std::string(start_page->begin(), start_page->end()));
    EXPECT_EQ(Page().navigations, std::vector<std::string>{kGameUrl});
    EXPECT_EQ(Page().uri, kGameUrl);
    // The game page gets no window.external, and cannot leave the game addresses.
    EXPECT_TRUE(Page().external_methods.empty());
    ASSERT_TRUE(Policy().may_show);
    EXPECT_TRUE(Policy().may_show(kGameUrl));
    EXPECT_TRUE(Policy().may_show("about:blank"));
    EXPECT_FALSE(Policy().may_show("data:text/html,<p>elsewhere</p>"));
    EXPECT_FALSE(Policy().may_show("file:///etc/passwd"));
    // A game client's view: full-speed timers while hidden, sound without a click.
    EXPECT_TRUE(Policy().run_while_hidden);
    EXPECT_TRUE(Policy().autoplay_with_sound);
    // Players zoom its stage to their screen; its sound is on unless they left it off.
    EXPECT_TRUE(Policy().zoom);
    EXPECT_FALSE(Page().muted);
    EXPECT_FALSE(backend_.RaiseExternalCall(Browser(), "outLink", {}));

    const auto icons = backend_.TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].owner, Game());
    EXPECT_EQ(icons[0].id, kTrayIconId);
    EXPECT_EQ(icons[0].icon, (platform::Size{48, 48}));
    EXPECT_EQ(icons[0].tooltip, "");

    backend_.RaiseNavigateComplete(Browser(), kElsewhere);
  });
  backend_.Then([&] {
    // A page of its own never renames the window.
    EXPECT_EQ(backend_.Window(Game()).text, kGameTitle);
    EXPECT_EQ(Page().uri, kElsewhere);
  });
  RunGame();
  EXPECT_TRUE(backend_.TrayIcons().empty());  // gone with the window
}

TEST_F(GameWindowTest, CtrlMTurnsTheSoundOffAndOnKeepsItAndLetsPlainMThrough) {
  backend_.Then([&] {
    const auto delivered_before = backend_.KeysDeliveredNormally();
    EXPECT_FALSE(backend_.PressKey(Browser(), platform::VK_M));
    EXPECT_FALSE(Page().muted);
    EXPECT_EQ(backend_.KeysDeliveredNormally().size(), delivered_before.size() + 1);

    EXPECT_TRUE(backend_.PressKey(Browser(), platform::VK_M, true));
    EXPECT_TRUE(Page().muted);
    EXPECT_TRUE(backend_.KeptSoundOff());
    EXPECT_TRUE(backend_.PressKey(Game(), platform::VK_M, true));
    EXPECT_FALSE(Page().muted);
    EXPECT_FALSE(backend_.KeptSoundOff());
    EXPECT_EQ(Page().indicators, (std::vector<std::string>{kSoundOffIndicator, kSoundOnIndicator}));
    EXPECT_EQ(backend_.KeysDeliveredNormally().size(), delivered_before.size() + 1);
    // The page goes on playing: nothing reloads or pauses it.
    EXPECT_EQ(Page().navigations, std::vector<std::string>{kGameUrl});
    backend_.PressKey(Browser(), platform::VK_M, true);
  });
  RunGame();
  EXPECT_TRUE(backend_.KeptSoundOff());
}

TEST_F(GameWindowTest, OpensSilentWhenTheSoundWasLeftOff) {
  backend_.KeepSoundOff(true);
  backend_.Then([&] {
    EXPECT_TRUE(Page().muted);
    EXPECT_TRUE(Page().indicators.empty());  // nothing to announce at start
    backend_.PressKey(Browser(), platform::VK_M, true);
    EXPECT_FALSE(Page().muted);
  });
  RunGame();
}

// Where a key ends up after the game window's pre-translation.
enum class Route {
  kToFocus,   // handed straight to the focused page, past the dialog's keyboard handling
  kNormally,  // the usual processing, which also brings it to the page
  kNowhere,   // consumed: the page never sees it
};

struct KeyCase {
  const char* name;
  unsigned key;
  bool in_full_screen;
  Route route;
  Mode after;
  bool reloads = false;  // the game URL is navigated again
};

class GameKeyTest : public GameWindowTest, public testing::WithParamInterface<KeyCase> {};

// Each key pressed in the page, which has moved on from the game URL, in one mode or the other.
TEST_P(GameKeyTest, PressedInThePage) {
  const KeyCase& c = GetParam();
  backend_.Then([&] {
    if (c.in_full_screen) backend_.PressKey(Browser(), platform::VK_F11);
    backend_.RaiseNavigateComplete(Browser(), kElsewhere);
  });
  backend_.Then([&] {
    const auto dispatched_before = backend_.KeysDispatchedToFocus();
    const auto delivered_before = backend_.KeysDeliveredNormally();

    EXPECT_EQ(backend_.PressKey(Browser(), c.key), c.route != Route::kNormally);

    auto dispatched = dispatched_before;
    auto delivered = delivered_before;
    if (c.route == Route::kToFocus) dispatched.push_back(c.key);
    if (c.route == Route::kNormally) delivered.push_back(c.key);
    EXPECT_EQ(backend_.KeysDispatchedToFocus(), dispatched);
    EXPECT_EQ(backend_.KeysDeliveredNormally(), delivered);
    ExpectMode(c.after);
    if (c.reloads) {
      EXPECT_EQ(Page().navigations, (std::vector<std::string>{kGameUrl, kGameUrl}));
      // As a reload, which recovers a page stuck in its script.
      EXPECT_EQ(Page().reloads, std::vector<std::string>{kGameUrl});
      EXPECT_EQ(Page().uri, kGameUrl);
    } else {
      EXPECT_EQ(Page().navigations, std::vector<std::string>{kGameUrl});
      EXPECT_EQ(Page().uri, kElsewhere);
    }
  });
  RunGame();  // the run goes on to its last step: no key ended the dialog
  EXPECT_TRUE(backend_.Questions().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Game, GameKeyTest,
    testing::Values(
        KeyCase{"Enter", platform::VK_RETURN, false, Route::kToFocus, Mode::kWindowedAtStart},
        KeyCase{"EnterInFullScreen", platform::VK_RETURN, true, Route::kToFocus, Mode::kFullScreen},
        KeyCase{"F10", platform::VK_F10, false, Route::kToFocus, Mode::kWindowedAtStart},
        KeyCase{"F10InFullScreen", platform::VK_F10, true, Route::kToFocus, Mode::kFullScreen},
        KeyCase{"F11", platform::VK_F11, false, Route::kNormally, Mode::kFullScreen},
        KeyCase{"F11InFullScreen", platform::VK_F11, true, Route::kNormally, Mode::kWindowed},
        KeyCase{"F5", platform::VK_F5, false, Route::kNowhere, Mode::kWindowedAtStart, true},
        KeyCase{"F5InFullScreen", platform::VK_F5, true, Route::kNowhere, Mode::kFullScreen, true},
        KeyCase{"F12", platform::VK_F12, false, Route::kNowhere, Mode::kHidden},
        KeyCase{"F12InFullScreen", platform::VK_F12, true, Route::kNowhere, Mode::kHidden},
        KeyCase{"Escape", platform::VK_ESCAPE, false, Route::kToFocus, Mode::kWindowedAtStart},
        KeyCase{"EscapeInFullScreen", platform::VK_ESCAPE, true, Route::kToFocus, Mode::kWindowed},
        KeyCase{"A", kKeyA, false, Route::kNormally, Mode::kWindowedAtStart},
        KeyCase{"AInFullScreen", kKeyA, true, Route::kNormally, Mode::kFullScreen}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, ModesFollowOneAnotherAndHidingKeepsFullScreen) {
  struct Press {
    unsigned key;
    Mode after;
  };
  const std::vector<Press> presses = {
      {platform::VK_F11, Mode::kFullScreen},
      {platform::VK_F11, Mode::kWindowed},  // held down: the repeated key-down toggles again
      {platform::VK_F11, Mode::kFullScreen},
      {platform::VK_ESCAPE, Mode::kWindowed},
      {platform::VK_ESCAPE, Mode::kWindowed},
      {platform::VK_F11, Mode::kFullScreen},
      {platform::VK_F12, Mode::kHidden},
  };
  backend_.SetWorkArea(platform::Rect::FromXYWH(0, 0, 1600, 860));
  WindowId other = platform::kNoWindow;
  backend_.Then([&] {
    const int icons_set = backend_.Window(Game()).icons_set;
    for (const Press& press : presses) {
      SCOPED_TRACE(testing::Message() << "after key " << press.key << " of the sequence");
      backend_.PressKey(Game(), press.key);
      ExpectMode(press.after);
    }
    EXPECT_GT(backend_.Window(Game()).icons_set, icons_set);  // set again on every resize

    // Another window comes over it meanwhile; the tray icon brings the game back on top.
    other = runtime_.CreateTopLevel({}, platform::WS_POPUP);
    backend_.Present(other, Presentation::kShow);
    backend_.ClickTrayIcon(Game(), kTrayIconId);
  });
  backend_.Then([&] {
    SCOPED_TRACE("shown again from the tray");
    ExpectMode(Mode::kFullScreen);
    EXPECT_EQ(backend_.StackingOrder(), (std::vector<WindowId>{other, Game()}));

    // Leaving full screen puts the window back at the top-left corner, a little taller than a
    // full-screen client area, which is where it goes when the user restores it.
    backend_.PressKey(Game(), platform::VK_ESCAPE);
    ExpectMode(Mode::kWindowed);
    backend_.Present(Game(), Presentation::kRestore);
    // A full-screen client area is the work area less one 23-pixel caption.
    EXPECT_EQ(backend_.GetWindowRect(Game()), platform::Rect::FromXYWH(0, 0, 1600, 860 - 23 + 22));
  });
  RunGame();
}

// The page's full screen and the window's stay one: whichever side enters or leaves it, the
// other follows, and the window's mode is the one F11 gives.
TEST_F(GameWindowTest, ThePagesFullScreenIsTheWindowsOwn) {
  struct Step {
    const char* what;
    std::function<void()> act;
    Mode after;
    bool page_full_screen;
  };
  const std::vector<Step> steps = {
      {"the page asks", [&] { EXPECT_TRUE(backend_.RaisePageFullScreenRequest(Browser())); },
       Mode::kFullScreen, true},
      {"the page leaves by itself", [&] { backend_.RaisePageFullScreenExit(Browser()); },
       Mode::kWindowed, false},
      {"the page asks again", [&] { backend_.RaisePageFullScreenRequest(Browser()); },
       Mode::kFullScreen, true},
      {"Escape", [&] { backend_.PressKey(Browser(), platform::VK_ESCAPE); }, Mode::kWindowed,
       false},
      {"the page asks once more", [&] { backend_.RaisePageFullScreenRequest(Browser()); },
       Mode::kFullScreen, true},
      {"F11", [&] { backend_.PressKey(Browser(), platform::VK_F11); }, Mode::kWindowed, false},
      {"F11 while the page is not", [&] { backend_.PressKey(Browser(), platform::VK_F11); },
       Mode::kFullScreen, false},
      {"the page asks in full screen", [&] { backend_.RaisePageFullScreenRequest(Browser()); },
       Mode::kFullScreen, true},
      {"the page leaves", [&] { backend_.RaisePageFullScreenExit(Browser()); }, Mode::kWindowed,
       false},
  };
  for (const Step& step : steps) {
    // Each step's messages are handled before the next step looks.
    backend_.Then(step.act);
    backend_.Then([&] {
      SCOPED_TRACE(step.what);
      ExpectMode(step.after);
      EXPECT_EQ(Page().page_full_screen, step.page_full_screen);
    });
  }
  RunGame();
  EXPECT_EQ(backend_.KeysDispatchedToFocus(), std::vector<unsigned>{platform::VK_ESCAPE});
}

TEST_F(GameWindowTest, TrayNotificationsActOnlyOnALeftClickOfItsOwnIcon) {
  struct Case {
    const char* what;
    int icon_id;
    unsigned mouse_message;
    bool hidden_first;
    int result;
    bool brought_back;
  };
  const std::vector<Case> cases = {
      {"left click on another icon", 7, platform::WM_LBUTTONUP, true, 1, false},
      {"right click", kTrayIconId, platform::WM_RBUTTONUP, true, 0, false},
      {"right button pressed", kTrayIconId, platform::WM_RBUTTONDOWN, true, 0, false},
      {"pointer moving over it", kTrayIconId, platform::WM_MOUSEMOVE, true, 0, false},
      {"left double click", kTrayIconId, platform::WM_LBUTTONDBLCLK, true, 0, false},
      {"left click", kTrayIconId, platform::WM_LBUTTONUP, true, 0, true},
      {"left click while covered", kTrayIconId, platform::WM_LBUTTONUP, false, 0, true},
  };
  WindowId other = platform::kNoWindow;
  Look before{};
  for (const Case& c : cases) {
    backend_.Then([&] {
      if (other == platform::kNoWindow) {
        other = runtime_.CreateTopLevel({}, platform::WS_POPUP);
        backend_.Present(other, Presentation::kShow);
      }
      backend_.BringToTop(other);
      if (c.hidden_first && backend_.GetState(Game()).visible) {
        backend_.PressKey(Game(), platform::VK_F12);
      }
      before = LookOfGame();
      PostTrayNotify(c.icon_id, c.mouse_message);
    });
    backend_.Then([&] {
      SCOPED_TRACE(c.what);
      ASSERT_FALSE(game_.tray_results.empty());
      EXPECT_EQ(game_.tray_results.back(), c.result);
      if (c.brought_back) {
        ExpectMode(Mode::kWindowedAtStart);
        EXPECT_EQ(backend_.StackingOrder().back(), Game());
      } else {
        EXPECT_EQ(LookOfGame(), before);
      }
    });
  }
  RunGame();
  EXPECT_EQ(game_.tray_results.size(), cases.size());
}

struct TrayHostCase {
  const char* name;
  bool host_at_start;
  bool host_at_f12;
  Mode after;
};

class GameTrayHostTest : public GameWindowTest, public testing::WithParamInterface<TrayHostCase> {};

// F12 hides the window only while a tray host shows the icon that can bring it back; otherwise
// it minimizes, and the taskbar brings it back.
TEST_P(GameTrayHostTest, F12AndTheWayBack) {
  const TrayHostCase& c = GetParam();
  backend_.SetTrayHostPresent(c.host_at_start);
  backend_.Then([&] {
    backend_.SetTrayHostPresent(c.host_at_f12);
    EXPECT_TRUE(backend_.PressKey(Game(), platform::VK_F12));
    ExpectMode(c.after);
    if (c.after == Mode::kHidden) {
      backend_.ClickTrayIcon(Game(), kTrayIconId);
    } else {
      backend_.Present(Game(), Presentation::kMaximize);  // the user clicks its taskbar button
    }
  });
  backend_.Then([&] {
    EXPECT_TRUE(backend_.GetState(Game()).visible);
    EXPECT_FALSE(backend_.GetState(Game()).minimized);
    EXPECT_EQ(backend_.TrayIcons().size(), 1u);
  });
  RunGame();
}

INSTANTIATE_TEST_SUITE_P(
    Game, GameTrayHostTest,
    testing::Values(TrayHostCase{"HostShowsTheIcon", true, true, Mode::kHidden},
                    TrayHostCase{"NoHostAtAll", false, false, Mode::kMinimized},
                    TrayHostCase{"HostWentAway", true, false, Mode::kMinimized},
                    TrayHostCase{"HostCameUpLater", false, true, Mode::kHidden}),
    [](const testing::TestParamInfo<TrayHostCase>& info) { return std::string(info.param.name); });

// A window hidden to the tray comes back as it was when the tray goes for good, and F12 then
// minimizes it; a window on screen is left alone.
TEST_F(GameWindowTest, TrayGoneBringsTheHiddenWindowBackAsItWas) {
  struct Case {
    const char* what;
    bool full_screen;
    bool hidden;
    Mode after;
  };
  const std::vector<Case> cases = {
      {"hidden while windowed", false, true, Mode::kWindowedAtStart},
      {"hidden in full screen", true, true, Mode::kFullScreen},
      {"on screen", false, false, Mode::kWindowedAtStart},
  };
  WindowId other = platform::kNoWindow;
  Look before{};
  for (const Case& c : cases) {
    backend_.Then([&] {
      backend_.SetTrayHostPresent(true);
      if (backend_.GetState(Game()).fullscreen != c.full_screen) {
        backend_.PressKey(Game(), platform::VK_F11);
      }
      other = runtime_.CreateTopLevel({}, platform::WS_POPUP);
      backend_.Present(other, Presentation::kShow);
      if (c.hidden) backend_.PressKey(Game(), platform::VK_F12);
      before = LookOfGame();
      backend_.SetTrayHostPresent(false);
    });
    backend_.Then([&] {
      SCOPED_TRACE(c.what);
      if (!c.hidden) {
        EXPECT_EQ(LookOfGame(), before);
      } else {
        ExpectMode(c.after);
        EXPECT_EQ(backend_.StackingOrder().back(), Game());
      }
      EXPECT_TRUE(backend_.PressKey(Game(), platform::VK_F12));
      ExpectMode(Mode::kMinimized);
      backend_.Present(Game(), c.full_screen ? Presentation::kFullScreen : Presentation::kMaximize);
      runtime_.DestroyWindow(other);
    });
  }
  RunGame();
}

TEST_F(GameWindowTest, AnsweringNoToTheExitPromptLeavesEverythingAsItWas) {
  Look before{};
  backend_.Then([&] {
    backend_.PressKey(Game(), platform::VK_F11);
    backend_.RaiseNavigateComplete(Browser(), kElsewhere);
  });
  backend_.Then([&] {
    before = LookOfGame();
    backend_.QueueAnswer(platform::IDNO);
    PostClose();
  });
  backend_.Then([&] {
    ASSERT_EQ(backend_.Questions().size(), 1u);
    const platform::headless::BoxRecord& question = backend_.Questions()[0];
    EXPECT_EQ(question.owner, Game());
    EXPECT_EQ(question.text, "即将退出Kelvarin，是否继续？");
    EXPECT_EQ(question.caption, "退出游戏");
    EXPECT_EQ(LookOfGame(), before);
    EXPECT_EQ(app_.m_pMainWnd, &game_);
    ExpectMode(Mode::kFullScreen);
  });
  RunGame();
  EXPECT_EQ(backend_.Questions().size(), 1u);
}

// The game window and its pop-ups have one sound state: Ctrl+M in either, or the tray menu,
// turns it for all of them, and a pop-up opened while it is off starts silent.
TEST_F(GameWindowTest, PopUpsFollowTheGameWindowsSoundAndCtrlMInThemTurnsIt) {
  const auto web = [&](WindowId view) -> const platform::headless::WebViewRecord& {
    return backend_.Window(view).web;
  };
  const auto sound_checked = [&] {
    const auto icons = backend_.TrayIcons();
    return icons.size() == 1 && icons[0].menu.size() == 3 && icons[0].menu[1].checked;
  };
  WindowId first = platform::kNoWindow;
  WindowId second = platform::kNoWindow;
  backend_.Then([&] {
    first = backend_.RaiseNewWindow(Browser(), "https://pay.example.com/recharge");
    ASSERT_NE(first, platform::kNoWindow);
    EXPECT_FALSE(web(first).muted);
    backend_.PressKey(Browser(), platform::VK_M, true);
    EXPECT_TRUE(Page().muted);
    EXPECT_TRUE(web(first).muted);

    // Opened while the sound is off: silent from the start.
    second = backend_.RaiseNewWindow(Browser(), "https://help.example.com/");
    ASSERT_NE(second, platform::kNoWindow);
    EXPECT_TRUE(web(second).muted);
    backend_.RaisePopUpPageEvent(second, platform::MessageKind::kPageReadyToShow, {}, {});
  });
  backend_.Then([&] {
    // Ctrl+M in a pop-up turns the one state back on, everywhere, and says so over that pop-up.
    EXPECT_TRUE(backend_.PressKey(runtime_.TopLevelOf(second), platform::VK_M, true));
    EXPECT_FALSE(backend_.KeptSoundOff());
    EXPECT_FALSE(Page().muted);
    EXPECT_FALSE(web(first).muted);
    EXPECT_FALSE(web(second).muted);
    EXPECT_FALSE(sound_checked());
    EXPECT_EQ(web(second).indicators, std::vector<std::string>{kSoundOnIndicator});
    EXPECT_EQ(Page().indicators, std::vector<std::string>{kSoundOffIndicator});

    // The tray menu's entry turns the pop-ups too.
    backend_.ChooseTrayMenuItem(Game(), kTrayIconId, kTraySoundOff);
  });
  backend_.Then([&] {
    EXPECT_TRUE(backend_.KeptSoundOff());
    EXPECT_TRUE(Page().muted);
    EXPECT_TRUE(web(first).muted);
    EXPECT_TRUE(sound_checked());
  });
  RunGame();
  EXPECT_TRUE(backend_.KeptSoundOff());
}

TEST_F(GameWindowTest, TrayMenuShowsTheWindowTurnsTheSoundOffAndAsksBeforeClosing) {
  const auto menu = [&] {
    const auto icons = backend_.TrayIcons();
    return icons.size() == 1 ? icons[0].menu : std::vector<platform::TrayMenuItem>{};
  };
  const auto sound_entry = [](bool checked) {
    return platform::TrayMenuItem{kTraySoundOff, kTrayMenuSoundOff, true, checked};
  };
  Look before{};
  backend_.Then([&] {
    EXPECT_EQ(menu(), (std::vector<platform::TrayMenuItem>{
                          {kTrayShowGame, kTrayMenuShowGame, false, false},
                          sound_entry(false),
                          {kTrayCloseGame, kTrayMenuCloseGame, false, false}}));
    backend_.PressKey(Game(), platform::VK_F12);
    backend_.ChooseTrayMenuItem(Game(), kTrayIconId, kTraySoundOff);
  });
  backend_.Then([&] {
    // Hidden still, and silent: the check mark follows.
    ExpectMode(Mode::kHidden);
    EXPECT_TRUE(Page().muted);
    EXPECT_TRUE(backend_.KeptSoundOff());
    EXPECT_EQ(menu()[1], sound_entry(true));
    // Ctrl+M turns it back on, and the menu says so too.
    backend_.ChooseTrayMenuItem(Game(), kTrayIconId, kTrayShowGame);
  });
  backend_.Then([&] {
    ExpectMode(Mode::kWindowedAtStart);
    EXPECT_EQ(backend_.StackingOrder().back(), Game());
    backend_.PressKey(Browser(), platform::VK_M, true);
    EXPECT_EQ(menu()[1], sound_entry(false));
    before = LookOfGame();
    backend_.QueueAnswer(platform::IDNO);
    backend_.ChooseTrayMenuItem(Game(), kTrayIconId, kTrayCloseGame);
  });
  backend_.Then([&] {
    ASSERT_EQ(backend_.Questions().size(), 1u);
    EXPECT_EQ(backend_.Questions()[0].owner, Game());
    EXPECT_EQ(backend_.Questions()[0].text, kExitPromptText);
    EXPECT_EQ(LookOfGame(), before);
    // Another icon's entries do nothing.
    PostToGame(platform::MessageKind::kTrayMenuCommand, [] {
      platform::Message other;
      other.tray_id = 7;
      other.control_id = kTrayCloseGame;
      return other;
    }());
  });
  backend_.Then([&] { EXPECT_EQ(backend_.Questions().size(), 1u); });
  RunGame();
}

TEST_F(GameWindowTest, AnsweringYesHandsOverToAFreshLauncherWithoutTheTrayIcon) {
  WindowId game = platform::kNoWindow;
  WindowId launcher = platform::kNoWindow;
  backend_.Then([&] {
    game = Game();
    backend_.QueueAnswer(platform::IDYES);
    PostClose();
  });
  backend_.Then([&] {
    // Inside the new launcher's run.
    EXPECT_EQ(runtime_.RunDepth(), 2);
    ASSERT_NE(dynamic_cast<CTzTranslucentDlg*>(app_.m_pMainWnd), nullptr);
    launcher = app_.m_pMainWnd->GetSafeHwnd();
    EXPECT_TRUE(backend_.GetState(launcher).visible);
    EXPECT_EQ(game_.GetSafeHwnd(), platform::kNoWindow);
    EXPECT_FALSE(runtime_.IsWindow(game));
    EXPECT_TRUE(backend_.TrayIcons().empty());

    // The launcher page starts the game once more.
    WindowId launcher_page = platform::kNoWindow;
    for (WindowId layer : runtime_.ChildrenOf(launcher)) {
      if (WindowId view = runtime_.FindControl(layer, IDC_BROWSER)) launcher_page = view;
    }
    using Kind = platform::ScriptValue::Kind;
    ASSERT_TRUE(backend_.RaiseExternalCall(launcher_page, "outLink",
                                           {{Kind::kString, "tag"}, {Kind::kString, kGameUrl}}));
  });
  backend_.Then([&] {
    // The later game window puts up the icon again, as its own.
    ASSERT_NE(dynamic_cast<CTzGameDlg*>(app_.m_pMainWnd), nullptr);
    const WindowId second_game = app_.m_pMainWnd->GetSafeHwnd();
    const auto icons = backend_.TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].owner, second_game);
    EXPECT_EQ(icons[0].id, kTrayIconId);
  });
  RunGame();

  using Event = ObservedBackend::Event;
  const std::vector<Event>& events = backend_.events;
  auto position = [&](Event::Kind kind, WindowId window) {
    return std::find_if(events.begin(), events.end(),
                        [&](const Event& e) { return e.kind == kind && e.window == window; }) -
           events.begin();
  };
  const auto launcher_shown = position(Event::Kind::kShown, launcher);
  const auto game_destroyed = position(Event::Kind::kDestroyed, game);
  ASSERT_LT(launcher_shown, std::ssize(events));
  ASSERT_LT(game_destroyed, std::ssize(events));
  EXPECT_EQ(events[launcher_shown].tray_icons, 0u)
      << "the tray icon was still there as the launcher showed";
  EXPECT_LT(launcher_shown, game_destroyed) << "the game window went before the launcher showed";
  EXPECT_EQ(backend_.Questions().size(), 1u);  // its destruction asked nothing more
}

TEST_F(GameWindowTest, LoadsTheGameAgainWhenTheWebProcessDies) {
  backend_.Then([&] {
    backend_.PressKey(Game(), platform::VK_F11);
    backend_.RaiseNavigateComplete(Browser(), kElsewhere);
  });
  backend_.Then([&] { backend_.RaiseWebProcessGone(Browser()); });
  backend_.Then([&] {
    EXPECT_EQ(Page().navigations, (std::vector<std::string>{kGameUrl, kGameUrl}));
    EXPECT_TRUE(Page().reloads.empty());  // a plain load: the old process is gone already
    EXPECT_EQ(Page().uri, kGameUrl);
    ExpectMode(Mode::kFullScreen);
  });
  RunGame();
}

TEST_F(GameWindowTest, RightClicksOnTheWindowChangeNothing) {
  for (const bool full_screen : {false, true}) {
    backend_.Then([&, full_screen] {
      SCOPED_TRACE(full_screen ? "full screen" : "windowed");
      if (full_screen) backend_.PressKey(Game(), platform::VK_F11);
      const Look before = LookOfGame();
      for (const platform::Point point : {platform::Point{0, 0}, platform::Point{640, 400}}) {
        EXPECT_TRUE(backend_.ClickRightButton(Game(), point));
      }
      EXPECT_EQ(LookOfGame(), before);
    });
  }
  RunGame();
  EXPECT_TRUE(backend_.Questions().empty());
}

}  // namespace
