// The dark panel that the launcher's browser covers, seated in the painting by a faint shadow,
// and the tab that stands out of its right edge.
#include <array>

#include "skin_parts.h"

namespace artwork::skin {
namespace {

// Panel: a frame line two pixels wide whose outer edge is this box, filled inside. Its interior
// is the browser's rectangle (658 x 426 from (363, 308)), so the page sits inside the frame.
constexpr int kPanelX0 = 361, kPanelY0 = 306, kPanelX1 = 1022, kPanelY1 = 735;
constexpr Rgb kFrame = Rgb8(44, 61, 93);
constexpr Rgb kPanelFill = Rgb8(18, 22, 45);

}  // namespace

// A faint shadow just outside the frame seats the panel in the painting.
void PaintPanelShadow(Canvas& c) {
  c.Paint(
      kPanelX0 - 12, kPanelY0 - 12, kPanelX1 + 12, kPanelY1 + 12,
      [&](float x, float y, Rgb& col, float& a) {
        constexpr Vec2 kCentre{(kPanelX0 + kPanelX1) / 2.0f, (kPanelY0 + kPanelY1) / 2.0f};
        constexpr Vec2 kHalf{(kPanelX1 - kPanelX0 + 1) / 2.0f, (kPanelY1 - kPanelY0 + 1) / 2.0f};
        const float d = SdRoundBox({x + 0.0f, y + 0.0f}, kCentre, kHalf, 0);
        if (d <= 0) return;
        a = 0.5f * (1 - Smoothstep(0, 12, d));
        col = Rgb8(6, 8, 16);
      });
}

// The panel is painted over everything near it, so its colours are exact.
void PaintPanel(Canvas& c, Field& solid) {
  c.Paint(kPanelX0, kPanelY0, kPanelX1, kPanelY1, [&](float x, float y, Rgb& col, float& a) {
    a = 1;
    solid.at(x, y) = 1;
    if (x < kPanelX0 + 2 || x > kPanelX1 - 2 || y < kPanelY0 + 2 || y > kPanelY1 - 2) {
      col = kFrame;
      return;
    }
    // Darkens towards the frame over about nine pixels.
    const float edge =
        std::min({x - (kPanelX0 + 2), (kPanelX1 - 2) - x, y - (kPanelY0 + 2), (kPanelY1 - 2) - y});
    const float t = 1 - Smoothstep(0, 9, edge);
    col = Scale(kPanelFill, 1 - 0.45f * t);
  });
}

// The tab standing out of the panel's right edge, with glyphs written downwards.
void PaintTab(Canvas& c, Field& solid) {
  c.Paint(1023, 600, 1052, 730, [&](float x, float y, Rgb& col, float& a) {
    const Vec2 p{x + 0.0f, y + 0.0f};
    const float d = SdRoundBox(p, {1032, 665}, {20.5f, 65.5f}, 5);
    a = c.Cover(d);
    if (a <= 0) return;
    col = Mix(Rgb8(122, 28, 44), Rgb8(78, 14, 30), Clamp01((x - 1024) / 28.0f));
    col = Mix(col, Rgb8(206, 160, 84), c.Cover(std::fabs(d + 3) - 0.7f));
    solid.at(x, y) = 1;
  });
  Field ink = c.NewField();
  for (int g = 0; g < 4; ++g) {
    const float cy = 620 + 28 * g, cx = 1038;
    for (int s = 0; s < 3; ++s) {
      const float u = Hash01(g, s, 311), v = Hash01(g, s, 312);
      const Vec2 a{cx - 7 + 6 * u, cy - 8 + 14 * v};
      const Vec2 b = s == 0 ? a + Vec2{12, 0} : (s == 1 ? a + Vec2{0, 12 - 8 * v} : a + Vec2{7, 7});
      const std::array<Vec2, 2> pts{a, b};
      Stroke(ink, pts,
             Brush{.width = 2.4f, .start = 0.8f, .end = 0.5f, .dry = 0, .seed = 313u + g * 3 + s});
    }
  }
  c.Paint(1024, 600, 1052, 730, [&](float x, float y, Rgb& col, float& a) {
    a = ink.at(x, y);
    col = Rgb8(246, 222, 170);
  });
}

}  // namespace artwork::skin
