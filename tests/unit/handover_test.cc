// Hand-over between launcher and game window: the two triggers, the order of tear-down, nested
// runs and the program's end from any depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tz_translucent_dlg.h"
#include "product_fixture.h"

namespace {

using Kind = platform::ScriptValue::Kind;
using platform::WindowId;

// The game window's full title, double space included; GameIsMain compares the main window's text
// with it whole, so a launcher, whose text the tests expect to be "Kelvarin", never matches.
constexpr char kGameTitle[] = "Kelvarin  【F5刷新】【F11全屏】【F12最小托盘】";

// Helpers over ProductTest that the hand-over tests share; each one acts on whichever window
// MainWindow() names at the moment it runs, launcher or game window.
class HandOverTest : public ProductTest {
 protected:
  bool GameIsMain() const { return backend_.Window(MainWindow()).text == kGameTitle; }
  // The URL the game window was asked to show after its start page.
  std::string GameUrl() const {
    const auto& navigations = backend_.Window(GameBrowser()).web.navigations;
    return navigations.empty() ? "<none>" : navigations.back();
  }
  // The user closes the game window and answers Yes.
  void CloseGameWithYes() {
    // The answer is queued before the close is posted so that it is waiting when the close asks
    // its question.
    backend_.QueueAnswer(platform::IDYES);
    PostClose(MainWindow());
  }
  // The user closes the launcher with its close button and answers Yes.
  void CloseLauncherWithYes() {
    backend_.QueueAnswer(platform::IDYES);
    backend_.ClickControl(LauncherControl(IDC_CLOSE));
  }
};

// Walks one full trip: launcher at run depth 1, game window at depth 2 after outLink, and a fresh
// launcher at depth 3 after the game window is closed, then the end with exit code 0.
TEST_F(HandOverTest, OutLinkReplacesTheLauncherByTheGameWindow) {
  WindowId launcher = platform::kNoWindow;
  std::vector<WindowId> launcher_windows;
  backend_.Then([&] {
    launcher = MainWindow();
    // Listed as browser control, overlay, launcher; only the first two are checked for order
    // below, the launcher only for having gone.
    launcher_windows = {LauncherControl(IDC_BROWSER), OverlayOf(launcher), launcher};
    CallOutLink("tag", "http://127.0.0.1:8001/game");
  });
  backend_.Then([&] {
    // Inside the game window's run: the launcher's windows went, in the order their close
    // requests were posted, and the game window shows the second argument.
    EXPECT_EQ(runtime_.RunDepth(), 2);
    EXPECT_TRUE(GameIsMain());
    const auto& destroyed = backend_.DestroyedWindows();
    for (WindowId window : launcher_windows) {
      EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), window), destroyed.end());
    }
    EXPECT_LT(std::find(destroyed.begin(), destroyed.end(), launcher_windows[0]),
              std::find(destroyed.begin(), destroyed.end(), launcher_windows[1]));
    // Nothing of the launcher may stay in the stacking order, only the game window.
    EXPECT_EQ(backend_.StackingOrder(), std::vector<WindowId>{MainWindow()});
    EXPECT_EQ(GameUrl(), "http://127.0.0.1:8001/game");
    // The game window's browser is expected to expose no window.external methods, unlike the
    // launcher's browser that raised outLink.
    EXPECT_TRUE(backend_.Window(GameBrowser()).web.external_methods.empty());
    EXPECT_TRUE(backend_.Questions().empty());  // no prompt on the way
    CloseGameWithYes();
  });
  backend_.Then([&] {
    // A fresh launcher that loads its page again; the tray icon is gone.
    EXPECT_EQ(runtime_.RunDepth(), 3);
    EXPECT_NE(MainWindow(), launcher);
    EXPECT_EQ(backend_.Window(MainWindow()).text, "Kelvarin");
    // One navigation: the fresh launcher loads its page once, not again for each launcher made
    // before it.
    EXPECT_EQ(backend_.Window(LauncherControl(IDC_BROWSER)).web.navigations.size(), 1u);
    EXPECT_TRUE(backend_.TrayIcons().empty());
    EXPECT_EQ(backend_.Questions().size(), 1u);
    CloseLauncherWithYes();
  });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(backend_.Questions().size(), 2u);
  EXPECT_TRUE(backend_.StackingOrder().empty());
}

