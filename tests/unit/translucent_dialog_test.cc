// The translucent dialog's own life: its overlay, its skin, its widgets and its frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "headless_fixture.h"
#include "translucent/translucent_dialog.h"

namespace {

// Records what happens to it in a log shared with the test.
class RecordingOverlay : public CStandardDialog {
 public:
  RecordingOverlay(platform::Wnd* parent, std::vector<std::string>& log)
      : CStandardDialog(IDD_STANDARD_DIALOG, Rgb(0, 255, 0), parent), log_(log) {}
  ~RecordingOverlay() override { log_.push_back("overlay deleted"); }

 private:
  std::vector<std::string>& log_;
};

// Paints one pixel, so a test can tell that and when it was drawn.
class DotWidget : public IOverlayWidget {
 public:
  DotWidget(platform::Point at, std::uint32_t colour) : at_(at), colour_(colour) {}
  bool IsVisible() const override { return visible; }
  void Draw(platform::Frame& frame) override {
    ++draws;
    frame.pixels[at_.y * frame.width + at_.x] = colour_;
  }
  bool visible = true;
  int draws = 0;

 private:
  platform::Point at_;
  std::uint32_t colour_;
};

class TestTranslucentDialog : public CTranslucentDialog {
 public:
  TestTranslucentDialog(std::vector<std::string>& log, std::vector<IOverlayWidget*> widgets,
                        bool with_overlay = true, std::uint16_t skin_id = IDB_LAUNCHER_SKIN)
      : CTranslucentDialog(IDD_TRANSLUCENT_DIALOG, skin_id, kPngResourceType, nullptr),
        log_(log),
        widgets_(std::move(widgets)),
        with_overlay_(with_overlay) {}

  const platform::Frame* Skin() const { return m_pSkin.get(); }
  CStandardDialog* Overlay() const { return m_pOverlay.get(); }

 protected:
  CStandardDialog* CreateOverlayDialog() override {
    log_.push_back("overlay asked for");
    return with_overlay_ ? new RecordingOverlay(this, log_) : nullptr;
  }
  void InitChildWidgets() override {
    log_.push_back("widgets registered");
    m_widgets = widgets_;
  }

