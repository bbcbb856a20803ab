// The embedded pictures: sizes, encoding and the alpha layout that the window code relies on
// (click-through regions of the skin, the panel under the browser, button outlines that do not
// change on hover).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/api/image.h"
#include "platform/api/resources.h"

namespace {

using platform::Image;

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

std::unique_ptr<Image> Load(platform::ResourceType type, int id) {
  const auto bytes = platform::FindResource(type, id);
  if (!bytes) return nullptr;
  return Image::FromPng(*bytes);
}

Pixel At(const Image& image, int x, int y) {
  const auto p = image.Rgba().subspan((std::size_t(y) * image.GetWidth() + x) * 4, 4);
  return {p[0], p[1], p[2], p[3]};
}

int AlphaAt(const Image& image, int x, int y) {
  return At(image, x, y).a;
}

struct Box {
  int x0, y0, x1, y1;
};

// Smallest box holding every fully opaque pixel; x0 > x1 when there is none.
Box OpaqueBounds(const Image& image) {
  Box box{image.GetWidth(), image.GetHeight(), -1, -1};
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (AlphaAt(image, x, y) == 255) {
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
      }
  return box;
}

void ExpectWithin(const Box& inner, const Box& outer) {
  EXPECT_LE(inner.x0, inner.x1) << "no opaque pixel";
  EXPECT_GE(inner.x0, outer.x0);
  EXPECT_GE(inner.y0, outer.y0);
  EXPECT_LE(inner.x1, outer.x1);
  EXPECT_LE(inner.y1, outer.y1);
}

struct Encoded {
  const char* name;
  platform::ResourceType type;
  int id;
  int width, height;
};

constexpr Encoded kPictures[] = {
    {"skin", "PNG", 158, 1257, 877},      {"close_normal", "PNG", 138, 52, 80},
    {"close_hot", "PNG", 137, 52, 80},    {"minimize_normal", "PNG", 159, 57, 61},
    {"minimize_hot", "PNG", 160, 57, 61}, {"icon", platform::RT_GROUP_ICON, 155, 48, 48},
};

class PictureTest : public testing::TestWithParam<Encoded> {};

TEST_P(PictureTest, IsAnUninterlacedEightBitRgbaPngOfItsSize) {
  const Encoded& e = GetParam();
  const auto bytes = platform::FindResource(e.type, e.id);
  ASSERT_TRUE(bytes.has_value());
  // IHDR is the first chunk: width and height big-endian at 16 and 20, then bit depth, colour
  // type, compression, filter and interlace method.
  ASSERT_GT(bytes->size(), 29u);
  EXPECT_EQ((*bytes)[24], 8) << "bit depth";
  EXPECT_EQ((*bytes)[25], 6) << "colour type";
  EXPECT_EQ((*bytes)[28], 0) << "interlace method";

  const auto image = Image::FromPng(*bytes);
  ASSERT_EQ(image->GetLastStatus(), platform::ImageStatus::kOk);
  EXPECT_EQ(image->GetWidth(), e.width);
  EXPECT_EQ(image->GetHeight(), e.height);
}

INSTANTIATE_TEST_SUITE_P(Embedded, PictureTest, testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// Each picture's 2x version, for desktops scaled to 200 % and more: exactly twice the size, and
// the same alpha layout (which pixels are clear, opaque or partial) once brought back to 1x.
class DoubleResolutionTest : public testing::TestWithParam<Encoded> {};

TEST_P(DoubleResolutionTest, IsTwiceTheSizeWithTheSameAlphaLayout) {
  const Encoded& e = GetParam();
  const auto single = Load(e.type, e.id);
  const auto bytes = platform::FindResource("PNG@2x", e.id);
  ASSERT_TRUE(single && bytes);
  ASSERT_EQ((*bytes)[25], 6) << "colour type";
  const auto twice = Image::FromPng(*bytes);
  ASSERT_EQ(twice->GetWidth(), 2 * e.width);
  ASSERT_EQ(twice->GetHeight(), 2 * e.height);
  double difference = 0;
  long far_off = 0, other_kind = 0;
  auto kind = [](int lo, int hi) { return hi == 0 ? 0 : lo == 255 ? 2 : 1; };
  for (int y = 0; y < e.height; ++y)
    for (int x = 0; x < e.width; ++x) {
      const int a[] = {AlphaAt(*twice, 2 * x, 2 * y), AlphaAt(*twice, 2 * x + 1, 2 * y),
                       AlphaAt(*twice, 2 * x, 2 * y + 1), AlphaAt(*twice, 2 * x + 1, 2 * y + 1)};
      const double mean = (a[0] + a[1] + a[2] + a[3]) / 4.0;
      const int one = AlphaAt(*single, x, y);
      difference += std::abs(mean - one);
      far_off += std::abs(mean - one) > 32;
      other_kind += kind(std::min({a[0], a[1], a[2], a[3]}), std::max({a[0], a[1], a[2], a[3]})) !=
                    kind(one, one);
    }
  // Edges are drawn anew at the finer resolution, so a few of their pixels differ.
  const double n = double(e.width) * e.height;
  EXPECT_LT(difference / n, 2.0) << "mean alpha difference";
  EXPECT_LT(far_off / n, 0.01);
  EXPECT_LT(other_kind / n, 0.03) << "pixels that are clear, opaque or partial at one size only";
}

INSTANTIATE_TEST_SUITE_P(Embedded, DoubleResolutionTest,
                         testing::ValuesIn(std::span(kPictures).first(5)),
                         [](const auto& info) { return std::string(info.param.name); });

// The skin is large; decode it once for all its tests.
const Image* Skin() {
  static const std::unique_ptr<Image> image = Load("PNG", 158);
  return image.get();
}

class SkinTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Skin(), nullptr);
    ASSERT_EQ(Skin()->GetWidth(), 1257);
    ASSERT_EQ(Skin()->GetHeight(), 877);
  }
  static const Image& skin() { return *Skin(); }
};

