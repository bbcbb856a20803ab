/*
 * Implements the raster's out-of-line parts: seeded noise, signed distances, Canvas output, brush
 * strokes and PNG writing. Noise is built in layers: Hash mixes a lattice point and seed into 32
 * bits, Hash01 maps that to [0, 1), ValueNoise blends four lattice corners, and Fbm and RidgedFbm
 * sum octaves of it. Stroke turns control points into a dense Catmull-Rom polyline, then stamps a
 * disc at each sample into a Field, keeping the larger coverage. ToRgba8 turns the premultiplied
 * float canvas into straight 8-bit RGBA, which WritePng encodes in memory before writing the file.
 */
#include "raster.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace artwork {

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  // A few rounds of multiply-xorshift; cheap and free of visible lattice patterns.
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= std::uint32_t(x) * 0x85EBCA6Bu;
  h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
  h ^= std::uint32_t(y) * 0xC2B2AE35u;
  h = (h ^ (h >> 12)) * 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float Hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  // The top 24 bits times 2^-24 give a multiple of 1/16777216 in [0, 1); 24 bits fit a float's
  // mantissa exactly, so the result never rounds up to 1.
  return float(Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float ValueNoise(float x, float y, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const auto ix = std::int32_t(fx), iy = std::int32_t(fy);
  float tx = x - fx, ty = y - fy;
  // The 3t² - 2t³ fade has zero slope at lattice points, which hides the grid; for example, t =
  // 0.25 becomes 0.15625.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  const float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

float Fbm(float x, float y, std::uint32_t seed, int octaves, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave draws from its own seed, so the octaves are not copies of one another.
    sum += amp * ValueNoise(x, y, seed + 101u * i);
    norm += amp;
    amp *= gain;
    // Rotate each octave a little so lattice axes do not line up.
    const float nx = 1.6f * x - 1.2f * y, ny = 1.2f * x + 1.6f * y;
    x = nx + 17.3f;
    y = ny + 5.1f;
  }
  // Dividing by the sum of amplitudes keeps the result in [0, 1]; with gain 0.5 and three octaves
  // that sum is 1.75.
  return sum / norm;
}

float RidgedFbm(float x, float y, std::uint32_t seed, int octaves) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    // 1 - |2n - 1| is 1 where the noise is 0.5 and 0 at its extremes, which folds smooth hills
    // into sharp creases.
    sum += amp * (1 - std::fabs(2 * ValueNoise(x, y, seed + 131u * i) - 1));
    norm += amp;
    amp *= 0.5f;
    const float nx = 1.6f * x - 1.2f * y, ny = 1.2f * x + 1.6f * y;
    x = nx + 3.7f;
    y = ny + 11.9f;
  }
  return sum / norm;
}

float SdSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 pa = p - a, ba = b - a;
  // h is p's projection onto the segment, clamped to its ends; the floor on |ba|² keeps a
  // zero-length segment finite, and then the result is the distance to a.
  const float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f));
  return Length(pa - ba * h);
}

float SdPolygon(Vec2 p, std::span<const Vec2> v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  // j trails i by one and starts at the last vertex, so the closing edge is included.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
    d = std::min(d, Dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // The sign flips at each edge that straddles p's row on the matching side, so it ends negative
    // inside the polygon.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdRoundBox(Vec2 p, Vec2 centre, Vec2 half, float radius) {
  // q is p's offset from the box shrunk by the radius. For a centre at 0, half 10, radius 2 and p
  // = (12, 0): qx = 4, qy = -8, which gives 4 + 0 - 2 = 2.
  const float qx = std::fabs(p.x - centre.x) - half.x + radius;
  const float qy = std::fabs(p.y - centre.y) - half.y + radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdEllipse(Vec2 p, Vec2 centre, Vec2 radii) {
  // First-order approximation: exact on the axes, close enough elsewhere for soft shapes.
  const float x = (p.x - centre.x) / radii.x, y = (p.y - centre.y) / radii.y;
  const float k0 = std::sqrt(x * x + y * y);
  const float k1 = std::sqrt(x * x / radii.x / radii.x + y * y / radii.y / radii.y);
  // Dividing by the gradient's length makes the result exact on the axes: radii (4, 2) and p six
  // units along x give 1.5 · 0.5 / 0.375 = 2. At the centre the gradient is zero, so the smaller
  // radius is returned negated instead.
  return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(radii.x, radii.y);
}

std::vector<std::uint8_t> Canvas::ToRgba8() const {
  std::vector<std::uint8_t> out(std::size_t(width_) * height_ * 4);
  auto q = [](float v) { return std::uint8_t(std::lround(Clamp01(v) * 255)); };
  for (std::size_t i = 0; i < std::size_t(width_) * height_; ++i) {
    const float* p = &px_[i * 4];
    const std::uint8_t a = q(p[3]);
    if (a == 0) continue;  // colour of invisible pixels stays zero
    // Dividing by the unrounded alpha undoes the premultiplication; the alpha-zero skip above also
    // spares this division by zero.
    out[i * 4 + 0] = q(p[0] / p[3]);
    out[i * 4 + 1] = q(p[1] / p[3]);
    out[i * 4 + 2] = q(p[2] / p[3]);
    out[i * 4 + 3] = a;
  }
  return out;
}

namespace {

Vec2 CatmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  auto f = [&](float a, float b, float c, float d) {
    return 0.5f *
           (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
  };
  // The curve passes through p1 at t = 0 and through p2 at t = 1.
  return {f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)};
}

// The curve through `points`, as a dense polyline.
std::vector<Vec2> Densify(std::span<const Vec2> pts) {
  std::vector<Vec2> out;
  // With fewer than two points there is no curve, so they are returned as given.
  if (pts.size() < 2) return {pts.begin(), pts.end()};
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    // At both ends the end point doubles as its own missing neighbour.
    const Vec2 p0 = pts[i == 0 ? 0 : i - 1], p1 = pts[i], p2 = pts[i + 1];
    const Vec2 p3 = pts[std::min(i + 2, pts.size() - 1)];
    // This gives about one sample per 0.35 logical pixels and at least two; a 7-pixel span gets 20
    // samples. t never reaches 1, so the final point is appended after the loop.
    const int n = std::max(2, int(Length(p2 - p1) / 0.35f));
    for (int k = 0; k < n; ++k) out.push_back(CatmullRom(p0, p1, p2, p3, float(k) / n));
  }
  out.push_back(pts.back());
  return out;
}

}  // namespace

