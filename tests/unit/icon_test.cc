// The application icon's group: the picture drawn at every size the desktop asks for, the same
// picture at each, and the executable's own icon taken from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/api/icon.h"
#include "platform/api/image.h"

namespace {

using platform::Image;

constexpr int kApplicationIcon = 155;

int AlphaAt(const Image& image, int x, int y) {
  return image.Rgba()[(std::size_t(y) * image.GetWidth() + x) * 4 + 3];
}

// Bounds of the golden glyph in 48ths of the picture: left, top, right, bottom.
struct GlyphBox {
  double left, top, right, bottom;
};

GlyphBox GoldBounds(const Image& image) {
  const int n = image.GetWidth();
  int x0 = n, y0 = n, x1 = -1, y1 = -1;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const auto p = image.Rgba().subspan((std::size_t(y) * n + x) * 4, 4);
      const bool gold = p[3] == 255 && p[0] > 170 && p[1] > 110 && p[2] < 150;
      if (gold)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  const double unit = n / 48.0;
  return {x0 / unit, y0 / unit, (x1 + 1) / unit, (y1 + 1) / unit};
}

TEST(IconGroupTest, CarriesTheSameRoundedPictureAtEveryThemeSize) {
  const Image* icon = platform::LoadIcon(kApplicationIcon);
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->GetWidth(), 48) << "the standard picture";

  const std::vector<const Image*> pictures = platform::IconPictures(*icon);
  std::vector<int> sizes;
  for (const Image* picture : pictures) {
    ASSERT_EQ(picture->GetWidth(), picture->GetHeight());
    sizes.push_back(picture->GetWidth());
  }
  ASSERT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));

  const GlyphBox reference = GoldBounds(*icon);
  for (const Image* picture : pictures) {
    const int n = picture->GetWidth();
    SCOPED_TRACE(n);
    // Rounded corners let the desktop through; the middle and just inside the top edge are solid.
    for (const auto& [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
      EXPECT_LT(AlphaAt(*picture, x, y), 255) << x << "," << y;
    EXPECT_EQ(AlphaAt(*picture, n / 2, n / 2), 255);
    EXPECT_EQ(AlphaAt(*picture, n / 2, n / 16), 255);
    // The glyph sits where it does in the 48-pixel design: a picture drawn from a stroke or
    // point left unscaled shows here. Small sizes round to whole pixels.
    const GlyphBox box = GoldBounds(*picture);
    const double slack = n < 48 ? 3.0 : 1.5;
    EXPECT_NEAR(box.left, reference.left, slack);
    EXPECT_NEAR(box.top, reference.top, slack);
    EXPECT_NEAR(box.right, reference.right, slack);
    EXPECT_NEAR(box.bottom, reference.bottom, slack);
  }
}

TEST(IconGroupTest, ExecutableIconIsTheApplicationIcon) {
  EXPECT_EQ(platform::LoadExecutableIcon(), platform::LoadIcon(kApplicationIcon));
}

TEST(IconGroupTest, AnImageThatIsNoLoadedIconIsItsOwnOnlyPicture) {
  const auto image = Image::FromRgba(48, 48, std::vector<std::uint8_t>(48 * 48 * 4));
  EXPECT_EQ(platform::IconPictures(*image), (std::vector<const Image*>{image.get()}));
}

}  // namespace
