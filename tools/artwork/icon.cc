// The application icon: a golden brush glyph on a violet rounded square.
#include <array>

#include "artwork.h"

namespace artwork {

Picture PaintIcon() {
  constexpr int kSize = 48;
  Canvas canvas(kSize, kSize);
  const Vec2 centre{23.5f, 23.5f};
  const Vec2 half{23.8f, 23.8f};
  constexpr float kCorner = 10;

  // Violet ground: lit from the upper left, with a faint cloud of darker ink inside.
  canvas.Paint(0, 0, kSize - 1, kSize - 1, [&](int x, int y, Rgb& c, float& a) {
    const Vec2 p{x + 0.0f, y + 0.0f};
    const float d = SdRoundBox(p, centre, half, kCorner);
    a = Coverage(d);
    if (a <= 0) return;
    const float diag = Clamp01((x + y) / 94.0f);
    c = Mix(Rgb8(150, 96, 222), Rgb8(52, 20, 104), diag);
    const float hx = (x - 12) / 26.0f, hy = (y - 10) / 22.0f;
    c = Screen(c, Rgb8(196, 150, 255), 0.45f * std::exp(-(hx * hx + hy * hy)));
    const float cloud = Fbm(x * 0.11f, y * 0.11f, 4242, 4);
    c = Mix(c, Rgb8(36, 12, 78), 0.35f * Smoothstep(0.5f, 0.75f, cloud));
    // Bevel: a light inner rim and a darker outer line.
    c = Mix(c, Rgb8(206, 176, 255), 0.45f * (1 - Smoothstep(0.6f, 2.2f, std::fabs(d + 2.2f))));
    c = Mix(c, Rgb8(30, 8, 60), 0.6f * Smoothstep(-1.3f, 0.0f, d));
  });

  // The glyph: a press-and-hook vertical, a rising arm and a long sweeping fall, in the order
  // a brush would write them, plus a dot.
  Field ink(kSize, kSize);
  const std::array<Vec2, 4> vertical{Vec2{17, 9}, Vec2{19.5f, 13}, Vec2{19.6f, 30},
                                     Vec2{18.5f, 38}};
  const std::array<Vec2, 3> hook{Vec2{18.5f, 37.5f}, Vec2{16, 35}, Vec2{13, 33.5f}};
  const std::array<Vec2, 4> arm{Vec2{35, 10}, Vec2{31, 14}, Vec2{26, 20}, Vec2{21, 25}};
  const std::array<Vec2, 4> fall{Vec2{23, 23.5f}, Vec2{27, 28}, Vec2{32, 35}, Vec2{39, 39}};
  const std::array<Vec2, 2> dot{Vec2{36.5f, 20}, Vec2{38.5f, 23}};
  Stroke(ink, vertical, Brush{.width = 6.4f, .start = 0.9f, .end = 0.8f, .dry = 0.15f, .seed = 3});
  Stroke(ink, hook, Brush{.width = 4.6f, .start = 1, .end = 0.15f, .dry = 0, .seed = 4});
  Stroke(ink, arm, Brush{.width = 5.4f, .start = 0.35f, .end = 0.9f, .dry = 0.2f, .seed = 5});
  Stroke(ink, fall, Brush{.width = 6.2f, .start = 0.5f, .end = 0.2f, .dry = 0.25f, .seed = 6});
  Stroke(ink, dot, Brush{.width = 4.8f, .start = 0.6f, .end = 0.5f, .dry = 0, .seed = 7});

  // A dark halo lifts the gold off the ground, then the gold itself, brighter at the top.
  canvas.Paint(1, 1, kSize - 1, kSize - 1, [&](int x, int y, Rgb& c, float& a) {
    a = 0.55f * ink.at(x - 1, y - 1);
    c = Rgb8(28, 6, 48);
  });
  canvas.Paint(0, 0, kSize - 1, kSize - 1, [&](int x, int y, Rgb& c, float& a) {
    a = ink.at(x, y);
    if (a <= 0) return;
    const float t = Clamp01((y - 8) / 32.0f);
    c = Mix(Rgb8(255, 234, 160), Rgb8(212, 142, 40), t);
    c = Scale(c, 0.92f + 0.14f * Fbm(x * 0.5f, y * 0.5f, 99, 2));
  });
  return {kSize, kSize, canvas.ToRgba8()};
}

}  // namespace artwork
