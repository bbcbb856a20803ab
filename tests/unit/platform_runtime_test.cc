// The runtime's loop on the headless backend: posted close requests, detached windows, the
// quit request through nested runs, the main window, and the pre-translation of keys.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/api/app.h"
#include "tests/unit/headless_fixture.h"

namespace {

using platform::Runtime;
using platform::WindowId;
using Log = std::vector<std::string>;

class RuntimeTest : public HeadlessTest {};

TEST_F(RuntimeTest, PostedCloseRequestsWaitForTheNextRunAndAreHandledInPostingOrder) {
  Log log;
  LoggingWnd first("first", log), second("second", log);
  first.Attach(NewTopLevel());
  second.Attach(NewTopLevel());

  second.PostCloseRequest();
  first.PostCloseRequest();
  EXPECT_TRUE(log.empty());

  backend_.RunUntilIdle();
  EXPECT_EQ(log, (Log{"second close", "second destroy", "first close", "first destroy"}));
}

TEST_F(RuntimeTest, DetachedWindowsCloseRequestDestroysItWithoutItsFormerObject) {
  Log log;
  LoggingWnd window("window", log);
  const WindowId top = NewTopLevel();
  const WindowId layer = runtime_.CreateLayer(top);
  platform::ControlSpec button;
  button.control_id = 7;
  const WindowId control = runtime_.CreateControl(layer, button, platform::WS_VISIBLE);
  window.Attach(top);

  window.PostCloseRequest();
  EXPECT_EQ(window.Detach(), top);
  backend_.RunUntilIdle();

  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(runtime_.IsWindow(top));
  EXPECT_EQ(backend_.DestroyedWindows(), (std::vector<WindowId>{control, layer, top}));
}

TEST_F(RuntimeTest, QuitRequestEndsNestedRunsInnermostFirst) {
  std::vector<std::pair<int, Runtime::RunEnd>> ends;  // run depth after each run, and its end
  backend_.Then([&] {
    backend_.Then([&] {
      runtime_.PostQuit(3);
      runtime_.PostQuit(5);  // the first request's code stays
    });
    const Runtime::RunEnd inner = runtime_.RunUntil([] { return false; });
    ends.emplace_back(runtime_.RunDepth(), inner);
  });
  const Runtime::RunEnd outer = runtime_.RunUntil([] { return false; });
  ends.emplace_back(runtime_.RunDepth(), outer);

  EXPECT_EQ(ends, (std::vector<std::pair<int, Runtime::RunEnd>>{{1, Runtime::RunEnd::kQuit},
                                                                {0, Runtime::RunEnd::kQuit}}));
  EXPECT_EQ(runtime_.QuitCode(), 3);

  // A run started after the request ends at once, leaving posted messages alone.
  Log log;
  LoggingWnd late("late", log);
  late.Attach(NewTopLevel());
  late.PostCloseRequest();
  EXPECT_EQ(runtime_.RunUntil([] { return false; }), Runtime::RunEnd::kQuit);
  EXPECT_TRUE(log.empty());
}

// The application of one window: it runs until its main window is destroyed.
class OneWindowApp : public platform::WinApp {
 public:
  explicit OneWindowApp(platform::Wnd& window) : window_(window) {}

 protected:
  bool InitInstance() override {
    m_pMainWnd = &window_;
    return true;
  }

