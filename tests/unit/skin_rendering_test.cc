// Skin loading, the placement rule of a translucent window and the premultiplied render pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/resource_ids.h"
#include "platform/api/message.h"
#include "translucent/frame_painter.h"
#include "translucent/skin_image.h"
#include "translucent/translucent_dialog.h"

namespace {

// Under this style CenteredSkinOrigin centres a 1257 x 877 skin as if it were 1263 x 906, as the
// cases below work out; WS_POPUP adds nothing.
constexpr std::uint32_t kLauncherTemplateStyle = 0x10C90048;  // caption, no sizing border

// Rgba() holds four bytes per pixel in RGBA order, so index 3 is the alpha of the first pixel.
TEST(LoadSkinImage, DecodesTheLauncherSkinWithItsAlpha) {
  const auto skin = LoadSkinImage(IDB_LAUNCHER_SKIN, kPngResourceType);
  ASSERT_EQ(skin->GetLastStatus(), platform::ImageStatus::kOk);
  EXPECT_EQ(skin->GetWidth(), 1257);
  EXPECT_EQ(skin->GetHeight(), 877);
  EXPECT_EQ(skin->Rgba()[3], 0);  // the top-left pixel is fully transparent
}

// A failure still yields an image object, marked kDecodeFailed and sized 0 x 0, while
// LoadSkinFrame gives null for the same id and type.
TEST(LoadSkinImage, GivesAFailedEmptyImageForWhatItCannotDecode) {
  struct Case {
    const char* what;
    platform::ResourceType type;
    int id;
  };
  const std::vector<Case> cases = {
      {"bytes that are no image", platform::RT_HTML, IDR_HTML_GAME_START},
      {"a missing resource", kPngResourceType, 4242},
      {"the bitmap type, of which there is none", platform::RT_BITMAP, IDB_LAUNCHER_SKIN},
  };
  for (const Case& c : cases) {
    const auto image = LoadSkinImage(static_cast<std::uint16_t>(c.id), c.type);
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(image->GetLastStatus(), platform::ImageStatus::kDecodeFailed) << c.what;
    EXPECT_EQ(image->GetWidth(), 0) << c.what;
    EXPECT_EQ(image->GetHeight(), 0) << c.what;
    EXPECT_EQ(LoadSkinFrame(static_cast<std::uint16_t>(c.id), c.type), nullptr) << c.what;
  }
}

// Windows draw from the skin decoded straight into premultiplied pixels: every pixel must be
// what the straight-alpha image drawn onto a cleared frame gives (the artwork has opaque,
// clear and partly transparent pixels at both resolutions).
TEST(LoadSkinFrame, IsTheImageAsDrawnOnAClearedFrameAtItsScale) {
  struct Case {
    platform::ResourceType type;
    int scale;
  };
  // The 2x art sits under the resource type PNG@2x, and its frame is 1257 * scale wide: the
  // logical width times the scale.
  for (const Case& c : {Case{kPngResourceType, 1}, Case{"PNG@2x", 2}}) {
    SCOPED_TRACE(c.scale);
    const auto frame = LoadSkinFrame(IDB_LAUNCHER_SKIN, c.type, c.scale);
    ASSERT_NE(frame, nullptr);
    const auto image = LoadSkinImage(IDB_LAUNCHER_SKIN, c.type);
    // The reference frame takes the decoded image's own size, so at scale 2 it is the size of the
    // 2x image.
    platform::Frame drawn = MakeClearFrame(image->GetWidth(), image->GetHeight());
    DrawImage(drawn, *image, {0, 0});
    EXPECT_EQ(frame->scale, c.scale);
    EXPECT_EQ(frame->width, 1257 * c.scale);
    EXPECT_EQ(frame->height, drawn.height);
    EXPECT_TRUE(frame->pixels == drawn.pixels);
  }
}

// Two loads own separate pixel buffers with equal contents, so a change to one is not seen in the
// other.
TEST(LoadSkinImage, EachCallDecodesItsOwnCopy) {
  const auto first = LoadSkinImage(IDB_LAUNCHER_SKIN, kPngResourceType);
  const auto second = LoadSkinImage(IDB_LAUNCHER_SKIN, kPngResourceType);
  EXPECT_NE(first->Rgba().data(), second->Rgba().data());
  EXPECT_TRUE(std::equal(first->Rgba().begin(), first->Rgba().end(), second->Rgba().begin()));
}

// DecodeSkinAhead prepares a frame for one id and type at scale 1. Loads for another id, scale or
// type do not use it, the next matching load takes it, and loads after that decode a new frame
// with equal pixels.
TEST(LoadSkinFrame, TakesAFrameDecodedAheadOnlyWhenItIsTheOneAskedFor) {
  const auto skin = LoadSkinFrame(IDB_LAUNCHER_SKIN, kPngResourceType);
  const auto close = LoadSkinFrame(IDB_CLOSE_NORMAL, kPngResourceType);
  ASSERT_NE(skin, nullptr);
  ASSERT_NE(close, nullptr);
  // Frames match when both exist and agree in size, scale and every pixel.
  const auto same = [](const std::shared_ptr<const platform::Frame>& frame,
                       const platform::Frame& expected) {
    return frame && frame->width == expected.width && frame->height == expected.height &&
           frame->scale == expected.scale && frame->pixels == expected.pixels;
  };

  DecodeSkinAhead(IDB_LAUNCHER_SKIN, kPngResourceType);
  // Another image, and the same one at another scale or under another type, come as asked.
  EXPECT_TRUE(same(LoadSkinFrame(IDB_CLOSE_NORMAL, kPngResourceType), *close));
  const auto at_scale_2 = LoadSkinFrame(IDB_LAUNCHER_SKIN, kPngResourceType, 2);
  ASSERT_NE(at_scale_2, nullptr);
  EXPECT_EQ(at_scale_2->scale, 2);
  // There is no bitmap resource of this id, so this load gives null.
  EXPECT_EQ(LoadSkinFrame(IDB_LAUNCHER_SKIN, platform::RT_BITMAP), nullptr);
  // The one decoded ahead is taken once; later loads decode their own.
  const auto taken = LoadSkinFrame(IDB_LAUNCHER_SKIN, kPngResourceType);
  const auto next = LoadSkinFrame(IDB_LAUNCHER_SKIN, kPngResourceType);
  EXPECT_TRUE(same(taken, *skin));
  EXPECT_TRUE(same(next, *skin));
  EXPECT_NE(taken.get(), next.get());
}

struct PlacementCase {
  const char* what;
  platform::Size skin;
  std::uint32_t style;
  platform::Rect work_area;
  platform::Point expected;
};

// The captioned size here is 1263 x 906: (1920 - 1263) / 2 = 328 and (1040 - 906) / 2 = 67. The
// second case adds the work area's 64 and 32 to these, giving 392 and 99. Halving uses integer
// division, which truncates toward zero.
TEST(CenteredSkinOrigin, CentresByTheCaptionedSizeAndTruncatesTowardZero) {
  const std::vector<PlacementCase> cases = {
      {"launcher on a 1920 x 1040 work area",
       {1257, 877},
       kLauncherTemplateStyle,
       {0, 0, 1920, 1040},
       {328, 67}},
      {"work area offset by a left and a top panel",
       {1257, 877},
       kLauncherTemplateStyle,
       {64, 32, 1984, 1072},
       {392, 99}},
      // 1258 - 1263 = -5 truncates to -2, not -3; 905 - 906 = -1 truncates to 0.
      {"negative numerators", {1257, 877}, kLauncherTemplateStyle, {100, 50, 1358, 955}, {98, 50}},
      {"no caption: the skin size itself",
       {100, 50},
       platform::WS_POPUP,
       {0, 0, 300, 150},
       {100, 50}},
  };
  for (const PlacementCase& c : cases) {
    EXPECT_EQ(CenteredSkinOrigin(c.skin, c.style, c.work_area), c.expected) << c.what;
  }
}

// Wraps width * height pixels, four straight-alpha RGBA bytes each, into an image for DrawImage.
std::unique_ptr<platform::Image> Pixels(int width, int height, std::vector<std::uint8_t> rgba) {
  return platform::Image::FromRgba(width, height, std::move(rgba));
}

// Each colour channel is scaled by alpha / 255 and packed as 0xAARRGGBB, so a fully transparent
// pixel becomes 0 whatever its colour.
TEST(DrawImage, PremultipliesOntoAClearedFrame) {
  const auto image = Pixels(4, 1,
                            {255, 0, 0, 255,      // opaque red
                             200, 100, 50, 128,   // half transparent
                             10, 20, 30, 0,       // fully transparent
                             255, 255, 255, 1});  // almost transparent white
  platform::Frame frame = MakeClearFrame(4, 1);
  DrawImage(frame, *image, {0, 0});
  // 200 * 128 / 255 = 100.4, 100 * 128 / 255 = 50.2, 50 * 128 / 255 = 25.1, 255 * 1 / 255 = 1.
  EXPECT_EQ(frame.pixels,
            (std::vector<std::uint32_t>{0xFFFF0000u, 0x80643219u, 0x00000000u, 0x01010101u}));
}

// The frame holds premultiplied pixels. The result is the premultiplied source plus the frame's
// value times (255 - alpha) / 255, rounded to nearest, so 159.9 gives 0xA0.
TEST(DrawImage, BlendsSourceOverWhatIsThere) {
  platform::Frame frame = MakeClearFrame(2, 1);
  frame.pixels = {0x80402010u, 0xFF0000FFu};
  const auto image = Pixels(2, 1, {255, 255, 255, 64, 0, 255, 0, 0});
  DrawImage(frame, *image, {0, 0});
  // alpha 64 + 128 * 191 / 255 = 64 + 95.9; red 64 + 64 * 191 / 255 = 64 + 47.9; green
  // 64 + 32 * 191 / 255 = 64 + 24.0; blue 64 + 16 * 191 / 255 = 64 + 12.0. A transparent source
  // pixel leaves the frame alone.
  EXPECT_EQ(frame.pixels, (std::vector<std::uint32_t>{0xA070584Cu, 0xFF0000FFu}));
}

// The 2 x 2 image at (2, -1) covers frame columns 2 and 3 and rows -1 and 0. Only its bottom-left
// pixel lands inside the frame, at index 2 of the 3 x 3 frame.
TEST(DrawImage, ClipsToTheFrame) {
  const auto image = Pixels(2, 2, std::vector<std::uint8_t>(16, 255));
  platform::Frame frame = MakeClearFrame(3, 3);
  DrawImage(frame, *image, {2, -1});
  EXPECT_EQ(frame.pixels, (std::vector<std::uint32_t>{0, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
