// The launcher skin: an ink-wash night scene around the dark panel that the browser covers.
//
// The picture is painted in two independent parts. The colour layer is a full scene. The alpha
// layer is a density field: a silhouette whose edge is torn by seeded noise, thinned by mist,
// raised to full density under the artwork the launcher needs (panel, lanterns, figure, title,
// tab, text). The field is then cut into clear, partial and opaque pixels with an offset and a
// band width chosen so the three shares come out as the window code expects.
#include <array>
#include <cstdio>
#include <string_view>

#include "artwork.h"

namespace artwork {
namespace {

constexpr int kW = 1257;
constexpr int kH = 877;

// Shares of fully clear and fully opaque pixels the silhouette is tuned to.
constexpr double kClearShare = 0.266;
constexpr double kOpaqueShare = 0.405;

// Panel: a frame line two pixels wide whose outer edge is this box, filled inside. Its interior
// is the browser's rectangle (658 x 426 from (363, 308)), so the page sits inside the frame.
constexpr int kPanelX0 = 361, kPanelY0 = 306, kPanelX1 = 1022, kPanelY1 = 735;
constexpr Rgb kFrame = Rgb8(44, 61, 93);
constexpr Rgb kPanelFill = Rgb8(18, 22, 45);

// Opaque pixels stay inside this box, so the window's solid part has a known extent.
constexpr int kSolidX0 = 74, kSolidY0 = 48, kSolidX1 = 1128, kSolidY1 = 858;

// Everything fades out before the image's border, so that no edge of the image shows on any
// desktop: nothing in the outermost `clear` pixels, a fade over `width` pixels inside them whose
// inner edge wanders by up to `wander` pixels, so that it draws no straight line either. Each
// side's fade ends outside the solid box, which leaves every opaque pixel as it was.
struct EdgeFade {
  float clear, width, wander;
};
constexpr EdgeFade kLeftFade{3, 44, 20}, kTopFade{3, 28, 12}, kRightFade{3, 70, 40},
    kBottomFade{2, 13, 3};
// A pixel's distance from a border is taken at its centre.
static_assert(kLeftFade.clear + kLeftFade.width + kLeftFade.wander <= kSolidX0 + 0.5f);
static_assert(kTopFade.clear + kTopFade.width + kTopFade.wander <= kSolidY0 + 0.5f);
static_assert(kRightFade.clear + kRightFade.width + kRightFade.wander <= kW - 0.5f - kSolidX1);
static_assert(kBottomFade.clear + kBottomFade.width + kBottomFade.wander <= kH - 0.5f - kSolidY1);

const LanternPalette kColdLantern{Rgb8(206, 232, 255), Rgb8(52, 96, 168),   Rgb8(236, 248, 255),
                                  Rgb8(22, 36, 78),    Rgb8(112, 176, 255), Rgb8(236, 246, 255)};
// The backdrops lie under the image buttons (minimize 62 x 59 from (962, 237), close 58 x 88
// from (1018, 249)): centred on the buttons' rectangles, within a few pixels of the pink
// lanterns the buttons show, tilted as they are and a little smaller, so that the button's
// lantern covers its backdrop's body and each button reads as one lantern on a cold glow.
const LanternPose kPlainLantern{.centre = {992.75f, 264.75f},
                                .angle = 0.95f,
                                .length = 34,
                                .top_half = 13,
                                .base_half = 7,
                                .cord = 5,
                                .glow_radius = 16,
                                .glow_strength = 0.55f};
const LanternPose kCrossLantern{.centre = {1046, 290.5f},
                                .angle = 0.2f,
                                .length = 44,
                                .top_half = 15,
                                .base_half = 8.5f,
                                .cord = 9,
                                .glow_radius = 18,
                                .glow_strength = 0.55f};

// The silhouette's outline, clockwise; points beyond the canvas close it below and at the left.
constexpr std::array<Vec2, 24> kOutline{{
    {612, 62},   {680, 44},   {760, 40},   {850, 34},   {950, 38},   {1050, 40},
    {1140, 52},  {1170, 78},  {1182, 160}, {1192, 260}, {1196, 360}, {1200, 430},
    {1186, 500}, {1160, 580}, {1120, 670}, {1066, 760}, {1012, 840}, {992, 960},
    {-120, 960}, {-120, 600}, {-14, 560},  {120, 430},  {300, 250},  {470, 120},
}};

// How much of the picture is left at logical point (x, y) near the borders: 0 at them, 1 well
// inside.
float EdgeFadeAt(float x, float y) {
  const float wander = Fbm(x * 0.02f, y * 0.02f, 47, 3);
  auto side = [wander](float distance, const EdgeFade& f) {
    return Smoothstep(f.clear, f.clear + f.width, distance - f.wander * wander);
  };
  return side(x + 0.5f, kLeftFade) * side(y + 0.5f, kTopFade) *
         side(float(kW) - 0.5f - x, kRightFade) * side(float(kH) - 0.5f - y, kBottomFade);
}

float Distance(Vec2 a, Vec2 b) {
  return Length(a - b);
}

struct Peak {
  float x, y, left, right;
};

// A mountain range's top at column x: peaks with concave slopes, merged softly, and a jagged
// edge from three scales of noise.
float RangeTop(std::span<const Peak> peaks, float x, std::uint32_t seed) {
  float y = 1e9f;
  for (const Peak& p : peaks) {
    const float t = p.y + (x < p.x ? p.left : p.right) * std::pow(std::fabs(x - p.x), 0.93f);
    y = SmoothMin(y, t, 34);
  }
  return y + 44 * (Fbm(x * 0.007f, 1.5f, seed, 3) - 0.5f) +
         20 * (Fbm(x * 0.03f, 7.5f, seed + 1, 3) - 0.5f) +
         7 * (Fbm(x * 0.12f, 2.5f, seed + 2, 2) - 0.5f);
}

// The main range: its highest peak right of centre, shoulders falling away to both sides.
float Ridge(float x) {
  static constexpr Peak kPeaks[] = {
      {880, 66, 1.25f, 1.1f},  {760, 112, 1.2f, 1.3f},  {640, 166, 1.0f, 1.1f},
      {1000, 104, 1.3f, 1.4f}, {1096, 140, 1.4f, 1.6f}, {470, 250, 0.8f, 0.9f},
      {300, 352, 0.6f, 0.7f},  {1180, 262, 1.4f, 1.4f},
  };
  return RangeTop(kPeaks, x, 11);
}

// A paler range behind it, seen through the mist.
float FarRidge(float x) {
  static constexpr Peak kPeaks[] = {
      {700, 62, 0.9f, 1.0f},
      {960, 50, 1.1f, 0.9f},
      {1130, 96, 1.2f, 1.2f},
      {540, 150, 0.8f, 0.9f},
  };
  return RangeTop(kPeaks, x, 15);
}

// Nearer, lower hills in front of the mountains, left of the panel and right of it.
float HillRidge(float x) {
  const float left = 430 + 0.25f * std::fabs(x - 240) + 0.0003f * (x - 240) * (x - 240);
  const float right = 470 + 0.55f * std::fabs(x - 1120);
  return SmoothMin(left, right, 60) + 36 * (Fbm(x * 0.01f, 3.3f, 13, 3) - 0.5f) +
         8 * (Fbm(x * 0.06f, 1.3f, 14, 2) - 0.5f);
}

// The foreground: a rock outcrop at the left, where the wanderer stands, and low ground.
float GroundLine(float x) {
  const float outcrop = 806 - 70 * std::exp(-std::pow((x - 60) / 120.0f, 2.0f));
  const float rock = 800 - 16 * std::exp(-std::pow((x - 235) / 90.0f, 2.0f));
  return std::min(std::min(outcrop, rock), 772.0f + 0.04f * std::fabs(x - 700)) +
         18 * (Fbm(x * 0.015f, 0.5f, 81, 3) - 0.5f);
}

// --- Density field ------------------------------------------------------------------------------

// Mist lying across the scene: horizontal banks, thickest where the mountains meet the hills.
float Mist(float x, float y) {
  const float bank1 = std::exp(-std::pow((y - 300 - 40 * std::sin(x * 0.006f)) / 60, 2.0f));
  const float bank2 = std::exp(-std::pow((y - 190 - 30 * std::sin(x * 0.009f + 1)) / 36, 2.0f));
  const float n = Fbm(x * 0.008f, y * 0.02f, 31, 4);
  return Clamp01(0.95f * bank1 * Smoothstep(0.25f, 0.6f, n) +
                 0.7f * bank2 * Smoothstep(0.4f, 0.75f, n));
}

// Ink density of the painted scene before the silhouette trims it: thin washes for the sky,
// solid ink for mountains, hills and ground, thinned where mist lies.
float SceneDensity(float x, float y) {
  const float sky = Smoothstep(22, 110, y) * (0.22f + 0.5f * Fbm(x * 0.006f, y * 0.012f, 21, 4));
  const float mist = Mist(x, y);
  const float far = 0.72f * Clamp01((y - FarRidge(x)) / 3 + 0.5f) * (1 - 0.6f * mist);
  const float mountain = Clamp01((y - Ridge(x)) / 3 + 0.5f) * (1 - 0.8f * mist);
  const float hill = Clamp01((y - HillRidge(x)) / 3 + 0.5f) * (1 - 0.45f * mist);
  const float ground = Clamp01((y - GroundLine(x)) / 3 + 0.5f);
  return std::max({sky, far, mountain, hill, ground});
}

// Everything the alpha cut needs, per pixel, computed once.
struct Density {
  explicit Density(int scale)
      : torn(kW, kH, scale),
        jitter(kW, kH, scale),
        depth(kW, kH, scale),
        scene(kW, kH, scale),
        cap(kW, kH, scale),
        floor(kW, kH, scale),
        edge(kW, kH, scale) {}
  Field torn;    // signed distance inside the torn outline, in logical pixels
  Field jitter;  // how far each wash layer's edge wanders, in [-1, 1]
  Field depth;   // how deep the innermost wash sits, relative to the tuned depth
  Field scene;   // SceneDensity, with paper grain
  Field cap;     // highest density allowed: the solid box keeps its outside partial
  Field floor;   // lowest density: artwork that must stay opaque, wisps that must show
  Field edge;    // EdgeFadeAt: what is left of the density near the borders
};

Density BuildDensity(const Field& solid, const Field& wisps) {
  Density d(solid.scale);
  for (int dy = 0; dy < solid.height; ++dy)
    for (int dx = 0; dx < solid.width; ++dx) {
      const std::size_t i = std::size_t(dy) * solid.width + dx;
      const float x = ToLogical(dx, solid.scale), y = ToLogical(dy, solid.scale);
      const Vec2 p{x, y};
      float e = -SdPolygon(p, kOutline);
      // Torn edge: broad lobes, finer bites, and streaks of a brush swept along the left slope.
      e += 60 * (Fbm(x * 0.0045f, y * 0.0045f, 41, 4) - 0.5f);
      e += 22 * (Fbm(x * 0.03f, y * 0.03f, 42, 3) - 0.5f);
      const float along = 0.78f * x + 0.63f * y, across = -0.63f * x + 0.78f * y;
      e += 30 * (ValueNoise(along * 0.006f, across * 0.09f, 43) - 0.5f);
      d.torn.v[i] = e;
      d.jitter.v[i] = 2 * Fbm(x * 0.012f, y * 0.012f, 44, 4) - 1;
      // The peaks keep a narrow edge so they stand solid; lower down the edge washes wider.
      d.depth.v[i] = Lerp(0.3f, 1.25f, Smoothstep(150, 330, y));
      // Paper grain shows only where the ink is thin.
      const float grain = Fbm(x * 0.35f, y * 0.35f, 45, 2);
      const float s = SceneDensity(p.x, p.y);
      d.scene.v[i] = s < 0.999f ? s * (0.86f + 0.24f * grain) : 1.0f;

      const float bx = std::max({kSolidX0 - p.x, p.x - kSolidX1, 0.0f});
      const float by = std::max({kSolidY0 - p.y, p.y - kSolidY1, 0.0f});
      const float out = std::hypot(bx, by);
      d.cap.v[i] = out > 0 ? 0.99f - out / 140 : 1.0f;
      d.floor.v[i] = std::max(2.0f * solid.v[i], 0.45f * wisps.v[i]);
      d.edge.v[i] = EdgeFadeAt(p.x, p.y);
    }
  return d;
}

// Three washes laid one inside another, each torn a little differently: the edge steps down
// in graded layers the way ink does when a wet brush is dragged over dry paper.
float Wash(const Density& d, std::size_t i, float offset, float inner) {
  const float e = d.torn.v[i] + offset, j = d.jitter.v[i];
  auto layer = [](float dist) { return Smoothstep(-2.5f, 2.5f, dist); };
  return 0.26f * layer(e + 34 + 16 * j) + 0.3f * layer(e - 10 * j) +
         0.44f * layer(e - inner * d.depth.v[i] + 14 * j);
}

// Alpha 0 at no ink, 255 at full density; between, the faint end is widened. `faded`: with the
// fade towards the borders.
std::uint8_t AlphaOf(const Density& d, std::size_t i, float offset, float inner, bool faded) {
  float f = std::min(Wash(d, i, offset, inner) * d.scene.v[i], d.cap.v[i]);
  f = std::max(f, d.floor.v[i]);
  if (faded) f *= d.edge.v[i];
  if (f <= 0.002f) return 0;
  if (f >= 0.999f) return 255;
  return std::uint8_t(std::clamp(std::lround(254 * std::pow(f, 1.15f)), 1L, 254L));
}

// Rules the window code depends on, applied last; the silhouette is drawn so that they change
// only stray pixels.
std::uint8_t Constrain(int x, int y, std::uint8_t a) {
  if (y < 22) return 0;
  if (y < 50 && (x < 595 || x > 1182)) return 0;
  if (a == 255 && (x < kSolidX0 || x > kSolidX1 || y < kSolidY0 || y > kSolidY1)) return 254;
  return a;
}

// At scale 2 each rule holds for all four device pixels of a logical pixel.
std::vector<std::uint8_t> CutAlpha(const Density& d) {
  const int w = d.torn.width, h = d.torn.height, scale = d.torn.scale;
  const std::size_t n = std::size_t(w) * h;
  std::vector<std::uint8_t> alpha(n);
  auto fill = [&](float offset, float inner, bool faded = false) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = std::size_t(y) * w + x;
        alpha[i] = Constrain(x / scale, y / scale, AlphaOf(d, i, offset, inner, faded));
      }
  };
  auto share = [&](std::uint8_t value) {
    return double(std::count(alpha.begin(), alpha.end(), value)) / double(n);
  };
  // Clear pixels depend on the outline's offset; opaque ones mostly on how far inside it the
  // innermost wash begins. Bisect each in turn, before the fade towards the borders, which then
  // takes away only partial pixels near them.
  float offset = 0, inner = 40;
  for (int round = 0; round < 2; ++round) {
    float lo = -150, hi = 150;
    for (int k = 0; k < 22; ++k) {
      offset = (lo + hi) / 2;
      fill(offset, inner);
      (share(0) > kClearShare ? lo : hi) = offset;
    }
    lo = -40, hi = 400;
    for (int k = 0; k < 22; ++k) {
      inner = (lo + hi) / 2;
      fill(offset, inner);
      (share(255) > kOpaqueShare ? lo : hi) = inner;
    }
  }
  fill(offset, inner, true);
  std::fprintf(stderr, "skin silhouette: offset %.2f, inner wash %.2f\n", offset, inner);
  return alpha;
}