 private:
  std::vector<std::string>& log_;
  std::vector<IOverlayWidget*> widgets_;
  bool with_overlay_;
};

class TranslucentDialogTest : public HeadlessTest {};

TEST_F(TranslucentDialogTest, FramesAreTheSkinWithVisibleWidgetsOnTopInOrder) {
  std::vector<std::string> log;
  DotWidget first({5, 5}, 0xFF0000FFu);
  DotWidget second({5, 5}, 0xFFFF0000u);  // drawn later, over the first
  DotWidget hidden({6, 5}, 0xFF00FF00u);
  hidden.visible = false;
  TestTranslucentDialog dialog(log, {&first, &second, &hidden});
  backend_.Then([&] {
    const auto& window = backend_.Window(dialog.GetSafeHwnd());
    ASSERT_TRUE(window.frame);
    const platform::Frame first_frame = *window.frame;
    EXPECT_EQ(first_frame.pixels[5 * first_frame.width + 5], 0xFFFF0000u);
    EXPECT_EQ(first_frame.pixels[5 * first_frame.width + 6], 0u);  // skin: transparent
    EXPECT_EQ(hidden.draws, 0);

    dialog.OnRenderRequest(0);
    EXPECT_EQ(window.frame->pixels, first_frame.pixels);  // the same frame again
    EXPECT_EQ(first.draws, 2);

    // Widgets draw on each pass's own frame: once hidden, they leave the skin as it was.
    first.visible = false;
    second.visible = false;
    dialog.OnRenderRequest(0);
    EXPECT_EQ(window.frame->pixels[5 * first_frame.width + 5], 0u);
    dialog.EndDialog(platform::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_EQ(log, (std::vector<std::string>{"overlay asked for", "widgets registered"}));
}

// On a scaled desktop the window keeps the skin's size in logical pixels and its frame carries
// device pixels from the 2x skin; above 2 the backend scales that frame further.
TEST_F(TranslucentDialogTest, OnAScaledDesktopTheFrameIsTheSkinAtDeviceResolution) {
  const struct { int desktop_scale, frame_scale; } kCases[] = {{1, 1}, {2, 2}, {3, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.desktop_scale);
    backend_.SetScaleFactor(c.desktop_scale);
    std::vector<std::string> log;
    TestTranslucentDialog dialog(log, {});
    backend_.Then([&] {
      const auto& frame = backend_.Window(dialog.GetSafeHwnd()).frame;
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->scale, c.frame_scale);
      EXPECT_EQ(frame->width, 1257 * c.frame_scale);
      EXPECT_EQ(frame->height, 877 * c.frame_scale);
      EXPECT_EQ(dialog.GetWindowRect().Width(), 1257);
      EXPECT_EQ(dialog.GetWindowRect().Height(), 877);
      // The panel's middle, opaque, in the skin's dark fill at every scale.
      const std::uint32_t middle =
          frame->pixels[std::size_t(520 * c.frame_scale) * frame->width + 692 * c.frame_scale];
      EXPECT_EQ(middle, 0xFF12162Du);
      dialog.EndDialog(platform::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  }
}

// A window that comes to show at another scale draws its frame anew for it. While it shows the
// 2x skin it holds no 1x skin, which is decoded again when the window comes back to scale 1.
TEST_F(TranslucentDialogTest, AChangeOfScaleDrawsTheFrameForTheNewScale) {
  std::vector<std::string> log;
  TestTranslucentDialog dialog(log, {});
  backend_.Then([&] {
    const auto& frame = backend_.Window(dialog.GetSafeHwnd()).frame;
    ASSERT_EQ(frame->scale, 1);
    const std::vector<std::uint32_t> pixels_1x = frame->pixels;
    for (const int scale : {2, 1}) {
      SCOPED_TRACE(scale);
      backend_.SetScaleFactor(scale);
      platform::Message scale_changed;
      scale_changed.window = dialog.GetSafeHwnd();
      scale_changed.kind = platform::MessageKind::kScaleChanged;
      runtime_.Send(scale_changed);
      EXPECT_EQ(frame->scale, scale);
      EXPECT_EQ(frame->width, 1257 * scale);
      EXPECT_EQ(dialog.GetWindowRect().Width(), 1257);
      EXPECT_EQ(dialog.Skin() != nullptr, scale == 1);
    }
    EXPECT_EQ(frame->pixels, pixels_1x);
    dialog.EndDialog(platform::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
}

TEST_F(TranslucentDialogTest, DestructionDeletesTheOverlayAndSkinButNotTheWidgets) {
  std::vector<std::string> log;
  DotWidget widget({1, 1}, 0xFFFFFFFFu);
  {
    TestTranslucentDialog dialog(log, {&widget});
    backend_.Then([&] {
      ASSERT_NE(dialog.Overlay(), nullptr);
      EXPECT_NE(dialog.Overlay()->GetSafeHwnd(), platform::kNoWindow);
      dialog.EndDialog(platform::IDCANCEL);
    });
    dialog.DoModal();
    // The window went with its overlay's window; the objects live until the dialog goes.
    EXPECT_EQ(dialog.Overlay()->GetSafeHwnd(), platform::kNoWindow);
    EXPECT_NE(dialog.Skin(), nullptr);
    EXPECT_EQ(log.back(), "widgets registered");
  }
  EXPECT_EQ(log.back(), "overlay deleted");
  EXPECT_EQ(widget.draws, 1);  // the widget itself lives on
}

TEST_F(TranslucentDialogTest, WorksAloneWithoutAnOverlay) {
  std::vector<std::string> log;
  TestTranslucentDialog dialog(log, {}, false);
  backend_.Then([&] {
    EXPECT_EQ(dialog.Overlay(), nullptr);
    EXPECT_TRUE(runtime_.ChildrenOf(dialog.GetSafeHwnd()).empty());
    backend_.MoveWindow(dialog.GetSafeHwnd(), platform::Rect::FromXYWH(5, 5, 1257, 877));
    dialog.EndDialog(platform::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
}

TEST_F(TranslucentDialogTest, OverlayCancelClosesTheWholeWindow) {
  std::vector<std::string> log;
  TestTranslucentDialog dialog(log, {});
  backend_.Then([&] {
    // A close request reaching the overlay is its Cancel: it asks its parent to close first.
    platform::Message close;
    close.window = dialog.Overlay()->GetSafeHwnd();
    close.kind = platform::MessageKind::kClose;
    runtime_.Send(close);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

TEST_F(TranslucentDialogTest, ASkinThatCannotBeDecodedMakesNoWindowAtAll) {
  // An empty window could be neither seen nor closed; creation fails instead.
  std::vector<std::string> log;
  TestTranslucentDialog dialog(log, {}, true, 4242);
  EXPECT_EQ(dialog.Skin(), nullptr);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_TRUE(log.empty());  // no overlay was asked for
  EXPECT_TRUE(backend_.StackingOrder().empty());
}

}  // namespace
