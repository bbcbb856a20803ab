// The launcher skin: an ink-wash night scene around the dark panel that the browser covers.
//
// The picture is painted in two independent parts. The colour layer is a full scene, laid part by
// part (skin_parts.h). The alpha layer (skin_alpha.cc) is a density field cut into clear, partial
// and opaque pixels, raised to full density under the artwork the launcher needs.
#include "artwork.h"
#include "skin_parts.h"

namespace artwork {
namespace {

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
  Canvas c(skin::kW, skin::kH, scale);
  Field solid = c.NewField(), wisps = c.NewField();

  skin::PaintSky(c);
  skin::PaintMoon(c, solid);
  skin::PaintLandscape(c);
  skin::PaintWisps(c, wisps);
  skin::PaintFigure(c, solid);
  skin::PaintPanelShadow(c);
  skin::PaintTitle(c, solid);
  // Cold light pooled around the two lanterns, under their own glow.
  for (const LanternPose* pose : {&kPlainLantern, &kCrossLantern})
    c.Paint(int(pose->centre.x) - 90, int(pose->centre.y) - 90, int(pose->centre.x) + 90,
            int(pose->centre.y) + 90, [&](float x, float y, Rgb& col, float& a) {
              const float r = Length(Vec2{x + 0.0f, y + 0.0f} - pose->centre) / 55;
              a = 0.4f * std::exp(-r * r);
              col = Rgb8(120, 176, 246);
            });
  PaintLantern(c, kPlainLantern, kColdLantern, LanternMark::kNone);
  PaintLantern(c, kCrossLantern, kColdLantern, LanternMark::kCross);
  for (const LanternPose* pose : {&kPlainLantern, &kCrossLantern}) MarkLanternSolid(*pose, solid);
  skin::PaintPanel(c, solid);
  skin::PaintTab(c, solid);
  skin::PaintNotes(c, solid);

  const std::vector<std::uint8_t> alpha = skin::CutAlpha(solid, wisps);

  Picture out{c.width(), c.height(), c.ToRgba8()};
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    out.rgba[i * 4 + 3] = alpha[i];
    if (alpha[i] == 0) out.rgba[i * 4 + 0] = out.rgba[i * 4 + 1] = out.rgba[i * 4 + 2] = 0;
  }
  return out;
}

}  // namespace artwork