// --- Colour layer -------------------------------------------------------------------------------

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
    const float d = Distance({x + 0.0f, y + 0.0f}, centre) - 46;
    a = c.Cover(d);
    if (a <= 0) return;
    // Pale disc with soft grey maria.
    const float m = Fbm(x * 0.045f, y * 0.045f, 61, 4);
    col = Mix(Rgb8(238, 240, 246), Rgb8(196, 204, 222), Smoothstep(0.45f, 0.75f, m));
    col = Mix(col, Rgb8(170, 182, 210), 0.3f * Smoothstep(-14, 0, d));
    solid.at(x, y) = std::max(solid.at(x, y), a);
  });
}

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

// A wanderer in a wide bamboo hat and cloak, seen from behind, a sword at his side and a red
// scarf streaming in the wind. Also written into `solid` so the figure stays opaque.
void PaintFigure(Canvas& c, Field& solid) {
  constexpr std::array<Vec2, 15> kCloak{{{202, 494},
                                         {252, 494},
                                         {268, 530},
                                         {280, 600},
                                         {294, 690},
                                         {312, 772},
                                         {304, 794},
                                         {262, 802},
                                         {212, 806},
                                         {164, 806},
                                         {134, 798},
                                         {150, 756},
                                         {164, 690},
                                         {174, 600},
                                         {186, 530}}};
  constexpr std::array<Vec2, 3> kHat{{{226, 446}, {156, 493}, {298, 490}}};
  constexpr Vec2 kBrim{227, 491};
  // The cloak's trailing edge, lifted by the wind to the left.
  Field body = c.NewField();
  for (int i = 0; i < 3; ++i) {
    const float y0 = 590 + 70 * i;
    const std::array<Vec2, 4> pts{Vec2{178, y0}, Vec2{150, y0 + 30}, Vec2{122 + 6.0f * i, y0 + 44},
                                  Vec2{96 + 14.0f * i, y0 + 40}};
    Stroke(body, pts,
           Brush{.width = 46 - 8.0f * i, .start = 1, .end = 0.05f, .dry = 0.1f, .seed = 92u + i});
  }
  for (int dy = 430 * c.scale(); dy < 830 * c.scale(); ++dy)
    for (int dx = 120 * c.scale(); dx < 340 * c.scale(); ++dx) {
      const float x = ToLogical(dx, c.scale()), y = ToLogical(dy, c.scale());
      const Vec2 p{x, y};
      float d = SdPolygon(p, kCloak) + 4 * (Fbm(x * 0.05f, y * 0.05f, 91, 3) - 0.5f);
      d = std::min({d, SdPolygon(p, kHat), SdEllipse(p, kBrim, {72, 7})});
      body.at(x, y) = std::max(body.at(x, y), c.Cover(d));
    }
  c.Paint(80, 430, 340, 830, [&](float x, float y, Rgb& col, float& a) {
    a = body.at(x, y);
    if (a <= 0) return;
    // Folds run down the cloak; cold light from the lanterns catches its right side.
    const float fold = RidgedFbm(x * 0.05f, y * 0.006f, 93, 3);
    col = Mix(Rgb8(10, 12, 24), Rgb8(34, 40, 66), Smoothstep(0.62f, 0.92f, fold));
    const float rim = Smoothstep(262.0f, 300.0f, x + 0.2f * (y - 500));
    col = Mix(col, Rgb8(84, 112, 170), 0.3f * rim);
    if (y < 496) {
      // Hat: woven strips radiating from the crown, lighter towards the brim.
      const float ang = std::atan2(y - 446.0f, x - 226.0f);
      const float weave = 0.5f + 0.5f * std::sin(ang * 60);
      col = Mix(Rgb8(30, 32, 46), Rgb8(70, 72, 88), 0.35f * weave * Smoothstep(450, 490, y));
    }
    solid.at(x, y) = std::max(solid.at(x, y), a);
  });
  // A staff in the right hand, its brass head above the grip, its foot on the rock.
  Field head = c.NewField(), shaft = c.NewField();
  const std::array<Vec2, 2> top{Vec2{266, 536}, Vec2{272, 566}};
  const std::array<Vec2, 2> pole{Vec2{272, 566}, Vec2{318, 800}};
  Stroke(head, top, Brush{.width = 5, .start = 1, .end = 1, .dry = 0, .seed = 94});
  Stroke(shaft, pole, Brush{.width = 6, .start = 1, .end = 0.8f, .dry = 0, .seed = 98});
  c.Paint(250, 520, 350, 810, [&](float x, float y, Rgb& col, float& a) {
    a = shaft.at(x, y);
    col = Mix(Rgb8(96, 52, 40), Rgb8(40, 20, 18), Clamp01((y - 560) / 240.0f));
    solid.at(x, y) = std::max(solid.at(x, y), a);
  });
  c.Paint(250, 520, 350, 810, [&](float x, float y, Rgb& col, float& a) {
    a = head.at(x, y);
    col = Rgb8(214, 178, 104);
    solid.at(x, y) = std::max(solid.at(x, y), a);
  });
  // Scarf: two red ribbons rippling to the left from the neck.
  Field scarf = c.NewField();
  const std::array<Vec2, 6> r1{Vec2{216, 500}, Vec2{188, 506}, Vec2{164, 496},
                               Vec2{138, 504}, Vec2{114, 494}, Vec2{92, 500}};
  const std::array<Vec2, 5> r2{Vec2{214, 504}, Vec2{186, 520}, Vec2{160, 516}, Vec2{136, 530},
                               Vec2{112, 526}};
  Stroke(scarf, r1, Brush{.width = 9, .start = 1, .end = 0.15f, .dry = 0.2f, .seed = 95});
  Stroke(scarf, r2, Brush{.width = 7, .start = 1, .end = 0.1f, .dry = 0.25f, .seed = 96});
  c.Paint(80, 480, 240, 560, [&](float x, float y, Rgb& col, float& a) {
    a = scarf.at(x, y);
    if (a <= 0) return;
    col = Mix(Rgb8(214, 52, 64), Rgb8(124, 20, 38), Fbm(x * 0.08f, y * 0.2f, 97, 2));
    solid.at(x, y) = std::max(solid.at(x, y), a);
  });
}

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