void Stroke(Field& mask, std::span<const Vec2> points, const Brush& brush) {
  const std::vector<Vec2> path = Densify(points);
  std::vector<float> arc(path.size(), 0);
  for (std::size_t i = 1; i < path.size(); ++i) arc[i] = arc[i - 1] + Length(path[i] - path[i - 1]);
  // The floor keeps a single-point path from dividing by zero.
  const float total = std::max(arc.back(), 1e-3f);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const float t = arc[i] / total;
    // Pressure: a quick press at the start, a long lift at the end, a little wobble between.
    const float press =
        Lerp(brush.start, 1, Smoothstep(0, 0.18f, t)) * Lerp(1, brush.end, Smoothstep(0.55f, 1, t));
    const float wobble = 0.85f + 0.3f * ValueNoise(arc[i] * 0.05f, 3.1f, brush.seed + 7);
    // The radius never drops below 0.35 logical pixels, so tapered ends still leave a mark.
    const float r = std::max(0.35f, 0.5f * brush.width * press * wobble);
    const Vec2 c = path[i];
    // The direction is a central difference, one-sided at the ends; n is its unit normal, used to
    // measure across the stroke.
    const Vec2 dir = path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0];
    const float dl = std::max(Length(dir), 1e-6f);
    const Vec2 n{-dir.y / dl, dir.x / dl};
    const float dryness = brush.dry * Smoothstep(0.2f, 1.0f, t);
    const int s = mask.scale;
    // The box reaches one logical pixel past the disc and one device pixel more, so the soft edge
    // is never clipped.
    const int x0 = ToDevice(std::floor(c.x - r - 1), s) - s,
              x1 = ToDevice(std::ceil(c.x + r + 1), s) + s;
    const int y0 = ToDevice(std::floor(c.y - r - 1), s) - s,
              y1 = ToDevice(std::ceil(c.y + r + 1), s) + s;
    for (int y = std::max(y0, 0); y <= std::min(y1, mask.height - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, mask.width - 1); ++x) {
        const Vec2 p{ToLogical(x, s), ToLogical(y, s)};
        const float d = Length(p - c) - r;
        // Distance is measured in device pixels, so the edge stays one device pixel soft at every
        // scale.
        float cov = Coverage(d * float(s));
        if (cov <= 0) continue;
        if (dryness > 0) {
          // Bristle streaks run along the stroke: noise across it, stretched along it.
          const float across = Dot(p - c, n) / r;
          const float streak =
              ValueNoise(across * brush.bristles + 40, arc[i] * 0.015f, brush.seed);
          cov *= Smoothstep(dryness - 0.12f, dryness + 0.12f, streak);
        }
        float& m = mask.v[std::size_t(y) * mask.width + x];
        // Taking the maximum keeps the overlapping stamps along the path from adding up beyond one
        // stamp's coverage.
        m = std::max(m, cov);
      }
  }
}

bool WritePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                          &spng_ctx_free);
  if (!ctx) return false;
  // The PNG is built in memory and written to the file only after encoding succeeds.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  // Rows filtered by their left or upper neighbour only: the program undoes these at close to
  // the speed of a copy when it starts, where the averaging and Paeth filters cost it more than
  // the few per cent of file size they save.
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE,
                  SPNG_FILTER_CHOICE_NONE | SPNG_FILTER_CHOICE_SUB | SPNG_FILTER_CHOICE_UP);
  spng_ihdr ihdr{};
  ihdr.width = std::uint32_t(width);
  ihdr.height = std::uint32_t(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  ihdr.interlace_method = SPNG_INTERLACE_NONE;
  if (spng_set_ihdr(ctx.get(), &ihdr) != 0) return false;
  if (spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) !=
      0)
    return false;
  std::size_t size = 0;
  int err = 0;
  // The encoded buffer is freed with std::free on every return path.
  std::unique_ptr<void, decltype(&std::free)> buf(spng_get_png_buffer(ctx.get(), &size, &err),
                                                  &std::free);
  if (!buf || err != 0) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(buf.get(), 1, size, f) == size;
  // The result of fclose counts too, since buffered data may fail to write only when the file is
  // closed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace artwork
