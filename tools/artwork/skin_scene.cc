// The scene of the skin's colour layer: sky, moon, mountain ranges in mist, the ground and the
// wisps of mist that stream past the right edge.
#include <array>

#include "skin_parts.h"

namespace artwork::skin {
namespace {

// One mountain layer: ink darkest along the ridge, thinning into mist below it, with texture
// strokes that follow the slope.
template <class RidgeFn>
void PaintRange(Canvas& c, RidgeFn ridge, Rgb ink, Rgb mist, float depth, std::uint32_t seed) {
  c.Paint(0, 0, kW - 1, kH - 1, [&](float x, float y, Rgb& col, float& a) {
    const float top = ridge(float(x));
    const float below = y - top;
    if (below < -2) return;
    a = Clamp01(below + 0.5f);
    const float t = Smoothstep(0.0f, depth, below);
    col = Mix(ink, mist, t * (0.75f + 0.25f * Fbm(x * 0.01f, y * 0.01f, seed, 3)));
    // Texture strokes: creased noise stretched down the slope.
    const float crease = RidgedFbm(x * 0.012f + y * 0.004f, y * 0.03f, seed + 1, 4);
    col = Mix(col, ink, 0.55f * Smoothstep(0.72f, 0.92f, crease) * (1 - 0.6f * t));
    // Dry-brush light on the ridge itself.
    col = Mix(col, Scale(mist, 1.15f),
              0.25f * Smoothstep(0.6f, 0.9f, Fbm(x * 0.08f, y * 0.3f, seed + 2, 2)) *
                  (1 - Smoothstep(0, 10, below)));
  });
}

void PaintMistBanks(Canvas& c) {
  c.Paint(0, 0, kW - 1, kH - 1, [&](float x, float y, Rgb& col, float& a) {
    a = 0.75f * Mist(float(x), float(y));
    col = Mix(Rgb8(150, 166, 200), Rgb8(196, 206, 226), Fbm(x * 0.02f, y * 0.05f, 71, 3));
  });
}

// Dark ground along the bottom with rocks and reeds; the figure stands on the left outcrop.
void PaintGround(Canvas& c) {
  c.Paint(0, 560, kW - 1, kH - 1, [&](float x, float y, Rgb& col, float& a) {
    const float below = y - GroundLine(float(x));
    if (below < -1) return;
    a = Clamp01(below + 0.5f);
    const float t = Smoothstep(0.0f, 60.0f, below);
    col = Mix(Rgb8(44, 52, 82), Rgb8(10, 12, 24), t);
    const float crease = RidgedFbm(x * 0.02f, y * 0.012f, 82, 4);
    col = Mix(col, Rgb8(92, 106, 144), 0.45f * Smoothstep(0.8f, 0.95f, crease) * (1 - t));
  });
  Field reeds = c.NewField();
  for (int i = 0; i < 60; ++i) {
    const float x = i < 40 ? 20 + 330 * Hash01(i, 1, 83) : 880 + 120 * Hash01(i, 2, 83);
    const float base = GroundLine(x) + 8;
    const float h = 16 + 36 * Hash01(i, 3, 83), lean = (Hash01(i, 4, 83) - 0.65f) * 34;
    const std::array<Vec2, 3> pts{Vec2{x, base}, Vec2{x + lean * 0.3f, base - h * 0.6f},
                                  Vec2{x + lean, base - h}};
    Stroke(reeds, pts, Brush{.width = 2.8f, .start = 1, .end = 0.1f, .dry = 0.2f, .seed = 84u + i});
  }
  c.Paint(0, 0, kW - 1, kH - 1, [&](float x, float y, Rgb& col, float& a) {
    a = reeds.at(x, y);
    col = Rgb8(12, 14, 28);
  });
}

}  // namespace

void PaintSky(Canvas& c) {
  c.Paint(0, 0, kW - 1, kH - 1, [&](float x, float y, Rgb& col, float& a) {
    const float t = y / float(kH);
    col = Mix(Rgb8(104, 118, 156), Rgb8(44, 52, 84), Smoothstep(0.0f, 0.55f, t));
    col = Mix(col, Rgb8(16, 18, 34), Smoothstep(0.5f, 1.0f, t));
    // Wash: uneven ink on wet paper.
    const float w = Fbm(x * 0.004f, y * 0.006f, 51, 5);
    col = Scale(col, 0.82f + 0.36f * w);
    // Moonlight from the upper right.
    const float mx = (x - 1070) / 260.0f, my = (y - 150) / 200.0f;
    col = Screen(col, Rgb8(150, 170, 215), 0.55f * std::exp(-(mx * mx + my * my)));
    a = 1;
  });
}

void PaintMoon(Canvas& c, Field& solid) {
  const Vec2 centre{1072, 148};
  c.Paint(990, 66, 1154, 230, [&](float x, float y, Rgb& col, float& a) {
    const float d = Length(Vec2{x + 0.0f, y + 0.0f} - centre) - 46;
    a = c.Cover(d);
    if (a <= 0) return;
    // Pale disc with soft grey maria.
    const float m = Fbm(x * 0.045f, y * 0.045f, 61, 4);
    col = Mix(Rgb8(238, 240, 246), Rgb8(196, 204, 222), Smoothstep(0.45f, 0.75f, m));
    col = Mix(col, Rgb8(170, 182, 210), 0.3f * Smoothstep(-14, 0, d));
    solid.at(x, y) = std::max(solid.at(x, y), a);
  });
}

void PaintLandscape(Canvas& c) {
  PaintRange(
      c, [](float x) { return FarRidge(x); }, Rgb8(70, 84, 122), Rgb8(120, 134, 170), 120, 121);
  PaintRange(
      c, [](float x) { return Ridge(x); }, Rgb8(24, 30, 56), Rgb8(92, 108, 146), 170, 101);
  PaintMistBanks(c);
  PaintRange(
      c, [](float x) { return HillRidge(x); }, Rgb8(22, 26, 46), Rgb8(56, 66, 98), 120, 111);
  PaintGround(c);
}

// Mist drawn out into long strokes; three of them reach past the right edge.
void PaintWisps(Canvas& c, Field& wisps) {
  struct Wisp {
    float x0, y0, x1, y1, width, wave;
  };
  constexpr Wisp kWisps[] = {
      {1050, 372, 1300, 398, 9, 10}, {1070, 420, 1300, 431, 12, -8}, {1060, 470, 1300, 466, 8, 9},
      {1080, 340, 1215, 352, 7, -6}, {1090, 520, 1200, 500, 10, 7},  {1030, 560, 1160, 548, 9, -6},
      {900, 130, 1130, 104, 8, 8},   {600, 168, 800, 150, 9, -7},
  };
  std::uint32_t seed = 340;
  for (const Wisp& w : kWisps) {
    // Each wisp streams out in uneven waves, thinning as it goes.
    std::array<Vec2, 7> pts;
    for (int k = 0; k < 7; ++k) {
      const float t = k / 6.0f;
      const float wave = w.wave * (std::sin(t * 2 * kPi) + 0.35f * std::sin(t * 5 * kPi + 1));
      pts[k] = {Lerp(w.x0, w.x1, t), Lerp(w.y0, w.y1, t) + wave * (1 - 0.5f * t)};
    }
    Stroke(wisps, pts,
           Brush{.width = w.width,
                 .start = 0.25f,
                 .end = 0.2f,
                 .dry = 0.35f,
                 .bristles = 4,
                 .seed = ++seed});
  }
  c.Paint(0, 0, kW - 1, kH - 1, [&](float x, float y, Rgb& col, float& a) {
    a = 0.6f * wisps.at(x, y);
    col = Rgb8(184, 198, 228);
  });
}

}  // namespace artwork::skin