// Each case raises outLink on the launcher current at that moment; a refused case leaves that
// launcher for the next case, an accepted one is closed with Yes so that a fresh launcher takes
// the next case.
TEST_F(HandOverTest, OutLinkArgumentsBecomeTheGameUrlWhenItIsAWebAddress) {
  // The text of the second argument is the game URL; one that is no web address is refused and
  // the launcher stays, without any game window.
  struct Case {
    std::vector<platform::ScriptValue> args;
    std::string game_url;  // empty: refused
  };
  // Worked cases: {kNumber "42"} is refused even though it has text, the fifth case (index 7)
  // hands over although its first argument is undefined, and the last takes the text of a kObject
  // and ignores a third argument.
  const std::vector<Case> cases = {
      {{{Kind::kString, "t"}, {Kind::kNumber, "42"}}, ""},
      {{{Kind::kString, "t"}, {Kind::kNull, ""}}, ""},
      {{{Kind::kString, "t"}}, ""},  // second argument missing
      {{}, ""},
      {{{Kind::kNumber, "1"}, {Kind::kConversionFailed, ""}}, ""},
      {{{Kind::kString, "t"}, {Kind::kString, "javascript:alert(1)"}}, ""},
      {{{Kind::kString, "t"}, {Kind::kString, "file:///etc/passwd"}}, ""},
      {{{Kind::kUndefined, ""}, {Kind::kString, "http://g.example/a?b=c"}},
       "http://g.example/a?b=c"},
      {{{Kind::kString, "t"}, {Kind::kObject, "https://g.example/"}, {Kind::kString, "extra"}},
       "https://g.example/"},
  };
  std::size_t index = 0;
  std::vector<std::string> game_urls;
  // Held in a std::function so that the lambda can queue itself again; it is captured by
  // reference, so it must outlive app_.Run().
  std::function<void()> next_launcher_step;
  next_launcher_step = [&] {
    // Taken by value before the call so that the later step compares with the launcher that
    // received outLink, not the one current by then.
    const WindowId launcher = MainWindow();
    backend_.RaiseExternalCall(LauncherControl(IDC_BROWSER), "outLink", cases[index].args);
    backend_.Then([&, launcher] {
      // An unchanged main window means the call was refused; the stacking order must then still
      // hold only that launcher.
      if (MainWindow() == launcher) {
        game_urls.push_back("");
        EXPECT_EQ(backend_.StackingOrder(), std::vector<WindowId>{launcher});
      } else {
        game_urls.push_back(GameUrl());
        CloseGameWithYes();
      }
      // The index moves on only here, after the case's result is recorded, so game_urls[i] always
      // belongs to cases[i].
      if (++index < cases.size()) {
        backend_.Then(next_launcher_step);
      } else {
        backend_.Then([&] { CloseLauncherWithYes(); });
      }
    });
  };
  backend_.Then(next_launcher_step);
  EXPECT_EQ(app_.Run(), 0);
  // ASSERT stops the test before the loop below indexes past a short game_urls.
  ASSERT_EQ(game_urls.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(game_urls[i], cases[i].game_url) << "case " << i;
  }
}

