// Window objects on the headless backend: show commands, frames, moves and sizes as the window
// manager reports them, and the frame sizes of AdjustWindowRect.
#include <gtest/gtest.h>

#include "platform/api/window_metrics.h"
#include "tests/unit/headless_fixture.h"

namespace {

using platform::Rect;
using platform::ShowCommand;
using platform::WindowId;
using Log = std::vector<std::string>;

constexpr Rect kNormal = Rect::FromXYWH(100, 100, 800, 600);
constexpr Rect kWorkArea{0, 0, 1920, 1040};
constexpr Rect kScreen{0, 0, 1920, 1080};

// The flags of a window's state that are set, as words.
std::string Describe(const platform::headless::WindowState& state) {
  std::string words;
  for (const auto& [set, word] : {std::pair{state.visible, "visible"},
                                  {state.minimized, "minimized"},
                                  {state.maximized, "maximized"},
                                  {state.fullscreen, "fullscreen"},
                                  {state.decorated, "decorated"}}) {
    if (set) words += words.empty() ? word : std::string(" ") + word;
  }
  return words;
}

class WindowTest : public HeadlessTest {};

TEST_F(WindowTest, ShowCommandsFollowTheStyleAndThePresentState) {
  constexpr std::uint32_t kPopup = platform::WS_POPUP;
  constexpr std::uint32_t kCaptioned = platform::WS_POPUP | platform::WS_CAPTION;
  constexpr std::uint32_t kSizable = platform::WS_POPUP | platform::WS_THICKFRAME;
  constexpr std::uint32_t kOverlapped = platform::WS_OVERLAPPEDWINDOW;
  using enum ShowCommand;
  struct Case {
    std::uint32_t style;
    std::vector<ShowCommand> commands;
    std::string state;
    Rect rect;
  };
  const Case cases[] = {
      {kPopup, {kShowMaximized}, "visible fullscreen", kScreen},
      {kCaptioned, {kShowMaximized}, "visible maximized decorated", kWorkArea},
      {kSizable, {kShowMaximized}, "visible maximized", kWorkArea},
      {kOverlapped, {kShowMaximized}, "visible maximized decorated", kWorkArea},
      {kOverlapped, {kShowMaximized, kRestore}, "visible decorated", kNormal},
      {kPopup, {kShowMaximized, kRestore}, "visible", kNormal},
      {kOverlapped, {kShowMaximized, kMinimize, kRestore}, "visible decorated", kNormal},
      {kPopup, {kMinimize, kShow}, "visible minimized", kNormal},
      {kOverlapped, {kShowMaximized, kHide}, "maximized decorated", kWorkArea},
  };
  for (const Case& c : cases) {
    platform::Wnd window;
    window.Attach(NewTopLevel(c.style, kNormal));
    for (ShowCommand command : c.commands) window.ShowWindow(command);
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(Describe(backend_.GetState(window.GetSafeHwnd())), c.state);
    EXPECT_EQ(window.GetWindowRect(), c.rect);
  }
}

TEST_F(WindowTest, MovesAndSizesAreReportedAtOnceAndLayersFollow) {
  Log log;
  LoggingWnd window("window", log);
  window.Attach(NewTopLevel(platform::WS_OVERLAPPEDWINDOW, kNormal));
  const WindowId layer = runtime_.CreateLayer(window.GetSafeHwnd());
  platform::ControlSpec page;
  page.kind = platform::ControlKind::kWebView;
  page.fill_parent = true;
  const WindowId view = runtime_.CreateControl(layer, page, platform::WS_VISIBLE);

  window.MoveWindow(Rect::FromXYWH(200, 150, 800, 600));
  window.MoveWindow(Rect::FromXYWH(200, 150, 640, 480));
  window.MoveWindow(Rect::FromXYWH(200, 150, 640, 480));
  EXPECT_EQ(log, (Log{"window move 200,150", "window size 640,480"}));
  EXPECT_EQ(backend_.GetWindowRect(layer), Rect::FromXYWH(200, 150, 640, 480));
  EXPECT_EQ(backend_.GetWindowRect(view), Rect::FromXYWH(0, 0, 640, 480));

  log.clear();
  window.ShowWindow(ShowCommand::kShowMaximized);
  EXPECT_EQ(log, (Log{"window move 0,0", "window size 1920,1040"}));
  EXPECT_EQ(backend_.GetWindowRect(view), Rect::FromXYWH(0, 0, 1920, 1040));
}

TEST_F(WindowTest, PressesPassThroughFullyTransparentPixelsOfALayeredWindow) {
  Log log;
  LoggingWnd window("window", log);
  window.Attach(NewTopLevel(platform::WS_POPUP, kNormal, /*layered=*/true));
  window.ShowWindow(ShowCommand::kShow);
  // One transparent pixel, one barely opaque one, pushed where the window is.
  window.UpdateLayeredWindow({100, 100}, platform::Frame{2, 1, {0x00000000u, 0x01000000u}});

  EXPECT_EQ(window.GetWindowRect(), Rect::FromXYWH(100, 100, 2, 1));
  EXPECT_EQ(backend_.Window(window.GetSafeHwnd()).frame->pixels[1], 0x01000000u);
  EXPECT_FALSE(backend_.PressLeftButton(window.GetSafeHwnd(), {0, 0}));
  EXPECT_TRUE(backend_.PressLeftButton(window.GetSafeHwnd(), {1, 0}));
  EXPECT_EQ(log, (Log{"window size 2,1", "window press 1,0"}));
}

// On a scaled desktop the frame holds device pixels; a press is judged by those under its
// logical point, and nothing beyond the window's logical size takes it.
TEST_F(WindowTest, PressesOnAScaledFrameAreJudgedByTheDevicePixelsUnderThem) {
  Log log;
  LoggingWnd window("window", log);
  window.Attach(NewTopLevel(platform::WS_POPUP, kNormal, /*layered=*/true));
  window.ShowWindow(ShowCommand::kShow);
  // 2 x 1 logical pixels at scale 2: the left one transparent, the right one opaque.
  constexpr std::uint32_t kClear = 0x00000000u;
  constexpr std::uint32_t kOpaque = 0xFF000000u;
  platform::Frame frame{4, 2, {}, 2};
  frame.pixels = {kClear, kClear, kOpaque, kOpaque,  //
                  kClear, kClear, kOpaque, kOpaque};
  window.UpdateLayeredWindow({100, 100}, std::move(frame));

  EXPECT_EQ(window.GetWindowRect(), Rect::FromXYWH(100, 100, 2, 1));
  for (const auto& [point, takes] : {std::pair{platform::Point{0, 0}, false},
                                     {platform::Point{1, 0}, true},
                                     {platform::Point{3, 0}, false},
                                     {platform::Point{1, 1}, false}}) {
    EXPECT_EQ(backend_.PressLeftButton(window.GetSafeHwnd(), point), takes)
        << point.x << "," << point.y;
  }
}

TEST(AdjustWindowRectTest, AddsTheClassicFrameForTheStyle) {
  struct Case {
    std::uint32_t style;
    Rect client;
    Rect window;
  };
  const Case cases[] = {
      {0x10C90048u, {0, 0, 1257, 877}, {-3, -26, 1260, 880}},  // fixed frame: 1263 x 906
      {platform::WS_OVERLAPPEDWINDOW, {0, 0, 800, 600}, {-8, -31, 808, 608}},
      {platform::WS_POPUP, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {platform::WS_POPUP | 0x00800000u, {10, 20, 30, 40}, {10, 20, 30, 40}},  // border only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.style);
    EXPECT_EQ(platform::AdjustWindowRect(c.client, c.style), c.window);
  }
}

}  // namespace