TEST_F(SkinTest, TopIsClearExceptUnderTheSummit) {
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < skin().GetWidth(); ++x) {
      const bool may_show = y >= 22 && x >= 595 && x <= 1182;
      if (!may_show) {
        ASSERT_EQ(AlphaAt(skin(), x, y), 0) << x << "," << y;
      }
    }
}

TEST_F(SkinTest, ClearOpaqueAndPartialSharesAreWithinTwoPoints) {
  long clear = 0, opaque = 0;
  for (int y = 0; y < skin().GetHeight(); ++y)
    for (int x = 0; x < skin().GetWidth(); ++x) {
      const int a = AlphaAt(skin(), x, y);
      clear += a == 0;
      opaque += a == 255;
    }
  const double n = double(skin().GetWidth()) * skin().GetHeight();
  EXPECT_NEAR(100 * clear / n, 26.6, 2.0);
  EXPECT_NEAR(100 * opaque / n, 40.5, 2.0);
  EXPECT_NEAR(100 * (n - clear - opaque) / n, 32.9, 2.0);
}

TEST_F(SkinTest, OpaquePixelsStayInTheSolidBox) {
  ExpectWithin(OpaqueBounds(skin()), {74, 48, 1128, 858});
}

// The panel's interior is the browser's rectangle (658 x 426 from (363, 308)), its frame the two
// pixels around it.
TEST_F(SkinTest, PanelHasItsFrameAndFill) {
  const Pixel frame{44, 61, 93, 255}, fill{18, 22, 45, 255};
  const struct {
    int x, y;
    Pixel expected;
  } kCases[] = {
      {361, 306, frame},  {362, 500, frame}, {700, 307, frame}, {1021, 600, frame},
      {1022, 735, frame}, {500, 734, frame}, {692, 520, fill},  {380, 400, fill},
      {1004, 717, fill},  {700, 326, fill},
  };
  for (const auto& c : kCases) EXPECT_EQ(At(skin(), c.x, c.y), c.expected) << c.x << "," << c.y;
  // Just inside the frame the fill is darker than in the middle, on every side.
  for (const auto& [x, y] : {std::pair{363, 520}, {1020, 520}, {692, 308}, {692, 733}}) {
    const Pixel p = At(skin(), x, y);
    EXPECT_EQ(p.a, 255);
    EXPECT_LT(p.r + p.g + p.b, fill.r + fill.g + fill.b) << x << "," << y;
  }
}