// The configured launcher site is launcher.example.test; a frame of passport.example.test counts
// as the same site, a frame of another site or a sandboxed one ("null") does not.
TEST_F(HandOverTest, OutLinkCountsFromTheTopDocumentAndFramesOfItsSiteOnly) {
  // The launcher page is the built-in one unless config.ini names another.
  WriteConfig("[qn]\nclient_web=http://launcher.example.test/micro\n");
  constexpr char kLauncher[] = "http://launcher.example.test";
  struct Case {
    const char* what;
    platform::ScriptCaller caller;
    bool hands_over;
  };
  const std::vector<Case> cases = {
      {"frame of another site", {false, "http://ads.other.test", {kLauncher}}, false},
      {"sandboxed frame", {false, "null", {kLauncher}}, false},
      {"frame of the same site", {false, "http://passport.example.test", {kLauncher}}, true},
      {"top document", {true, kLauncher, {}}, true},
  };
  std::size_t index = 0;
  std::vector<bool> handed_over;
  std::function<void()> next_launcher_step;
  next_launcher_step = [&] {
    const WindowId launcher = MainWindow();
    using Kind = platform::ScriptValue::Kind;
    backend_.RaiseExternalCall(LauncherControl(IDC_BROWSER), "outLink",
                               {{Kind::kString, "t"}, {Kind::kString, "http://g.example/"}},
                               cases[index].caller);
    backend_.Then([&, launcher] {
      // Handing over is detected only by a change of main window, the same way as in the argument
      // test.
      handed_over.push_back(MainWindow() != launcher);
      if (handed_over.back()) CloseGameWithYes();
      if (++index < cases.size()) {
        backend_.Then(next_launcher_step);
      } else {
        backend_.Then([&] { CloseLauncherWithYes(); });
      }
    });
  };
  backend_.Then(next_launcher_step);
  // Stderr is captured because refused callers are expected to be logged with the frame's origin,
  // checked below for both refused frames.
  testing::internal::CaptureStderr();
  EXPECT_EQ(app_.Run(), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(handed_over.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(handed_over[i], cases[i].hands_over) << cases[i].what;
  }
  EXPECT_NE(log.find("window.external called by a frame of \"http://ads.other.test\""),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("window.external called by a frame of \"null\""), std::string::npos) << log;
}

struct MarkerCase {
  const char* what;
  const char* config;
  const char* frame_url;  // completed navigation of a frame of the launcher page
  bool hands_over;
};

class MarkerTest : public HandOverTest, public testing::WithParamInterface<MarkerCase> {};

// The top document completes first and a frame second; the game window must show the top-level
// URL, never the frame's URL that carried the marker.
TEST_P(MarkerTest, CompletedNavigationWithTheMarkerHandsOverOnTheTopLevelUrl) {
  const MarkerCase& c = GetParam();
  WriteConfig(c.config);
  const std::string top_url = "http://127.0.0.1:8000/micro";
  bool handed_over = false;
  backend_.Then([&] {
    const WindowId view = LauncherControl(IDC_BROWSER);
    backend_.RaiseNavigateComplete(view, top_url, true);
    backend_.RaiseNavigateComplete(view, c.frame_url, false);
  });
  backend_.Then([&] {
    handed_over = GameIsMain();
    if (handed_over) {
      EXPECT_EQ(GameUrl(), top_url);
      CloseGameWithYes();
      // Queued inside this step so that it runs on the fresh launcher that the game window's close
      // brings back.
      backend_.Then([&] { CloseLauncherWithYes(); });
    } else {
      CloseLauncherWithYes();
    }
  });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(handed_over, c.hands_over);
}

// Worked cases: "fullscn" in a query hands over, the same text in upper case does not, a
// configured "play." is found in the host, and with fullscn_key=error a fragment holding the
// built-in marker still hands over.
INSTANTIATE_TEST_SUITE_P(
    Markers, MarkerTest,
    testing::Values(MarkerCase{"built-in marker in a frame's query", "",
                               "http://127.0.0.1:8001/f?fullscn=1", true},
                    MarkerCase{"marker given as error", "[qn]\nfullscn_key=error\n",
                               "http://127.0.0.1:8001/x#fullscn=1", true},
                    MarkerCase{"marker in another case", "", "http://127.0.0.1:8001/f?FULLSCN=1",
                               false},
                    MarkerCase{"configured marker in the host", "[qn]\nfullscn_key=play.\n",
                               "http://play.example/", true},
                    MarkerCase{"no marker", "", "http://127.0.0.1:8001/frame", false}),
    [](const testing::TestParamInfo<MarkerCase>& info) {
      std::string name = info.param.what;
      // Test names may hold only letters, digits and underscores, so, for example, "marker in
      // another case" becomes "marker_in_another_case".
      std::replace_if(
          name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
      return name;
    });

// With an empty marker, the launcher page's own completed navigation is enough, and the game
// window shows that page's URL.
TEST_F(HandOverTest, EmptyMarkerHandsOverOnTheLauncherPageItself) {
  WriteConfig("[qn]\nclient_web=http://127.0.0.1:8000/micro\nfullscn_key=\n");
  backend_.Then([&] {
    backend_.RaiseNavigateComplete(LauncherControl(IDC_BROWSER), "http://127.0.0.1:8000/micro");
  });
  backend_.Then([&] {
    EXPECT_TRUE(GameIsMain());
    EXPECT_EQ(GameUrl(), "http://127.0.0.1:8000/micro");
    // PostQuit(0) ends the runs without any close prompt; Run must still return 0.
    runtime_.PostQuit(0);
  });
  EXPECT_EQ(app_.Run(), 0);
}

// The launcher is captured so that both the main window and the stacking order can be checked as
// unchanged.
TEST_F(HandOverTest, MarkerOnALauncherPageThatIsNoWebAddressKeepsTheLauncher) {
  // An empty client_web shows about:blank, and an empty marker is found in every URL: the game
  // window would show nothing, so the launcher stays.
  WriteConfig("[qn]\nclient_web=\nfullscn_key=\n");
  WindowId launcher = platform::kNoWindow;
  backend_.Then([&] {
    launcher = MainWindow();
    backend_.RaiseNavigateComplete(LauncherControl(IDC_BROWSER), "about:blank");
  });
  backend_.Then([&] {
    EXPECT_EQ(MainWindow(), launcher);
    EXPECT_EQ(backend_.StackingOrder(), std::vector<WindowId>{launcher});
    CloseLauncherWithYes();
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(app_.Run(), 0);
  // The refusal is only logged, not shown; the log line names the URL that was turned down.
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("not opening the game window on \"about:blank\""),
      std::string::npos);
}

// A web launcher page that some local file took the place of (a dropped file, say) still opens
// no local file; a local launcher page does, even with a web page on top.
struct LocalGameCase {
  // The launcher page named in config.ini.
  std::string client_web;
  // The URL whose navigation completes on the launcher before outLink asks for a file URL.
  std::string on_top;
  // Whether a file URL is expected to open a game window for this pair.
  bool opens_game;
};

class LocalGameAddressTest : public HandOverTest,
                             public testing::WithParamInterface<LocalGameCase> {};

// Whether a file URL is taken is expected to follow client_web: a web launcher page refuses it
// even with a local document on top, and a local launcher page accepts it even with a web page on
// top.
TEST_P(LocalGameAddressTest, FollowsTheConfiguredLauncherPageNotTheDocumentOnTop) {
  WriteConfig("[qn]\nclient_web=" + GetParam().client_web + "\n");
  bool opened = false;
  backend_.Then([&] {
    backend_.RaiseNavigateComplete(LauncherControl(IDC_BROWSER), GetParam().on_top);
    CallOutLink("t", "file:///etc/passwd");
  });
  backend_.Then([&] {
    opened = GameIsMain();
    if (opened) CloseGameWithYes();
  });
  // Runs on the original launcher when the call was refused, or on the fresh launcher that closing
  // the game window brought back.
  backend_.Then([&] { CloseLauncherWithYes(); });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(opened, GetParam().opens_game);
}

INSTANTIATE_TEST_SUITE_P(OnTop, LocalGameAddressTest,
                         testing::Values(LocalGameCase{"http://launcher.example.test/micro",
                                                       "file:///home/player/dropped.html", false},
                                         LocalGameCase{"file:///opt/kelvarin/demo/launcher.html",
                                                       "http://launcher.example.test/", true}));

// With key "first", the URL .../second holds no marker; after config.ini is rewritten to "second",
// the same URL hands over, so the key is not kept from the first event.
TEST_F(HandOverTest, MarkerIsReadAfreshAtEveryEvent) {
  WriteConfig("[qn]\nfullscn_key=first\n");
  backend_.Then([&] {
    backend_.RaiseNavigateComplete(LauncherControl(IDC_BROWSER), "http://a.example/second");
  });
  backend_.Then([&] {
    EXPECT_FALSE(GameIsMain());
    WriteConfig("[qn]\nfullscn_key=second\n");
    backend_.RaiseNavigateComplete(LauncherControl(IDC_BROWSER), "http://a.example/second");
  });
  backend_.Then([&] {
    EXPECT_TRUE(GameIsMain());
    runtime_.PostQuit(0);
  });
  EXPECT_EQ(app_.Run(), 0);
}

// Two outLink calls and a marker navigation in one step yield a single game window at depth 2,
// showing the first call's URL; the later triggers are expected to do nothing.
TEST_F(HandOverTest, ATriggerFiresOncePerLauncher) {
  backend_.Then([&] {
    const WindowId view = LauncherControl(IDC_BROWSER);
    CallOutLink("a", "http://first.example/");
    CallOutLink("b", "http://second.example/");
    backend_.RaiseNavigateComplete(view, "http://x.example/?fullscn=1", false);
  });
  backend_.Then([&] {
    EXPECT_EQ(backend_.StackingOrder().size(), 1u);  // one game window, nothing else
    EXPECT_EQ(GameUrl(), "http://first.example/");
    EXPECT_EQ(runtime_.RunDepth(), 2);
    runtime_.PostQuit(0);
  });
  EXPECT_EQ(app_.Run(), 0);
}

// Answering No must leave the game window as main window at depth 2, with its tray icon still
// present.
TEST_F(HandOverTest, PromptNoKeepsTheGameWindow) {
  backend_.Then([&] { CallOutLink("t", "http://g.example/"); });
  backend_.Then([&] {
    backend_.QueueAnswer(platform::IDNO);
    PostClose(MainWindow());
  });
  backend_.Then([&] {
    EXPECT_TRUE(GameIsMain());
    EXPECT_EQ(backend_.TrayIcons().size(), 1u);
    EXPECT_EQ(runtime_.RunDepth(), 2);
    runtime_.PostQuit(0);
  });
  EXPECT_EQ(app_.Run(), 0);
}

// Each trip from launcher to game and back adds two runs; closing the last launcher ends every
// run and the program, showing and closing nothing on the way down.
class RoundTripTest : public HandOverTest, public testing::WithParamInterface<int> {};

// Worked numbers: 5 trips end at depth 2×5+1 = 11 before the last close, with 6 questions, one per
// game window plus the final launcher; 0 trips close the first launcher at depth 1 with one
// question.
TEST_P(RoundTripTest, DepthGrowsByTwoPerTripAndTheEndIsClean) {
  const int trips = GetParam();
  int done = 0;
  int depth_at_end = 0;
  std::function<void()> launcher_step;
  launcher_step = [&] {
    // Once every trip is done, the depth is noted and the current launcher is closed, which must
    // unwind every nested run back to depth 0.
    if (done == trips) {
      depth_at_end = runtime_.RunDepth();
      CloseLauncherWithYes();
      return;
    }
    CallOutLink("t", "http://g.example/");
    // Queued after outLink so that it runs inside the game window; it re-queues launcher_step for
    // the launcher that the close brings back.
    backend_.Then([&] {
      ++done;
      CloseGameWithYes();
      backend_.Then(launcher_step);
    });
  };
  backend_.Then(launcher_step);
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(depth_at_end, 2 * trips + 1);
  EXPECT_EQ(runtime_.RunDepth(), 0);
  EXPECT_TRUE(backend_.StackingOrder().empty());
  EXPECT_EQ(backend_.Questions().size(), static_cast<std::size_t>(trips + 1));
  EXPECT_TRUE(backend_.Notices().empty());  // the data folder was usable
}

// 1000 trips make 2001 nested runs, checking that deep nesting still ends cleanly.
INSTANTIATE_TEST_SUITE_P(Trips, RoundTripTest, testing::Values(0, 1, 5, 1000));

// PostClose closes the depth-3 launcher without its button; the program must still end with 0 and
// no windows.
TEST_F(HandOverTest, ClosingTheLauncherEndsTheProgramFromAnyDepth) {
  // The launcher at depth 3 is closed through the window manager rather than its button.
  backend_.Then([&] { CallOutLink("t", "http://g.example/"); });
  backend_.Then([&] { CloseGameWithYes(); });
  backend_.Then([&] {
    ASSERT_EQ(runtime_.RunDepth(), 3);
    PostClose(MainWindow());
  });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_TRUE(backend_.StackingOrder().empty());
}

TEST_F(HandOverTest, AGameWindowThatCannotBeMadeBringsBackALauncher) {
  WindowId first_launcher = platform::kNoWindow;
  backend_.Then([&] {
    first_launcher = MainWindow();
    // The next top-level window to be made, the game window, is refused; a fresh launcher must
    // then take its place.
    backend_.RefuseTopLevels(1);
    CallOutLink("t", "http://g.example/");
  });
  backend_.Then([&] {
    // Never without a window: a fresh launcher replaces the one that handed over.
    EXPECT_NE(MainWindow(), first_launcher);
    EXPECT_EQ(backend_.Window(MainWindow()).text, "Kelvarin");
    EXPECT_EQ(backend_.StackingOrder(), std::vector<WindowId>{MainWindow()});
    CloseLauncherWithYes();
  });
  EXPECT_EQ(app_.Run(), 0);
}

// When another instance is detected, Run claims the instance once, returns 0 and makes and
// destroys no window.
TEST_F(HandOverTest, AStartWhileTheProgramRunsEndsAtOnceWithoutAWindow) {
  backend_.SetAnotherProgramRunning(true);
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(backend_.InstanceClaims(), 1);
  EXPECT_TRUE(backend_.StackingOrder().empty());
  EXPECT_TRUE(backend_.DestroyedWindows().empty());
}

// Only the start that runs prepares the web views (the sandbox's trial, the drawing path's
// probe); one that hands over ends without that work.
TEST_F(HandOverTest, OnlyTheStartThatRunsPreparesTheWebViews) {
  // The preparation has happened once by the time the first launcher runs and stays at one
  // afterwards.
  backend_.Then([&] {
    EXPECT_EQ(backend_.WebViewPreparations(), 1);
    CloseLauncherWithYes();
  });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(backend_.WebViewPreparations(), 1);
}

TEST_F(HandOverTest, AStartThatHandsOverPreparesNoWebViews) {
  backend_.SetAnotherProgramRunning(true);
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(backend_.WebViewPreparations(), 0);
}

// Another start brings whichever window is the main one back and to the front: a minimized
// launcher, a game window hidden to the tray (as it was, full screen included).
TEST_F(HandOverTest, AnotherStartBringsTheCurrentWindowToTheFront) {
  WindowId other = platform::kNoWindow;
  // A shown popup covers the main window, so that being brought to the front is visible in the
  // stacking order.
  const auto cover = [&] {
    other = runtime_.CreateTopLevel({}, platform::WS_POPUP);
    backend_.Present(other, platform::Presentation::kShow);
  };
  const auto expect_in_front = [&] {
    const platform::headless::WindowState state = backend_.GetState(MainWindow());
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.minimized);
    EXPECT_EQ(backend_.StackingOrder().back(), MainWindow());
    // The cover is destroyed after each check so that every round covers afresh.
    runtime_.DestroyWindow(other);
  };
  backend_.Then([&] {
    cover();
    backend_.ClickControl(LauncherControl(IDC_MINIMIZE));
  });
  backend_.Then([&] {
    EXPECT_TRUE(backend_.GetState(MainWindow()).minimized);
    backend_.StartProgramAgain();
  });
  backend_.Then([&] {
    SCOPED_TRACE("the launcher");
    expect_in_front();
    CallOutLink("t", "http://g.example/");
  });
  // The game window is hidden to the tray first as it is and then in full screen; full_screen is
  // captured by value because the loop variable is gone when the steps run.
  for (const bool full_screen : {false, true}) {
    backend_.Then([&, full_screen] {
      if (full_screen) backend_.PressKey(MainWindow(), platform::VK_F11);
      cover();
      backend_.PressKey(MainWindow(), platform::VK_F12);
      // ASSERT inside a queued lambda only leaves this step, not the test.
      ASSERT_FALSE(backend_.GetState(MainWindow()).visible);
      backend_.StartProgramAgain();
    });
    backend_.Then([&, full_screen] {
      SCOPED_TRACE(full_screen ? "the game window in full screen" : "the game window");
      expect_in_front();
      EXPECT_EQ(backend_.GetState(MainWindow()).fullscreen, full_screen);
      // Outside full screen the game window is expected back maximized; in full screen, not
      // maximized.
      EXPECT_EQ(backend_.GetState(MainWindow()).maximized, !full_screen);
    });
  }
  backend_.Then([&] { CloseGameWithYes(); });
  backend_.Then([&] { CloseLauncherWithYes(); });
  EXPECT_EQ(app_.Run(), 0);
  // Starting the program again twice still leaves a single instance claim.
  EXPECT_EQ(backend_.InstanceClaims(), 1);
}

// A data folder that cannot be used is said once per run, over the first launcher.
TEST_F(HandOverTest, LoginsThatCannotBeKeptAreSaidOnceOverTheFirstLauncher) {
  // A notice is expected once over the first launcher, even though a game window and a second
  // launcher follow.
  backend_.SetUnusableWebDataFolder("/home/player/.local/share/kelvarin");
  WindowId first_launcher = platform::kNoWindow;
  backend_.Then([&] {
    first_launcher = MainWindow();
    EXPECT_EQ(backend_.Notices().size(), 1u);
    CallOutLink("t", "http://g.example/");
  });
  backend_.Then([&] { CloseGameWithYes(); });
  backend_.Then([&] { CloseLauncherWithYes(); });
  EXPECT_EQ(app_.Run(), 0);
  ASSERT_EQ(backend_.Notices().size(), 1u);
  const platform::headless::BoxRecord& notice = backend_.Notices().front();
  EXPECT_EQ(notice.owner, first_launcher);
  EXPECT_EQ(notice.caption, "Kelvarin");
  EXPECT_EQ(notice.text,
            "无法创建或写入数据文件夹“/home/player/.local/share/kelvarin”。"
            "本次的登录信息在程序关闭后将不会保留。");
}

// Unusable web folders: which are, and what the one box over the first launcher says.
struct UnusableFoldersCase {
  bool data;
  bool cache;
  std::string text;
};

class UnusableFoldersTest : public HandOverTest,
                            public testing::WithParamInterface<UnusableFoldersCase> {};

// Same text as the data-folder notice checked in the test above; when both folders are unusable,
// the one box joins the two notices with "\n".
constexpr char kDataNotice[] =
    "无法创建或写入数据文件夹“/home/player/.local/share/kelvarin”。"
    "本次的登录信息在程序关闭后将不会保留。";
constexpr char kCacheNotice[] =
    "无法创建或写入缓存文件夹“/home/player/.cache/kelvarin”。本次运行将使用临时文件夹。";

TEST_P(UnusableFoldersTest, AreSaidInOneBox) {
  if (GetParam().data) backend_.SetUnusableWebDataFolder("/home/player/.local/share/kelvarin");
  if (GetParam().cache) backend_.SetUnusableWebCacheFolder("/home/player/.cache/kelvarin");
  backend_.Then([&] { CloseLauncherWithYes(); });
  EXPECT_EQ(app_.Run(), 0);
  ASSERT_EQ(backend_.Notices().size(), 1u);
  EXPECT_EQ(backend_.Notices().front().text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableFoldersTest,
                         testing::Values(UnusableFoldersCase{true, false, kDataNotice},
                                         UnusableFoldersCase{false, true, kCacheNotice},
                                         UnusableFoldersCase{
                                             true, true,
                                             std::string(kDataNotice) + "\n" + kCacheNotice}));

// Refusing the first top-level window means no launcher: Run returns 1 and leaves no window.
TEST_F(HandOverTest, ALauncherThatCannotBeMadeEndsTheProgramWithAFailure) {
  backend_.RefuseTopLevels(1);
  EXPECT_EQ(app_.Run(), 1);
  EXPECT_TRUE(backend_.StackingOrder().empty());
}

// The refused window is the fresh launcher after the game window closes; Run returns 1 and the
// game window's tray icon must be gone too.
TEST_F(HandOverTest, ALauncherThatCannotBeMadeOnTheWayBackEndsTheProgram) {
  backend_.Then([&] { CallOutLink("t", "http://g.example/"); });
  backend_.Then([&] {
    backend_.RefuseTopLevels(1);
    CloseGameWithYes();
  });
  EXPECT_EQ(app_.Run(), 1);
  EXPECT_TRUE(backend_.TrayIcons().empty());
}

}  // namespace
