// The landscape's shapes: the ranges' ridge lines, the ground, the mist and the ink density they
// give the scene. The colour layer paints along them and the alpha layer thins with them, so the
// silhouette follows what is painted.
#include "skin_parts.h"

namespace artwork::skin {
namespace {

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

}  // namespace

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

}  // namespace artwork::skin
