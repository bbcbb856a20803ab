// Sky lanterns: the two image buttons (normal and hot) and the painted backdrops on the skin.
#include <array>

#include "artwork.h"

namespace artwork {
namespace {

// Exact distance to an isosceles trapezoid centred on the origin: half width `r1` at y = -he,
// `r2` at y = +he.
float SdTrapezoid(Vec2 p, float r1, float r2, float he) {
  const Vec2 k1{r2, he}, k2{r2 - r1, 2 * he};
  p.x = std::fabs(p.x);
  const Vec2 ca{p.x - std::min(p.x, p.y < 0 ? r1 : r2), std::fabs(p.y) - he};
  const Vec2 cb = p - k1 + k2 * Clamp01(Dot(k1 - p, k2) / Dot(k2, k2));
  const float s = (cb.x < 0 && ca.y < 0) ? -1.0f : 1.0f;
  return s * std::sqrt(std::min(Dot(ca, ca), Dot(cb, cb)));
}

struct LanternFrame {
  const LanternPose& pose;
  Vec2 ToLocal(Vec2 p) const { return Rotate(p - pose.centre, -pose.angle); }
  Vec2 ToImage(Vec2 local) const { return pose.centre + Rotate(local, pose.angle); }
  // Signed distance to the paper body, rounded at the dome, in local coordinates.
  float Body(Vec2 q) const {
    const float rc = pose.top_half * 0.55f;
    const float half = pose.length / 2;
    // A gentle outward swell of the paper between the rims.
    const float s = Clamp01((q.y + half) / pose.length);
    const float swell = 0.06f * pose.top_half * std::sin(kPi * s);
    const float paper =
        SdTrapezoid(q, pose.top_half - rc, pose.base_half - rc * 0.4f, half - rc * 0.7f) -
        rc * Lerp(1.0f, 0.4f, s) - swell;
    // The bamboo hoop of the opening, seen a little from below.
    const float hoop = SdEllipse(q, {0, half - 1}, {pose.base_half + 0.8f, pose.base_half * 0.34f});
    return std::min(paper, hoop);
  }
};

Rgb PaperColour(const LanternFrame& f, Vec2 q, float d, const LanternPalette& pal) {
  const LanternPose& pose = f.pose;
  const float half = pose.length / 2;
  const float s = Clamp01((q.y + half) / pose.length);
  const float hw = Lerp(pose.top_half, pose.base_half, s);
  const float nu = std::clamp(q.x / hw, -1.0f, 1.0f);
  const float round = std::sqrt(1 - nu * nu);
  // The flame sits just above the open base; its light fades towards the dome and the sides.
  const Vec2 flame{0, half - 0.16f * pose.length};
  const Vec2 df = q - flame;
  const float light = std::exp(
      -(df.x * df.x / (hw * hw * 0.9f) + df.y * df.y / (pose.length * pose.length * 0.28f)));
  float b = Clamp01(0.18f + 0.5f * round + 0.45f * light * std::sqrt(round));
  Rgb c = Mix(pal.paper_dark, pal.paper_light, b);
  c = Screen(c, pal.flame, 0.85f * light * light * round);
  // The dome is shaded: less light reaches it.
  c = Mix(c, pal.paper_dark, 0.45f * (1 - Smoothstep(0.0f, 0.3f, s)));
  // Paper fibres: fine streaks along the lantern's axis.
  const float fibre = Fbm(q.x * 0.9f, q.y * 0.18f, 77, 3);
  c = Scale(c, 0.93f + 0.12f * fibre);
  // Bamboo ribs where paper panels meet.
  for (const float seam : {-0.55f, 0.55f}) {
    const float w = 1 - Smoothstep(0.0f, 0.09f, std::fabs(nu - seam));
    c = Mix(c, pal.rim, 0.28f * w * (0.4f + 0.6f * round));
  }
  // A thin band of darker paper under the dome, curved as seen from slightly below.
  const float band = s - 0.24f - 0.04f * round;
  c = Mix(c, pal.rim, 0.35f * (1 - Smoothstep(0.0f, 0.025f, std::fabs(band))));
  // The flame itself, a small bright tongue just above the opening.
  const Vec2 tongue{0, half - 0.2f * pose.length};
  const float fx = q.x / (0.22f * hw), fy = (q.y - tongue.y) / (0.12f * pose.length);
  c = Screen(c, pal.flame, std::exp(-(fx * fx + fy * fy) * 1.5f));
  // Bamboo ring at the opening, curved like the band, with a highlight along its upper side.
  const float ring = Smoothstep(0.88f, 0.92f, s - 0.03f * round);
  c = Mix(c, Mix(pal.rim, pal.paper_light, 0.2f * round), 0.85f * ring);
  c = Mix(c, pal.flame, 0.4f * ring * (1 - Smoothstep(0.92f, 0.95f, s)) * round);
  // A darker ink line along the outline gives the paper its edge.
  c = Mix(c, pal.rim, 0.55f * Smoothstep(-2.2f, -0.4f, d));
  return c;
}

}  // namespace

void PaintLantern(Canvas& canvas, const LanternPose& pose, const LanternPalette& pal,
                  LanternMark mark, float glow_clear_row) {
  const LanternFrame f{pose};
  const float reach = pose.length / 2 + pose.cord + pose.glow_radius + 4;
  const int x0 = int(pose.centre.x - reach), x1 = int(pose.centre.x + reach) + 1;
  const int y0 = int(pose.centre.y - reach), y1 = int(pose.centre.y + reach) + 1;

  // Glow: light scattered around the paper, strongest near the flame end.
  canvas.Paint(x0, y0, x1, y1, [&](float x, float y, Rgb& c, float& a) {
    const Vec2 q = f.ToLocal({x + 0.0f, y + 0.0f});
    const float d = f.Body(q);
    if (d <= 0 || d >= pose.glow_radius) return;
    const float s = Clamp01((q.y + pose.length / 2) / pose.length);
    const float fall = 1 - d / pose.glow_radius;
    a = pose.glow_strength * fall * fall * Lerp(0.7f, 1.1f, s);
    a *= 1 - Smoothstep(glow_clear_row - 6, glow_clear_row, y + 0.0f);
    c = Mix(pal.glow, pal.paper_light, 0.25f * fall);
  });

  // Cord and tassel hanging from the opening's rim.
  Field cord = canvas.NewField();
  const float half = pose.length / 2;
  const std::array<Vec2, 3> line{f.ToImage({0, half - 1}),
                                 f.ToImage({0.4f, half + pose.cord * 0.35f}),
                                 f.ToImage({0, half + pose.cord * 0.55f})};
  Stroke(cord, line, Brush{.width = 1.6f, .start = 1, .end = 1, .dry = 0, .seed = 5});
  for (int k = -1; k <= 1; ++k) {
    const std::array<Vec2, 3> fringe{f.ToImage({0, half + pose.cord * 0.5f}),
                                     f.ToImage({k * 0.8f, half + pose.cord * 0.75f}),
                                     f.ToImage({k * 1.3f, half + pose.cord})};
    Stroke(cord, fringe, Brush{.width = 1.5f, .start = 1, .end = 0.5f, .dry = 0, .seed = 9u + k});
  }
  canvas.Paint(x0, y0, x1, y1, [&](float x, float y, Rgb& c, float& a) {
    a = cord.at(x, y);
    const Vec2 q = f.ToLocal({x + 0.0f, y + 0.0f});
    c = Mix(pal.rim, pal.flame, 0.25f * Clamp01(1 - (q.y - half) / pose.cord));
  });

  // The paper body.
  canvas.Paint(x0, y0, x1, y1, [&](float x, float y, Rgb& c, float& a) {
    const Vec2 q = f.ToLocal({x + 0.0f, y + 0.0f});
    const float d = f.Body(q);
    a = canvas.Cover(d);
    if (a > 0) c = PaperColour(f, q, d, pal);
  });

  // The sign on the body, upright whatever the tilt so that it reads as the button's symbol.
  if (mark == LanternMark::kNone) return;
  const Vec2 m = f.ToImage({0, -0.05f * pose.length});
  const float r = pose.base_half * 0.62f;
  Field ink = canvas.NewField();
  if (mark == LanternMark::kCross) {
    const std::array<Vec2, 3> a{m + Vec2{-r, -r * 1.1f}, m + Vec2{0.1f, 0}, m + Vec2{r, r * 1.1f}};
    const std::array<Vec2, 3> b{m + Vec2{r * 0.95f, -r * 1.1f}, m + Vec2{0, 0.2f},
                                m + Vec2{-r, r * 1.1f}};
    Stroke(ink, a, Brush{.width = 3.6f, .start = 0.7f, .end = 0.55f, .dry = 0, .seed = 21});
    Stroke(ink, b, Brush{.width = 3.4f, .start = 0.75f, .end = 0.5f, .dry = 0, .seed = 22});
  } else {
    const std::array<Vec2, 3> a{m + Vec2{-r * 1.45f, 0.3f}, m + Vec2{0, -0.2f},
                                m + Vec2{r * 1.45f, 0.2f}};
    Stroke(ink, a, Brush{.width = 4.4f, .start = 0.75f, .end = 0.6f, .dry = 0, .seed = 23});
  }
  // A soft shadow under the sign, then the sign itself.
  canvas.Paint(x0, y0, x1, y1, [&](float x, float y, Rgb& c, float& a) {
    if (x < 1 || y < 1) return;
    a = 0.45f * ink.at(x - 1, y - 1);
    c = pal.rim;
  });
  canvas.Paint(x0, y0, x1, y1, [&](float x, float y, Rgb& c, float& a) {
    a = ink.at(x, y);
    c = pal.mark;
  });
}

namespace {

const LanternPalette kPinkNormal{Rgb8(255, 196, 214), Rgb8(196, 72, 118),  Rgb8(255, 236, 190),
                                 Rgb8(112, 30, 62),   Rgb8(255, 112, 160), Rgb8(255, 250, 252)};
const LanternPalette kPinkHot{Rgb8(255, 226, 236), Rgb8(236, 128, 168), Rgb8(255, 250, 226),
                              Rgb8(156, 58, 96),   Rgb8(255, 168, 200), Rgb8(255, 255, 255)};

Picture Finish(const Canvas& c) {
  return {c.width(), c.height(), c.ToRgba8()};
}

}  // namespace

Picture PaintCloseButton(bool hot, int scale) {
  Canvas canvas(52, 80, scale);
  const LanternPose pose{.centre = {24, 35},
                         .angle = 0.2f,
                         .length = 52,
                         .top_half = 18,
                         .base_half = 10,
                         .cord = 14,
                         .glow_radius = 6,
                         .glow_strength = 0.6f};
  PaintLantern(canvas, pose, hot ? kPinkHot : kPinkNormal, LanternMark::kCross);
  return Finish(canvas);
}

Picture PaintMinimizeButton(bool hot, int scale) {
  Canvas canvas(57, 61, scale);
  const LanternPose pose{.centre = {28.5f, 27},
                         .angle = 0.95f,
                         .length = 40,
                         .top_half = 15.5f,
                         .base_half = 8.5f,
                         .cord = 9,
                         .glow_radius = 5.5f,
                         .glow_strength = 0.6f};
  PaintLantern(canvas, pose, hot ? kPinkHot : kPinkNormal, LanternMark::kBar, 54);
  return Finish(canvas);
}

}  // namespace artwork