 private:
  platform::Wnd& window_;
};

TEST_F(RuntimeTest, MainWindowDestructionEndsTheApplicationsRun) {
  Log log;
  LoggingWnd main("main", log), former("former", log);
  main.Attach(NewTopLevel());
  former.Attach(NewTopLevel());
  OneWindowApp app(main);

  // A window that is no longer the main one goes without ending anything.
  backend_.Then([&] {
    former.PostCloseRequest();
    former.Detach();
  });
  backend_.Then([&] {
    EXPECT_FALSE(runtime_.QuitRequested());
    main.DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
  });

  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(runtime_.QuitRequested());
  EXPECT_EQ(log, (Log{"main destroy"}));
}

TEST_F(RuntimeTest, KeysAreOfferedFromTheTargetUpToItsTopLevel) {
  struct Case {
    unsigned key;
    Log offered_to;
    bool delivered;
  };
  const Case cases[] = {
      {platform::VK_ESCAPE, {"overlay key 27"}, false},               // the overlay takes it
      {platform::VK_F5, {"overlay key 116", "host key 116"}, false},  // the host takes it
      {platform::VK_F10, {"overlay key 121", "host key 121"}, true},  // nobody does
  };
  Log log;
  LoggingWnd host("host", log), overlay("overlay", log);
  host.Attach(NewTopLevel());
  host.keys_to_consume = {platform::VK_F5};
  overlay.Attach(runtime_.CreateLayer(host.GetSafeHwnd()));
  overlay.keys_to_consume = {platform::VK_ESCAPE};
  platform::ControlSpec page;
  page.kind = platform::ControlKind::kWebView;
  const WindowId control = runtime_.CreateControl(overlay.GetSafeHwnd(), page, 0);
  host.ShowWindow(platform::ShowCommand::kShow);
  overlay.ShowWindow(platform::ShowCommand::kShow);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    log.clear();
    const std::size_t delivered_before = backend_.KeysDeliveredNormally().size();
    EXPECT_EQ(backend_.PressKey(control, c.key), !c.delivered);
    EXPECT_EQ(log, c.offered_to);
    EXPECT_EQ(backend_.KeysDeliveredNormally().size() - delivered_before, c.delivered ? 1u : 0u);
  }
}

TEST_F(RuntimeTest, RunWaitingForAnEventNobodyScriptedFailsLoudly) {
  EXPECT_THROW(runtime_.RunUntil([] { return false; }), std::logic_error);
  EXPECT_EQ(runtime_.RunDepth(), 0);
}

// The runtime keeps each web view's page policy as its creator gave it, for the backends to ask;
// put_Silent's switch changes silent answers alone, and the policy goes with the view.
TEST_F(RuntimeTest, KeepsEachWebViewsPagePolicyUntilTheViewGoes) {
  const WindowId top = NewTopLevel();
  platform::ControlSpec view_spec;
  view_spec.kind = platform::ControlKind::kWebView;
  view_spec.page_policy.full_screen = true;
  view_spec.page_policy.may_show = [](const std::string& url) { return url == "https://a/"; };
  const WindowId view = runtime_.CreateControl(top, view_spec, platform::WS_VISIBLE);
  platform::ControlSpec button_spec;
  button_spec.page_policy.silent = true;  // no web view: ignored
  const WindowId button = runtime_.CreateControl(top, button_spec, platform::WS_VISIBLE);

  ASSERT_NE(runtime_.PagePolicyOf(view), nullptr);
  EXPECT_TRUE(runtime_.PagePolicyOf(view)->full_screen);
  EXPECT_FALSE(runtime_.PagePolicyOf(view)->silent);
  EXPECT_TRUE(runtime_.PagePolicyOf(view)->may_show("https://a/"));
  EXPECT_FALSE(runtime_.PagePolicyOf(view)->may_show("https://b/"));
  EXPECT_EQ(runtime_.PagePolicyOf(button), nullptr);
  EXPECT_EQ(runtime_.PagePolicyOf(top), nullptr);

  runtime_.SetPageSilent(view, true);
  runtime_.SetPageSilent(button, true);
  EXPECT_TRUE(runtime_.PagePolicyOf(view)->silent);
  EXPECT_TRUE(runtime_.PagePolicyOf(view)->full_screen);
  EXPECT_EQ(runtime_.PagePolicyOf(button), nullptr);

  runtime_.DestroyWindow(view);
  EXPECT_EQ(runtime_.PagePolicyOf(view), nullptr);
}

}  // namespace
