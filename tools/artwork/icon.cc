// The application icon: a golden brush glyph on a violet rounded square. It is drawn at each
// size the desktop asks for from one design laid out on a 48-pixel grid, so small sizes stay
// sharp and large ones keep their detail instead of being scaled from one picture.
#include <array>
#include <cmath>

#include "artwork.h"

namespace artwork {

Picture PaintIcon(int size) {
  // Design units to pixels: pixel = design * scale + offset keeps pixel centres on the design's
  // grid, and at 48 pixels both are exact (scale 1, offset 0), so that size is the design itself.
  const float scale = size / 48.0f;
  const float offset = 0.5f * (scale - 1);
  const auto to_pixels = [&](Vec2 p) { return Vec2{p.x * scale + offset, p.y * scale + offset}; };
  const auto to_design = [&](int x, int y) {
    return Vec2{(x - offset) / scale, (y - offset) / scale};
  };

  Canvas canvas(size, size);
  const Vec2 centre{23.5f, 23.5f};
  const Vec2 half{23.8f, 23.8f};
  constexpr float kCorner = 10;

  // Violet ground: lit from the upper left, with a faint cloud of darker ink inside.
  canvas.Paint(0, 0, size - 1, size - 1, [&](int x, int y, Rgb& c, float& a) {
    const Vec2 p = to_design(x, y);
    const float d = SdRoundBox(p, centre, half, kCorner);
    a = Coverage(d * scale);
    if (a <= 0) return;
    const float diag = Clamp01((p.x + p.y) / 94.0f);
    c = Mix(Rgb8(150, 96, 222), Rgb8(52, 20, 104), diag);
    const float hx = (p.x - 12) / 26.0f, hy = (p.y - 10) / 22.0f;
    c = Screen(c, Rgb8(196, 150, 255), 0.45f * std::exp(-(hx * hx + hy * hy)));
    const float cloud = Fbm(p.x * 0.11f, p.y * 0.11f, 4242, 4);
    c = Mix(c, Rgb8(36, 12, 78), 0.35f * Smoothstep(0.5f, 0.75f, cloud));
    // Bevel: a light inner rim and a darker outer line.
    c = Mix(c, Rgb8(206, 176, 255), 0.45f * (1 - Smoothstep(0.6f, 2.2f, std::fabs(d + 2.2f))));
    c = Mix(c, Rgb8(30, 8, 60), 0.6f * Smoothstep(-1.3f, 0.0f, d));
  });

  // The glyph: a press-and-hook vertical, a rising arm and a long sweeping fall, in the order
  // a brush would write them, plus a dot.
  Field ink(size, size);
  const auto stroke = [&](std::span<const Vec2> design, Brush brush) {
    std::array<Vec2, 4> points{};
    for (std::size_t i = 0; i < design.size(); ++i) points[i] = to_pixels(design[i]);
    brush.width *= scale;
    Stroke(ink, std::span(points).first(design.size()), brush);
  };
  const std::array<Vec2, 4> vertical{Vec2{17, 9}, Vec2{19.5f, 13}, Vec2{19.6f, 30},
                                     Vec2{18.5f, 38}};
  const std::array<Vec2, 3> hook{Vec2{18.5f, 37.5f}, Vec2{16, 35}, Vec2{13, 33.5f}};
  const std::array<Vec2, 4> arm{Vec2{35, 10}, Vec2{31, 14}, Vec2{26, 20}, Vec2{21, 25}};
  const std::array<Vec2, 4> fall{Vec2{23, 23.5f}, Vec2{27, 28}, Vec2{32, 35}, Vec2{39, 39}};
  const std::array<Vec2, 2> dot{Vec2{36.5f, 20}, Vec2{38.5f, 23}};
  stroke(vertical, Brush{.width = 6.4f, .start = 0.9f, .end = 0.8f, .dry = 0.15f, .seed = 3});
  stroke(hook, Brush{.width = 4.6f, .start = 1, .end = 0.15f, .dry = 0, .seed = 4});
  stroke(arm, Brush{.width = 5.4f, .start = 0.35f, .end = 0.9f, .dry = 0.2f, .seed = 5});
  stroke(fall, Brush{.width = 6.2f, .start = 0.5f, .end = 0.2f, .dry = 0.25f, .seed = 6});
  stroke(dot, Brush{.width = 4.8f, .start = 0.6f, .end = 0.5f, .dry = 0, .seed = 7});

  // A dark halo, one design pixel down and to the right, lifts the gold off the ground; then
  // the gold itself, brighter at the top.
  const int shift = std::max(1, int(std::lround(scale)));
  canvas.Paint(shift, shift, size - 1, size - 1, [&](int x, int y, Rgb& c, float& a) {
    a = 0.55f * ink.at(x - shift, y - shift);
    c = Rgb8(28, 6, 48);
  });
  canvas.Paint(0, 0, size - 1, size - 1, [&](int x, int y, Rgb& c, float& a) {
    a = ink.at(x, y);
    if (a <= 0) return;
    const Vec2 p = to_design(x, y);
    const float t = Clamp01((p.y - 8) / 32.0f);
    c = Mix(Rgb8(255, 234, 160), Rgb8(212, 142, 40), t);
    c = Scale(c, 0.92f + 0.14f * Fbm(p.x * 0.5f, p.y * 0.5f, 99, 2));
  });
  return {size, size, canvas.ToRgba8()};
}

}  // namespace artwork
