// The wanderer who stands on the outcrop at the skin's left, looking towards the panel.
#include <array>

#include "skin_parts.h"

namespace artwork::skin {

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

}  // namespace artwork::skin
