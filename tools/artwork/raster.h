// Small software raster for the artwork generator: float canvases, seeded noise, signed
// distances and brush strokes. Everything is deterministic: the same calls give the same pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace artwork {

inline constexpr float kPi = 3.14159265358979f;

struct Vec2 {
  float x = 0;
  float y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
  return {a.x * s, a.y * s};
}
inline float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 a) {
  return std::sqrt(Dot(a, a));
}
// `p` turned by `radians` about the origin (counter-clockwise on screen for negative angles,
// since y grows downwards).
inline Vec2 Rotate(Vec2 p, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

struct Rgb {
  float r = 0;
  float g = 0;
  float b = 0;
};
inline constexpr Rgb Rgb8(int r, int g, int b) {
  return {r / 255.0f, g / 255.0f, b / 255.0f};
}
inline Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Scale(Rgb a, float s) {
  return {a.r * s, a.g * s, a.b * s};
}
inline Rgb Add(Rgb a, Rgb b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
// Screen blend: brightens like light added to paper, never past white.
inline Rgb Screen(Rgb a, Rgb b, float t) {
  const Rgb s{1 - (1 - a.r) * (1 - b.r), 1 - (1 - a.g) * (1 - b.g), 1 - (1 - a.b) * (1 - b.b)};
  return Mix(a, s, t);
}

inline float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float Smoothstep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// Coverage of a pixel by a shape whose signed distance (negative inside) is `d`.
inline float Coverage(float d) {
  return Clamp01(0.5f - d);
}

// Seeded lattice noise. Values lie in [0, 1].
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
float Hash01(std::int32_t x, std::int32_t y, std::uint32_t seed);
float ValueNoise(float x, float y, std::uint32_t seed);
float Fbm(float x, float y, std::uint32_t seed, int octaves, float gain = 0.5f);
// Ridged variant: sharp creases, used for rock and paper fibres.
float RidgedFbm(float x, float y, std::uint32_t seed, int octaves);

// Signed distances (negative inside).
float SdSegment(Vec2 p, Vec2 a, Vec2 b);
float SdPolygon(Vec2 p, std::span<const Vec2> poly);
float SdRoundBox(Vec2 p, Vec2 centre, Vec2 half, float radius);
float SdEllipse(Vec2 p, Vec2 centre, Vec2 radii);
inline float SmoothMin(float a, float b, float k) {
  const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
  return Lerp(b, a, h) - k * h * (1 - h);
}

// Pictures are painted in logical pixels and rasterised at `scale` device pixels per logical
// pixel, so one painting gives the 1x and the 2x artwork. Device pixel `d` has its centre at
// logical coordinate (d + 0.5) / scale - 0.5: at scale 1 that is `d` itself.
inline float ToLogical(int device, int scale) {
  return (device + 0.5f) / float(scale) - 0.5f;
}
inline int ToDevice(float logical, int scale) {
  return int(std::lround((logical + 0.5f) * float(scale) - 0.5f));
}

// A single channel of floats, one per device pixel: coverage masks and density fields. Sizes
// are given in logical pixels.
struct Field {
  Field(int w, int h, int pixel_scale = 1)
      : width(w * pixel_scale),
        height(h * pixel_scale),
        scale(pixel_scale),
        v(std::size_t(width) * height, 0.0f) {}
  // The device pixel whose centre is nearest to the logical point (x, y).
  float& at(float x, float y) { return v[Index(x, y)]; }
  float at(float x, float y) const { return v[Index(x, y)]; }
  std::size_t Index(float x, float y) const {
    return std::size_t(ToDevice(y, scale)) * width + std::size_t(ToDevice(x, scale));
  }
  int width;   // device pixels
  int height;  // device pixels
  int scale;
  std::vector<float> v;
};

// Premultiplied float RGBA at `scale` device pixels per logical pixel.
class Canvas {
 public:
  Canvas(int w, int h, int scale = 1)
      : width_(w * scale),
        height_(h * scale),
        scale_(scale),
        px_(std::size_t(width_) * height_ * 4, 0.0f) {}
  int width() const { return width_; }    // device pixels
  int height() const { return height_; }  // device pixels
  int scale() const { return scale_; }
  // A field of the canvas's size and scale.
  Field NewField() const { return Field(width_ / scale_, height_ / scale_, scale_); }
  // Coverage of a device pixel by a shape whose signed distance in logical pixels is `d`:
  // edges stay one device pixel soft at every scale.
  float Cover(float d) const { return Coverage(d * float(scale_)); }

  // Source-over of straight colour `c` at opacity `a` onto device pixel (x, y).
  void Over(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0) return;
    float* p = &px_[(std::size_t(y) * width_ + x) * 4];
    a = std::min(a, 1.0f);
    const float k = 1 - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
  }

  // Calls `fn(x, y, colour&, alpha&)` for every device pixel of the logical box (both ends
  // included), clipped to the canvas, with (x, y) the pixel's centre in logical coordinates,
  // and composites what it returns. `fn` leaves alpha 0 to skip a pixel.
  template <class Fn>
  void Paint(int x0, int y0, int x1, int y1, Fn&& fn) {
    const int dx0 = std::max(x0 * scale_, 0), dy0 = std::max(y0 * scale_, 0);
    const int dx1 = std::min((x1 + 1) * scale_ - 1, width_ - 1);
    const int dy1 = std::min((y1 + 1) * scale_ - 1, height_ - 1);
    for (int y = dy0; y <= dy1; ++y)
      for (int x = dx0; x <= dx1; ++x) {
        Rgb c;
        float a = 0;
        fn(ToLogical(x, scale_), ToLogical(y, scale_), c, a);
        Over(x, y, c, a);
      }
  }

  // 8-bit straight RGBA, row after row, at device resolution.
  std::vector<std::uint8_t> ToRgba8() const;

 private:
  int width_;
  int height_;
  int scale_;
  std::vector<float> px_;
};

// A brush for ink strokes: width along the stroke swells from `start` to full and tapers to
// `end` (fractions of `width`); `dry` in [0, 1] breaks the ink into bristle streaks towards the
// stroke's end, as a brush running out of ink does.
struct Brush {
  float width = 4;
  float start = 0.3f;
  float end = 0.1f;
  float dry = 0.3f;
  float bristles = 7;
  std::uint32_t seed = 1;
};

// Accumulates the coverage of a brush stroke through `points` (a smooth curve through them, in
// logical pixels) into `mask` at the mask's scale, keeping the maximum coverage where strokes
// overlap.
void Stroke(Field& mask, std::span<const Vec2> points, const Brush& brush);

// Writes an 8-bit RGBA PNG (colour type 6, not interlaced). Returns false on failure.
bool WritePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace artwork