// The painted lanterns are the buttons' backdrops: the cold light they throw inside each
// button's rectangle is centred on the rectangle, so the button's own lantern covers them.
TEST_F(SkinTest, LanternBackdropsAreCentredUnderTheButtons) {
  const struct {
    const char* button;
    Box rect;  // both ends included
  } kButtonRects[] = {{"minimize", {962, 237, 1023, 295}}, {"close", {1018, 249, 1075, 336}}};
  for (const auto& [button, rect] : kButtonRects) {
    double sx = 0, sy = 0;
    int lit = 0;
    for (int y = rect.y0; y <= rect.y1; ++y)
      for (int x = rect.x0; x <= rect.x1; ++x) {
        const Pixel p = At(skin(), x, y);
        if (p.a == 255 && p.r >= 120 && p.g >= 170 && p.b >= 220) sx += x, sy += y, ++lit;
      }
    ASSERT_GT(lit, 100) << button;
    EXPECT_NEAR(sx / lit, (rect.x0 + rect.x1) / 2.0, 3.0) << button;
    EXPECT_NEAR(sy / lit, (rect.y0 + rect.y1) / 2.0, 3.0) << button;
  }
}

// The silhouette reaches towards the left edge only from y 497 down, towards the right edge only
// in wisps between y 385 and 481, and along the bottom only left of the outline's lower right
// corner (x 1012 from y 840 down); it fades out before it gets there.
TEST_F(SkinTest, OutlineApproachesTheImageEdgesWhereTheWindowExpects) {
  // Columns and rows this many pixels from the border, where the fade has begun.
  constexpr int kLeft = 24, kRight = 12, kBottom = 12;
  const int right = skin().GetWidth() - 1 - kRight, bottom = skin().GetHeight() - 1 - kBottom;
  int left_rows = 0;
  for (int y = 0; y < skin().GetHeight(); ++y) {
    if (AlphaAt(skin(), kLeft, y) > 0) {
      EXPECT_GE(y, 497) << "left edge";
      ++left_rows;
    }
    if (AlphaAt(skin(), right, y) > 0) {
      EXPECT_TRUE(y >= 385 && y <= 481) << "right edge at " << y;
    }
  }
  EXPECT_GT(left_rows, 200);
  for (int x = 0; x < skin().GetWidth(); ++x) {
    if (AlphaAt(skin(), x, bottom) > 0) {
      EXPECT_LE(x, 1012) << "bottom at " << x;  // the outline's lower right corner
    }
  }
}

// Every translucent part (mist, ground, glow) has faded out before the image's border, at both
// scales, so that no straight edge of the image shows on any desktop.
class SkinBorderTest : public testing::TestWithParam<platform::ResourceType> {};

TEST_P(SkinBorderTest, OutermostRowsAndColumnsAreClear) {
  const auto skin = Load(GetParam(), 158);
  ASSERT_NE(skin, nullptr);
  const int w = skin->GetWidth(), h = skin->GetHeight();
  const int band = 2 * (w / 1257);  // two logical pixels
  for (int d = 0; d < band; ++d) {
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(AlphaAt(*skin, x, d), 0) << "top, " << x << "," << d;
      ASSERT_EQ(AlphaAt(*skin, x, h - 1 - d), 0) << "bottom, " << x << "," << h - 1 - d;
    }
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(AlphaAt(*skin, d, y), 0) << "left, " << d << "," << y;
      ASSERT_EQ(AlphaAt(*skin, w - 1 - d, y), 0) << "right, " << w - 1 - d << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, SkinBorderTest, testing::Values("PNG", "PNG@2x"),
                         [](const auto& info) { return info.index == 0 ? "1x" : "2x"; });

TEST_F(SkinTest, SilhouetteWidensDownwards) {
  // Where the silhouette reached the left edge, the fade towards the border decides its first
  // column instead, somewhere in the fade's band.
  constexpr int kLeftFadeBand = 67;
  int previous_left = skin().GetWidth();
  for (int y = 30; y < skin().GetHeight(); y += 100) {
    int left = 0;
    while (left < skin().GetWidth() && AlphaAt(skin(), left, y) == 0) ++left;
    EXPECT_LE(left, std::max(previous_left, kLeftFadeBand)) << "row " << y;
    previous_left = left;
  }
}