// Brush letters for the title, each a few strokes in a unit box (x right, y down).
struct Letter {
  char ch;
  std::vector<std::vector<Vec2>> strokes;
};

const std::vector<Letter>& TitleLetters() {
  static const std::vector<Letter> kLetters{
      {'K',
       {{{0.2f, 0}, {0.18f, 0.5f}, {0.2f, 1}},
        {{0.9f, 0.02f}, {0.55f, 0.3f}, {0.22f, 0.55f}},
        {{0.38f, 0.45f}, {0.65f, 0.72f}, {0.95f, 1}}}},
      {'E',
       {{{0.2f, 0}, {0.2f, 1}},
        {{0.2f, 0.02f}, {0.85f, 0}},
        {{0.2f, 0.5f}, {0.72f, 0.48f}},
        {{0.2f, 0.98f}, {0.92f, 0.96f}}}},
      {'L', {{{0.25f, 0}, {0.24f, 0.6f}, {0.25f, 0.98f}}, {{0.25f, 0.98f}, {0.92f, 0.95f}}}},
      {'V', {{{0.02f, 0}, {0.3f, 0.55f}, {0.5f, 1}}, {{0.5f, 1}, {0.75f, 0.5f}, {0.98f, 0}}}},
      {'A',
       {{{0.52f, 0}, {0.3f, 0.5f}, {0.05f, 1}},
        {{0.52f, 0}, {0.72f, 0.5f}, {0.97f, 1}},
        {{0.25f, 0.64f}, {0.78f, 0.6f}}}},
      {'R',
       {{{0.2f, 0}, {0.2f, 1}},
        {{0.2f, 0.02f}, {0.62f, 0}, {0.86f, 0.22f}, {0.62f, 0.47f}, {0.22f, 0.5f}},
        {{0.45f, 0.5f}, {0.68f, 0.75f}, {0.95f, 1}}}},
      {'I', {{{0.5f, 0}, {0.5f, 1}}}},
      {'N',
       {{{0.14f, 1}, {0.14f, 0}},
        {{0.14f, 0}, {0.5f, 0.5f}, {0.86f, 1}},
        {{0.86f, 1}, {0.86f, 0}}}},
  };
  return kLetters;
}

