// The skin's alpha layer: a density field, a silhouette whose edge is torn by seeded noise,
// thinned by mist, raised to full density under the artwork the launcher needs (panel, lanterns,
// figure, title, tab, text). The field is then cut into clear, partial and opaque pixels with an
// offset and a band width chosen so the three shares come out as the window code expects.
#include <array>
#include <cstdio>

#include "skin_parts.h"

namespace artwork::skin {
namespace {

// Shares of fully clear and fully opaque pixels the silhouette is tuned to.
constexpr double kClearShare = 0.266;
constexpr double kOpaqueShare = 0.405;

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
std::vector<std::uint8_t> CutDensity(const Density& d) {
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

}  // namespace

std::vector<std::uint8_t> CutAlpha(const Field& solid, const Field& wisps) {
  return CutDensity(BuildDensity(solid, wisps));
}

}  // namespace artwork::skin
