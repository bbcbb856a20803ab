// The launcher on the headless desktop: skin window, overlay, web view, image buttons, keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launcher_settings.h"
#include "launcher/web_browser2.h"
#include "product_fixture.h"

namespace {

using platform::Rect;
using platform::WindowId;

// Adds nothing to ProductTest. The tests use its config writing, its window lookups, app_ and
// backend_.
class LauncherTest : public ProductTest {};

TEST_F(LauncherTest, ComesUpCentredWithItsSkinOverlayAndControls) {
  WriteConfig("[qn]\nclient_web=http://127.0.0.1:8000/micro\n");
  // The callbacks passed to Then run while app_.Run() drives the program, so these checks see the
  // launcher after it has come up.
  backend_.Then([&] {
    const WindowId top = MainWindow();
    const auto& window = backend_.Window(top);
    // The skin is 1257 by 877. An origin of (328, 67) leaves equal margins on each side: 328 +
    // 1257 + 328 across and 67 + 877 + 67 down.
    EXPECT_EQ(window.placement.rect(), Rect::FromXYWH(328, 67, 1257, 877));
    EXPECT_TRUE(window.placement.shown());
    EXPECT_FALSE(window.decorated);
    EXPECT_TRUE(window.layered);
    EXPECT_EQ(window.text, "Kelvarin");
    ASSERT_TRUE(window.frame);
    EXPECT_EQ(window.frame->width, 1257);
    EXPECT_EQ(window.frame->pixels[0], 0u);                          // transparent corner
    // Pixels are indexed row times width plus column, so this is row 540, column 690. Its top byte
    // FF is the full alpha that the comment calls opaque.
    EXPECT_EQ(window.frame->pixels[540 * 1257 + 690], 0xFF12162Du);  // the panel, opaque

    const WindowId overlay = OverlayOf(top);
    ASSERT_NE(overlay, platform::kNoWindow);
    // The overlay covers exactly the same rectangle as the skin window.
    EXPECT_EQ(backend_.GetWindowRect(overlay), backend_.GetWindowRect(top));

    const auto& browser = backend_.Window(LauncherControl(IDC_BROWSER));
    EXPECT_EQ(browser.rect, Rect::FromXYWH(363, 308, 658, 426));
    EXPECT_EQ(browser.web.navigations, std::vector<std::string>{"http://127.0.0.1:8000/micro"});
    const platform::PagePolicy& policy = backend_.PolicyOf(LauncherControl(IDC_BROWSER));
    EXPECT_TRUE(policy.silent);
    ASSERT_EQ(browser.web.external_methods.size(), 1u);
    EXPECT_EQ(browser.web.external_methods[0].name, "outLink");
    EXPECT_EQ(browser.web.external_methods[0].parameters, 2u);
    // The page gets silent mode and the outLink method taking two parameters. The other policy
    // flags stay false.
    EXPECT_FALSE(policy.may_show);
    EXPECT_FALSE(policy.run_while_hidden);  // the engine's defaults
    EXPECT_FALSE(policy.autoplay_with_sound);

    struct ButtonCase {
      int id;
      Rect rect;
      platform::Size picture;
    };
    for (const ButtonCase& c :
         {ButtonCase{IDC_CLOSE, Rect::FromXYWH(1018, 249, 58, 88), {52, 80}},
          ButtonCase{IDC_MINIMIZE, Rect::FromXYWH(962, 237, 62, 59), {57, 61}}}) {
      const auto& button = backend_.Window(LauncherControl(c.id));
      EXPECT_EQ(button.rect, c.rect) << c.id;
      EXPECT_TRUE(button.shown) << c.id;
      ASSERT_TRUE(button.look) << c.id;
      EXPECT_EQ(button.look->normal, c.picture) << c.id;
      EXPECT_EQ(button.look->hot, c.picture) << c.id;
      // The 2x pictures double each side; for example the close button's 52 by 80 becomes 104 by
      // 160.
      const platform::Size twice{2 * c.picture.width, 2 * c.picture.height};
      EXPECT_EQ(button.look->normal_2x, twice) << c.id;
      EXPECT_EQ(button.look->hot_2x, twice) << c.id;
      EXPECT_FALSE(button.look->border) << c.id;
      EXPECT_TRUE(button.look->hand_cursor) << c.id;
      EXPECT_TRUE(button.look->transparent) << c.id;
      EXPECT_EQ(button.look->tooltip, "") << c.id;
    }
    // These controls exist but are never shown.
    for (int hidden : {IDC_OFFICIAL_SITE, IDC_HIDDEN_DEFAULT}) {
      EXPECT_FALSE(backend_.Window(LauncherControl(hidden)).shown) << hidden;
    }
    PostClose(top);  // the window manager's close
  });
  // Run returns 0 only after the close posted above. By then the main window pointer is cleared
  // and no window is left in the stacking order.
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(app_.m_pMainWnd, nullptr);
  EXPECT_TRUE(backend_.StackingOrder().empty());
}

struct PageCase {
  // With no config.ini at all, the launcher has to fall back on its built-in page.
  const char* config;  // null: no config.ini at all
  std::string expected_url;
};

class LauncherPageTest : public ProductTest, public testing::WithParamInterface<PageCase> {};

TEST_P(LauncherPageTest, OpensTheConfiguredOrTheBuiltInPage) {
  if (GetParam().config) WriteConfig(GetParam().config);
  std::vector<std::string> navigations;
  backend_.Then([&] {
    navigations = backend_.Window(LauncherControl(IDC_BROWSER)).web.navigations;
    PostClose(MainWindow());
  });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(navigations, std::vector<std::string>{GetParam().expected_url});
}

// A missing file and client_web=error both give the built-in URL. An empty value is navigated as
// the empty string, because only the exact sentinel is replaced. Upper-case names and a quoted
// value are read as in the settings tests.
INSTANTIATE_TEST_SUITE_P(
    Settings, LauncherPageTest,
    testing::Values(PageCase{nullptr, std::string(kBuiltinLauncherUrl)},
                    PageCase{"[qn]\nclient_web=error\n", std::string(kBuiltinLauncherUrl)},
                    PageCase{"[qn]\nclient_web=\n", ""},
                    PageCase{"[QN]\nCLIENT_WEB=\"http://a.example/x\"\n", "http://a.example/x"}));

TEST_F(LauncherTest, CloseButtonAsksAndOnlyYesEndsTheProgram) {
  // QueueAnswer sets the reply to the next question box. The first click gets No and leaves the
  // launcher shown, and the queued Yes on the second click ends Run, so two questions are asked in
  // all.
  backend_.QueueAnswer(platform::IDNO);
  backend_.Then([&] { backend_.ClickControl(LauncherControl(IDC_CLOSE)); }).Then([&] {
    ASSERT_EQ(backend_.Questions().size(), 1u);
    const auto& question = backend_.Questions()[0];
    EXPECT_EQ(question.text, "即将退出Kelvarin，是否继续？");
    EXPECT_EQ(question.caption, "退出游戏");
    EXPECT_EQ(question.owner, OverlayOf(MainWindow()));
    EXPECT_TRUE(backend_.Window(MainWindow()).placement.shown());  // No: nothing changes
    backend_.QueueAnswer(platform::IDYES);
    backend_.ClickControl(LauncherControl(IDC_CLOSE));
  });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(backend_.Questions().size(), 2u);
  EXPECT_TRUE(backend_.StackingOrder().empty());
}

TEST_F(LauncherTest, MinimizeButtonMinimizesTheLauncher) {
  backend_.Then([&] { backend_.ClickControl(LauncherControl(IDC_MINIMIZE)); }).Then([&] {
    EXPECT_TRUE(backend_.Window(MainWindow()).placement.minimized());
    PostClose(MainWindow());
  });
  EXPECT_EQ(app_.Run(), 0);
}

TEST_F(LauncherTest, EnterEscapeAndTheHiddenButtonNeverEndIt) {
  backend_.Then([&] {
    const WindowId top = MainWindow();
    const WindowId page = LauncherControl(IDC_BROWSER);
    // True from PressKey means the key was taken. Enter and Escape, on the window and on the page
    // alike, go to the focus instead of being delivered normally, while 'A' passes through.
    EXPECT_TRUE(backend_.PressKey(top, platform::VK_RETURN));
    EXPECT_TRUE(backend_.PressKey(top, platform::VK_ESCAPE));
    EXPECT_TRUE(backend_.PressKey(page, platform::VK_RETURN));
    EXPECT_TRUE(backend_.PressKey(page, platform::VK_ESCAPE));
    EXPECT_FALSE(backend_.PressKey(page, 'A'));
    platform::Message click;
    click.window = LauncherControl(IDC_OFFICIAL_SITE);
    click.kind = platform::MessageKind::kCommand;
    // A command from the hidden button neither asks a question nor closes anything, as the next
    // step checks.
    runtime_.Post(click);
  });
  backend_.Then([&] {
    EXPECT_EQ(backend_.KeysDispatchedToFocus(),
              (std::vector<unsigned>{platform::VK_RETURN, platform::VK_ESCAPE, platform::VK_RETURN,
                                     platform::VK_ESCAPE}));
    EXPECT_EQ(backend_.KeysDeliveredNormally(), std::vector<unsigned>{'A'});
    EXPECT_TRUE(backend_.Window(MainWindow()).placement.shown());
    EXPECT_TRUE(backend_.Questions().empty());
    PostClose(MainWindow());
  });
  EXPECT_EQ(app_.Run(), 0);
}

TEST_F(LauncherTest, DragsFromOpaqueSkinAndLetsTransparentPixelsThrough) {
  backend_.Then([&] {
    const WindowId top = MainWindow();
    // A press on fully transparent skin returns false and starts no drag. A press on opaque skin
    // starts a move drag of the top window.
    EXPECT_FALSE(backend_.PressLeftButton(top, {50, 10}));  // top rows: fully transparent
    EXPECT_TRUE(backend_.MoveDrags().empty());
    EXPECT_TRUE(backend_.PressLeftButton(top, {200, 700}));
    EXPECT_EQ(backend_.MoveDrags(), std::vector<WindowId>{top});
    // The window manager moves it; the overlay goes along.
    backend_.MoveWindow(top, Rect::FromXYWH(40, 30, 1257, 877));
    EXPECT_EQ(backend_.GetWindowRect(OverlayOf(top)), Rect::FromXYWH(40, 30, 1257, 877));
    PostClose(top);
  });
  EXPECT_EQ(app_.Run(), 0);
}

// When the web process goes away, the launcher navigates to the same configured URL again, so the
// list holds it twice.
TEST_F(LauncherTest, LoadsItsPageAgainWhenTheWebProcessDies) {
  WriteConfig("[qn]\nclient_web=http://127.0.0.1:8000/micro\n");
  backend_.Then([&] { backend_.RaiseWebProcessGone(LauncherControl(IDC_BROWSER)); }).Then([&] {
    EXPECT_EQ(
        backend_.Window(LauncherControl(IDC_BROWSER)).web.navigations,
        (std::vector<std::string>{"http://127.0.0.1:8000/micro", "http://127.0.0.1:8000/micro"}));
    PostClose(MainWindow());
  });
  EXPECT_EQ(app_.Run(), 0);
}

TEST_F(LauncherTest, ItsPageIsRefusedFullScreen) {
  backend_.Then([&] {
    const Rect before = backend_.GetWindowRect(MainWindow());
    // The page's request returns false, and neither the fullscreen state nor the window rectangle
    // changes.
    EXPECT_FALSE(backend_.RaisePageFullScreenRequest(LauncherControl(IDC_BROWSER)));
    EXPECT_FALSE(backend_.GetState(MainWindow()).fullscreen);
    EXPECT_EQ(backend_.GetWindowRect(MainWindow()), before);
    PostClose(MainWindow());
  });
  EXPECT_EQ(app_.Run(), 0);
}

TEST_F(LauncherTest, WrapperWithoutAControlMakesNoCall) {
  // A wrapper that was never attached ignores every call and reports an empty location.
  CWebBrowser2 unbound;
  unbound.Navigate("http://never.example/");
  unbound.put_Silent(true);
  EXPECT_EQ(unbound.get_LocationURL(), "");

  backend_.Then([&] {
    const WindowId view = LauncherControl(IDC_BROWSER);
    CWebBrowser2 wrapper;
    ASSERT_TRUE(wrapper.Attach(view));
    backend_.RaiseNavigateComplete(view, "http://127.0.0.1/page");
    // After Detach the wrapper reaches nothing. The view keeps its single start-up navigation and
    // its silent flag, and the location reads empty even though a navigation completed while it
    // was attached.
    wrapper.Detach();
    wrapper.Navigate("http://never.example/");
    wrapper.put_Silent(false);
    EXPECT_EQ(wrapper.get_LocationURL(), "");
    EXPECT_EQ(backend_.Window(view).web.navigations.size(), 1u);
    EXPECT_TRUE(backend_.PolicyOf(view).silent);
    PostClose(MainWindow());
  });
  EXPECT_EQ(app_.Run(), 0);
}

}  // namespace