// The title over the panel, gold on a dark halo, with a red seal after it. Also marked solid.
void PaintTitle(Canvas& c, Field& solid) {
  constexpr std::string_view kTitle = "KELVARIN";
  constexpr float kLeft = 468, kTop = 214, kHeight = 76, kWidth = 46, kGap = 12, kSlant = 0.18f;
  Field gold = c.NewField(), halo = c.NewField();
  float x = kLeft;
  std::uint32_t seed = 300;
  for (const char ch : kTitle) {
    const Letter& letter = *std::find_if(TitleLetters().begin(), TitleLetters().end(),
                                         [&](const Letter& l) { return l.ch == ch; });
    const float w = ch == 'I' ? kWidth * 0.45f : kWidth;
    for (const auto& s : letter.strokes) {
      std::vector<Vec2> pts;
      for (const Vec2 u : s) {
        // Hand-written: a slant and a little unsteadiness in every point.
        const float jx = 3 * (Hash01(int(pts.size()), int(seed), 301) - 0.5f);
        const float jy = 3 * (Hash01(int(pts.size()), int(seed), 302) - 0.5f);
        pts.push_back({x + u.x * w + (1 - u.y) * kSlant * kHeight + jx, kTop + u.y * kHeight + jy});
      }
      ++seed;
      Stroke(gold, pts,
             Brush{.width = 11,
                   .start = 0.55f,
                   .end = 0.45f,
                   .dry = 0.35f,
                   .bristles = 9,
                   .seed = seed});
      Stroke(halo, pts, Brush{.width = 21, .start = 0.8f, .end = 0.8f, .dry = 0, .seed = seed});
    }
    x += w + kGap;
  }
  c.Paint(440, 190, 990, 310, [&](float px, float py, Rgb& col, float& a) {
    a = 0.85f * halo.at(px, py);
    col = Rgb8(8, 10, 22);
    solid.at(px, py) = std::max(solid.at(px, py), 0.55f * halo.at(px, py));
  });
  c.Paint(440, 190, 990, 310, [&](float px, float py, Rgb& col, float& a) {
    a = gold.at(px, py);
    if (a <= 0) return;
    const float t = Clamp01((py - kTop) / kHeight);
    col = Mix(Rgb8(255, 236, 170), Rgb8(206, 138, 44), t);
    col = Scale(col, 0.9f + 0.18f * Fbm(px * 0.15f, py * 0.05f, 303, 2));
    solid.at(px, py) = std::max(solid.at(px, py), a);
  });
  // Seal: a red square with a pale carved mark.
  const Vec2 seal{x + 14, 268};
  c.Paint(
      int(seal.x) - 20, 246, int(seal.x) + 20, 292, [&](float px, float py, Rgb& col, float& a) {
        const Vec2 p{px + 0.0f, py + 0.0f};
        const float d =
            SdRoundBox(p, seal, {14, 14}, 2) + 1.5f * (Fbm(px * 0.3f, py * 0.3f, 304, 2) - 0.5f);
        a = c.Cover(d);
        if (a <= 0) return;
        col = Rgb8(178, 34, 40);
        const float carve = std::min({SdSegment(p, seal + Vec2{-7, -7}, seal + Vec2{7, -7}),
                                      SdSegment(p, seal + Vec2{0, -7}, seal + Vec2{0, 8}),
                                      SdSegment(p, seal + Vec2{-7, 2}, seal + Vec2{7, 2})});
        col = Mix(col, Rgb8(240, 196, 180), c.Cover(carve - 1.2f));
        solid.at(px, py) = std::max(solid.at(px, py), a);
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

// Two lines of small writing below the panel: strokes grouped into glyph cells.
void PaintNotes(Canvas& c, Field& solid) {
  Field ink = c.NewField();
  struct Line {
    float x0, x1, top;
  };
  constexpr Line kLines[] = {{497, 855, 786}, {519, 833, 810}};
  int cell = 0;
  for (const Line& line : kLines)
    for (float x = line.x0; x + 11 <= line.x1; x += 14, ++cell) {
      if (Hash01(cell, 0, 321) < 0.1f) continue;  // a space between words
      const int strokes = 2 + int(Hash01(cell, 1, 321) * 3);
      for (int s = 0; s < strokes; ++s) {
        const float u = Hash01(cell, s + 2, 322), v = Hash01(cell, s + 2, 323);
        const int kind = int(Hash01(cell, s + 2, 324) * 4);
        const Vec2 a{x + 1 + 5 * u, line.top + 1 + 6 * v};
        const Vec2 b = kind == 0   ? Vec2{x + 10, a.y}
                       : kind == 1 ? Vec2{a.x, line.top + 13}
                       : kind == 2 ? a + Vec2{5, 6}
                                   : a + Vec2{-3, 6};
        const std::array<Vec2, 2> pts{a, b};
        Stroke(
            ink, pts,
            Brush{
                .width = 1.8f, .start = 0.9f, .end = 0.6f, .dry = 0, .seed = 325u + cell * 5 + s});
      }
    }
  c.Paint(490, 780, 862, 830, [&](float x, float y, Rgb& col, float& a) {
    a = 0.9f * ink.at(x, y);
    col = Rgb8(170, 184, 214);
    solid.at(x, y) = std::max(solid.at(x, y), ink.at(x, y));
  });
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

// The lanterns' bodies stay opaque; their glow keeps whatever the scene gives it.
void MarkLanternSolid(const LanternPose& pose, Field& solid) {
  const int r = int(pose.length / 2 + pose.cord) + 2, s = solid.scale;
  for (int dy = (int(pose.centre.y) - r) * s; dy < (int(pose.centre.y) + r + 1) * s; ++dy)
    for (int dx = (int(pose.centre.x) - r) * s; dx < (int(pose.centre.x) + r + 1) * s; ++dx) {
      const float x = ToLogical(dx, s), y = ToLogical(dy, s);
      const Vec2 q = Rotate(Vec2{x, y} - pose.centre, -pose.angle);
      const float u = q.x / (pose.top_half + 1), v = q.y / (pose.length / 2 + 1);
      if (u * u + v * v < 1) solid.at(x, y) = 1;
    }
}

}  // namespace

Picture PaintSkin(int scale) {
  Canvas c(kW, kH, scale);
  Field solid = c.NewField(), wisps = c.NewField();

  PaintSky(c);
  PaintMoon(c, solid);
  PaintRange(
      c, [](float x) { return FarRidge(x); }, Rgb8(70, 84, 122), Rgb8(120, 134, 170), 120, 121);
  PaintRange(
      c, [](float x) { return Ridge(x); }, Rgb8(24, 30, 56), Rgb8(92, 108, 146), 170, 101);
  PaintMistBanks(c);
  PaintRange(
      c, [](float x) { return HillRidge(x); }, Rgb8(22, 26, 46), Rgb8(56, 66, 98), 120, 111);
  PaintGround(c);
  PaintWisps(c, wisps);
  PaintFigure(c, solid);
  PaintPanelShadow(c);
  PaintTitle(c, solid);
  // Cold light pooled around the two lanterns, under their own glow.
  for (const LanternPose* pose : {&kPlainLantern, &kCrossLantern})
    c.Paint(int(pose->centre.x) - 90, int(pose->centre.y) - 90, int(pose->centre.x) + 90,
            int(pose->centre.y) + 90, [&](float x, float y, Rgb& col, float& a) {
              const float r = Distance({x + 0.0f, y + 0.0f}, pose->centre) / 55;
              a = 0.4f * std::exp(-r * r);
              col = Rgb8(120, 176, 246);
            });
  PaintLantern(c, kPlainLantern, kColdLantern, LanternMark::kNone);
  PaintLantern(c, kCrossLantern, kColdLantern, LanternMark::kCross);
  for (const LanternPose* pose : {&kPlainLantern, &kCrossLantern}) MarkLanternSolid(*pose, solid);
  PaintPanel(c, solid);
  PaintTab(c, solid);
  PaintNotes(c, solid);

  const Density density = BuildDensity(solid, wisps);
  const std::vector<std::uint8_t> alpha = CutAlpha(density);

  Picture out{c.width(), c.height(), c.ToRgba8()};
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    out.rgba[i * 4 + 3] = alpha[i];
    if (alpha[i] == 0) out.rgba[i * 4 + 0] = out.rgba[i * 4 + 1] = out.rgba[i * 4 + 2] = 0;
  }
  return out;
}

}  // namespace artwork
