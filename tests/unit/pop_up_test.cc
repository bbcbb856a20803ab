// Pop-up windows on the headless desktop: where they go, what their bar and title show, the
// rules of their pages, how many may be open, and their end with the window that opened them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/page_policies.h"
#include "app/product_texts.h"
#include "game/pop_up_rules.h"
#include "game/pop_up_windows.h"
#include "game/tz_pop_up_dlg.h"
#include "tests/unit/headless_fixture.h"

namespace {

using platform::MessageKind;
using platform::Rect;
using platform::WindowId;

constexpr Rect kWorkArea = Rect::FromXYWH(0, 0, 1920, 1040);

TEST(PlacePopUpTest, TakesThePagesSizeAndPlaceWithinTheWorkArea) {
  const Rect opener = Rect::FromXYWH(300, 100, 1200, 800);
  struct Case {
    const char* what;
    platform::Point corner;
    platform::Size size;
    Rect opener;
    Rect expected;
  };
  const Case cases[] = {
      {"nothing asked: the default, centred over the opener",
       {},
       {},
       opener,
       Rect::FromXYWH(500, 182, 800, 636)},
      {"a size: centred over the opener",
       {},
       {400, 300},
       opener,
       Rect::FromXYWH(700, 332, 400, 336)},
      {"a size and a place", {20, 60}, {300, 200}, opener, Rect::FromXYWH(20, 60, 300, 236)},
      {"a place without a size is no place",
       {20, 60},
       {},
       opener,
       Rect::FromXYWH(500, 182, 800, 636)},
      {"larger than the work area: shrunk to it", {}, {4000, 3000}, opener, kWorkArea},
      {"a place off the screen: pulled in",
       {5000, -300},
       {300, 200},
       opener,
       Rect::FromXYWH(1620, 0, 300, 236)},
      {"an opener at the screen's edge: kept inside",
       {},
       {},
       Rect::FromXYWH(-600, 900, 800, 600),
       Rect::FromXYWH(0, 404, 800, 636)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePopUp(c.corner, c.size, c.opener, kWorkArea, kPopUpBarHeight), c.expected)
        << c.what;
  }
}

TEST(SiteShownForTest, TellsTheHostAndWhetherThePageCameEncrypted) {
  struct Case {
    const char* url;
    std::optional<ShownSite> expected;
  };
  const Case cases[] = {
      {"https://pay.example.com/recharge?id=3", ShownSite{"pay.example.com", true}},
      {"HTTPS://Pay.Example.COM:8443/", ShownSite{"pay.example.com", true}},
      {"http://127.0.0.1:8000/help", ShownSite{"127.0.0.1", false}},
      {"http://user:secret@service.example.com/", ShownSite{"service.example.com", false}},
      {"about:blank", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"data:text/html,<p>x</p>", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SiteShownFor(c.url), c.expected) << c.url;
}

// An opener window with a web view whose new windows open through `pop_ups_`.
class PopUpTest : public HeadlessTest {
 protected:
  void SetUp() override {
    backend_.SetWorkArea(kWorkArea);
    opener_ = NewTopLevel(platform::WS_OVERLAPPEDWINDOW, Rect::FromXYWH(300, 100, 1200, 800));
    opener_view_ = NewView(opener_);
  }

  WindowId NewView(WindowId window) {
    platform::ControlSpec view;
    view.kind = platform::ControlKind::kWebView;
    view.fill_parent = true;
    view.page_policy = GamePagePolicy(nullptr, pop_ups_.Opener());
    return runtime_.CreateControl(window, view, platform::WS_VISIBLE);
  }
  WindowId WindowOf(WindowId view) { return runtime_.TopLevelOf(view); }
  WindowId Control(WindowId pop_up_view, int id) {
    return runtime_.FindControl(WindowOf(pop_up_view), id);
  }
  const platform::headless::WindowRecord& Bar(WindowId pop_up_view) {
    return backend_.Window(Control(pop_up_view, CTzPopUpDlg::kSiteLabelId));
  }
  const platform::headless::WebViewRecord& Page(WindowId view) { return backend_.Window(view).web; }
  void Raise(WindowId view, MessageKind kind, Rect asked = {}, const std::string& text = {}) {
    backend_.RaisePopUpPageEvent(view, kind, asked, text);
    backend_.RunUntilIdle();
  }

  PopUpWindows pop_ups_;
  WindowId opener_ = platform::kNoWindow;
  WindowId opener_view_ = platform::kNoWindow;
};

TEST_F(PopUpTest, OpensOverItsOpenerWhenReadyAndShowsTheSiteAndTitleOfItsPage) {
  const WindowId view = backend_.RaiseNewWindow(opener_view_, "https://pay.example.com/recharge");
  ASSERT_NE(view, platform::kNoWindow);
  const WindowId window = WindowOf(view);
  EXPECT_NE(window, opener_);
  EXPECT_EQ(backend_.Window(window).owner, opener_);
  EXPECT_EQ(Page(view).related_view, opener_view_);
  EXPECT_TRUE(backend_.Window(window).decorated);
  EXPECT_TRUE(backend_.Window(window).resizable);
  EXPECT_TRUE(backend_.Window(window).icon.has_value());
  EXPECT_FALSE(backend_.GetState(window).visible) << "hidden until its page is ready";
  EXPECT_EQ(Bar(view).text, "pay.example.com");
  EXPECT_EQ(Bar(view).mark, platform::LabelMark::kSecure);
  EXPECT_EQ(backend_.Window(window).text, "pay.example.com") << "the host until a title comes";
  EXPECT_EQ(backend_.Window(Control(view, CTzPopUpDlg::kOpenInBrowserId)).text,
            kPopUpOpenInBrowser);

  Raise(view, MessageKind::kPageReadyToShow, Rect::FromXYWH(40, 50, 500, 400));
  EXPECT_TRUE(backend_.GetState(window).visible);
  EXPECT_EQ(backend_.GetWindowRect(window), Rect::FromXYWH(40, 50, 500, 436));
  EXPECT_EQ(backend_.Window(view).rect, Rect::FromXYWH(0, kPopUpBarHeight, 500, 400))
      << "the page fills the window below the bar";

  Raise(view, MessageKind::kPageTitleChanged, {}, "Recharge");
  EXPECT_EQ(backend_.Window(window).text, "Recharge");
  backend_.RaiseNavigateComplete(view, "http://service.example.com/help");
  backend_.RunUntilIdle();
  EXPECT_EQ(Bar(view).text, std::string(kPopUpNotSecure) + " | service.example.com");
  EXPECT_EQ(Bar(view).mark, platform::LabelMark::kNotSecure);
  EXPECT_EQ(backend_.Window(window).text, "Recharge");
  Raise(view, MessageKind::kPageTitleChanged, {}, "");
  EXPECT_EQ(backend_.Window(window).text, "service.example.com");
}

TEST_F(PopUpTest, ItsPageKeepsTheGameWindowsRulesAndItsControlsWork) {
  const WindowId view = backend_.RaiseNewWindow(opener_view_, "https://pay.example.com/recharge");
  ASSERT_NE(view, platform::kNoWindow);
  Raise(view, MessageKind::kPageReadyToShow);
  const platform::PagePolicy& policy = *runtime_.PagePolicyOf(view);
  EXPECT_EQ(policy.new_windows, platform::NewWindows::kPopUpWindows);
  EXPECT_EQ(policy.downloads, platform::Downloads::kDefaultBrowser);
  EXPECT_FALSE(policy.silent) << "its script dialogs show inside its view";
  EXPECT_FALSE(policy.drops_from_outside);
  EXPECT_FALSE(policy.full_screen);
  ASSERT_TRUE(policy.may_show);
  for (const char* allowed :
       {"https://pay.example.com/done", "http://other.example/", "about:blank"})
    EXPECT_TRUE(policy.may_show(allowed)) << allowed;
  for (const char* refused : {"file:///etc/passwd", "data:text/html,x", "javascript:1"})
    EXPECT_FALSE(policy.may_show(refused)) << refused;

  // Its page's own new windows open in further pop-ups.
  EXPECT_NE(backend_.RaiseNewWindow(view, "https://pay.example.com/bank"), platform::kNoWindow);

  backend_.RaiseNavigateComplete(view, "https://pay.example.com/step2");
  backend_.RunUntilIdle();
  backend_.ClickControl(Control(view, CTzPopUpDlg::kOpenInBrowserId));
  backend_.RunUntilIdle();
  EXPECT_EQ(Page(view).opened_in_user_browser,
            std::vector<std::string>{"https://pay.example.com/step2"});

  // F5 loads the page's present address again, as a reload; so does a crash of its process.
  EXPECT_TRUE(backend_.PressKey(WindowOf(view), platform::VK_F5));
  EXPECT_EQ(Page(view).reloads, std::vector<std::string>{"https://pay.example.com/step2"});
  backend_.RaiseWebProcessGone(view);
  backend_.RunUntilIdle();
  EXPECT_EQ(Page(view).navigations.back(), "https://pay.example.com/step2");
}

TEST_F(PopUpTest, AtMostFourAreOpenAndOneThatClosesMakesRoom) {
  std::vector<WindowId> views;
  for (int i = 0; i < 4; ++i) {
    views.push_back(
        backend_.RaiseNewWindow(opener_view_, "https://a.example/" + std::to_string(i)));
    ASSERT_NE(views.back(), platform::kNoWindow);
  }
  EXPECT_EQ(backend_.RaiseNewWindow(opener_view_, "https://a.example/5"), platform::kNoWindow);
  EXPECT_EQ(pop_ups_.OpenCount(), 4u);

  // window.close() of a page, and the window manager's close (which asks nothing: the headless
  // desktop fails loudly at any unanswered question).
  Raise(views[0], MessageKind::kPageCloseRequest);
  runtime_.Post(platform::Message::For(WindowOf(views[1]), MessageKind::kClose));
  backend_.RunUntilIdle();
  EXPECT_FALSE(runtime_.IsWindow(views[0]));
  EXPECT_FALSE(runtime_.IsWindow(views[1]));
  EXPECT_EQ(pop_ups_.OpenCount(), 2u);
  EXPECT_NE(backend_.RaiseNewWindow(opener_view_, "https://a.example/5"), platform::kNoWindow);
  EXPECT_TRUE(runtime_.IsWindow(opener_)) << "the opener stays";
}

TEST_F(PopUpTest, PopUpsCloseWithTheWindowThatOpenedThem) {
  const WindowId first = backend_.RaiseNewWindow(opener_view_, "https://a.example/1");
  const WindowId nested = backend_.RaiseNewWindow(first, "https://a.example/2");
  const platform::WindowId other_opener = NewTopLevel(platform::WS_OVERLAPPEDWINDOW);
  const WindowId elsewhere = backend_.RaiseNewWindow(NewView(other_opener), "https://b.example/");
  ASSERT_NE(nested, platform::kNoWindow);
  ASSERT_NE(elsewhere, platform::kNoWindow);
  EXPECT_EQ(backend_.Window(WindowOf(nested)).owner, WindowOf(first));

  runtime_.DestroyWindow(opener_);
  backend_.RunUntilIdle();
  EXPECT_FALSE(runtime_.IsWindow(first));
  EXPECT_FALSE(runtime_.IsWindow(nested)) << "a pop-up's own pop-ups go with it";
  EXPECT_TRUE(runtime_.IsWindow(elsewhere)) << "another window's pop-up stays";
  EXPECT_EQ(pop_ups_.OpenCount(), 1u);
}

TEST(PagePoliciesTest, NewWindowsGoToPopUpsOnlyWithAnOpener) {
  const platform::PopUpOpener opener = [](WindowId, const std::string&) {
    return platform::kNoWindow;
  };
  for (const platform::PagePolicy& policy :
       {LauncherPagePolicy(opener), GamePagePolicy(nullptr, opener),
        PopUpPagePolicy(nullptr, opener)}) {
    EXPECT_EQ(policy.new_windows, platform::NewWindows::kPopUpWindows);
    EXPECT_TRUE(policy.open_pop_up);
  }
  for (const platform::PagePolicy& policy :
       {LauncherPagePolicy({}), GamePagePolicy(nullptr, {}), PopUpPagePolicy(nullptr, {})}) {
    EXPECT_EQ(policy.new_windows, platform::NewWindows::kDefaultBrowser);
  }
}

}  // namespace