struct ButtonPair {
  const char* name;
  int normal, hot;
  Box opaque;
  int clear_from_row;  // this row and those below it are fully transparent
};

constexpr ButtonPair kButtons[] = {
    {"close", 138, 137, {3, 5, 45, 77}, 80},
    {"minimize", 159, 160, {6, 6, 51, 48}, 55},
};

class ButtonTest : public testing::TestWithParam<ButtonPair> {
 protected:
  void SetUp() override {
    normal_ = Load("PNG", GetParam().normal);
    hot_ = Load("PNG", GetParam().hot);
    ASSERT_TRUE(normal_ && hot_);
    ASSERT_EQ(normal_->GetWidth(), hot_->GetWidth());
    ASSERT_EQ(normal_->GetHeight(), hot_->GetHeight());
  }
  std::unique_ptr<Image> normal_, hot_;
};

// At 2x as well: hovering never changes a button's outline on a scaled desktop either.
TEST_P(ButtonTest, HotImageSharesTheAlphaAtTwiceTheResolution) {
  const auto normal = Load("PNG@2x", GetParam().normal), hot = Load("PNG@2x", GetParam().hot);
  ASSERT_TRUE(normal && hot);
  ASSERT_EQ(normal->GetWidth(), hot->GetWidth());
  ASSERT_EQ(normal->GetHeight(), hot->GetHeight());
  for (int y = 0; y < normal->GetHeight(); ++y)
    for (int x = 0; x < normal->GetWidth(); ++x)
      ASSERT_EQ(AlphaAt(*normal, x, y), AlphaAt(*hot, x, y)) << x << "," << y;
}

TEST_P(ButtonTest, HotImageSharesTheAlphaAndIsLighter) {
  long normal_light = 0, hot_light = 0;
  for (int y = 0; y < normal_->GetHeight(); ++y)
    for (int x = 0; x < normal_->GetWidth(); ++x) {
      const Pixel n = At(*normal_, x, y), h = At(*hot_, x, y);
      ASSERT_EQ(n.a, h.a) << x << "," << y;
      normal_light += (n.r + n.g + n.b) * n.a;
      hot_light += (h.r + h.g + h.b) * h.a;
    }
  EXPECT_GT(hot_light, normal_light);
}

TEST_P(ButtonTest, LanternIsOpaqueInsideItsBoxWithAGlowAndClearCorners) {
  const Image& image = *normal_;
  ExpectWithin(OpaqueBounds(image), GetParam().opaque);
  int partial = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const int a = AlphaAt(image, x, y);
      partial += a > 0 && a < 255;
      if (y >= GetParam().clear_from_row) {
        EXPECT_EQ(a, 0) << x << "," << y;
      }
    }
  EXPECT_GT(partial, 100) << "glow";
  const int w = image.GetWidth() - 1, h = image.GetHeight() - 1;
  for (const auto& [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}})
    EXPECT_EQ(AlphaAt(image, x, y), 0) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Embedded, ButtonTest, testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.name); });

// The close lantern leans with its cord to the lower left, so its lower right corner has the
// most room.
TEST(CloseButtonTest, LowerRightCornerIsTheLargestClearCorner) {
  const auto image = Load("PNG", 138);
  ASSERT_TRUE(image);
  auto clear_in = [&](int x0, int y0) {
    int n = 0;
    for (int y = y0; y < y0 + 20; ++y)
      for (int x = x0; x < x0 + 13; ++x) n += AlphaAt(*image, x, y) == 0;
    return n;
  };
  const int lower_right = clear_in(39, 60);
  for (const int other : {clear_in(0, 0), clear_in(39, 0), clear_in(0, 60)})
    EXPECT_GT(lower_right, other);
}

TEST(IconTest, RoundedCornersAreNotOpaqueAndTheMiddleIs) {
  const auto icon = Load(platform::RT_GROUP_ICON, 155);
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->GetWidth(), 48);
  for (const auto& [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}})
    EXPECT_LT(AlphaAt(*icon, x, y), 255) << x << "," << y;
  EXPECT_EQ(AlphaAt(*icon, 24, 24), 255);
  EXPECT_EQ(AlphaAt(*icon, 24, 2), 255);
}

}  // namespace
