// The skin's writing: the brush-lettered title over the panel, with its seal, and two lines of
// small writing below it.
#include <array>
#include <string_view>

#include "skin_parts.h"

namespace artwork::skin {
namespace {

// Brush letters for the title, each a few strokes in a unit box (x right, y down).
struct Letter {
  // PaintTitle finds a letter's strokes by this character.
  char ch;
  // Each stroke is a polyline in the unit box; PaintTitle scales x by the letter's width and y by
  // the title height, then adds the slant.
  std::vector<std::vector<Vec2>> strokes;
};

// The table is built on the first call and shared by every later one. PaintTitle takes the result
// of its search without checking it, so each character of the title needs an entry here.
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

}  // namespace

// The title over the panel, gold on a dark halo, with a red seal after it. Also marked solid.
void PaintTitle(Canvas& c, Field& solid) {
  constexpr std::string_view kTitle = "KELVARIN";
  // The slant shifts a point right by (1 - u.y) * kSlant * kHeight: about 13.7 pixels at a
  // letter's top, nothing at its baseline.
  constexpr float kLeft = 468, kTop = 214, kHeight = 76, kWidth = 46, kGap = 12, kSlant = 0.18f;
  // The halo uses the same points as the gold, with a wider brush, and is painted first so that
  // the gold lies on it.
  Field gold = c.NewField(), halo = c.NewField();
  // After the loop, x is one gap past the last letter's box, and the seal is placed from it.
  float x = kLeft;
  // The jitter of stroke k uses seed 300 + k; its brushes use 301 + k, after the increment below.
  std::uint32_t seed = 300;
  for (const char ch : kTitle) {
    const Letter& letter = *std::find_if(TitleLetters().begin(), TitleLetters().end(),
                                         [&](const Letter& l) { return l.ch == ch; });
    // 'I' gets a narrower box: 0.45 * 46 = 20.7 pixels.
    const float w = ch == 'I' ? kWidth * 0.45f : kWidth;
    for (const auto& s : letter.strokes) {
      std::vector<Vec2> pts;
      for (const Vec2 u : s) {
        // Hand-written: a slant and a little unsteadiness in every point.
        const float jx = 3 * (Hash01(int(pts.size()), int(seed), 301) - 0.5f);
        const float jy = 3 * (Hash01(int(pts.size()), int(seed), 302) - 0.5f);
        // For example, K's first point (0.2, 0) lands near x = 468 + 9.2 + 13.68 = 490.9, y = 214.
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
    // BuildDensity doubles solid for its floor, so the halo's share of 0.55 makes only its
    // near-full coverage opaque and leaves its fringe partial.
    solid.at(px, py) = std::max(solid.at(px, py), 0.55f * halo.at(px, py));
  });
  c.Paint(440, 190, 990, 310, [&](float px, float py, Rgb& col, float& a) {
    a = gold.at(px, py);
    if (a <= 0) return;
    // t runs from 0 at the letters' top to 1 at their baseline, from pale gold to amber.
    const float t = Clamp01((py - kTop) / kHeight);
    col = Mix(Rgb8(255, 236, 170), Rgb8(206, 138, 44), t);
    // The noise changes three times faster across than down, which gives streaks that run down the
    // letters.
    col = Scale(col, 0.9f + 0.18f * Fbm(px * 0.15f, py * 0.05f, 303, 2));
    solid.at(px, py) = std::max(solid.at(px, py), a);
  });
  // Seal: a red square with a pale carved mark.
  const Vec2 seal{x + 14, 268};
  // The seal's centre sits 26 pixels past the last letter's box: the gap plus 14.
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
        // The mark is three segments, a top bar, an upright and a crossbar, each widened by 1.2
        // pixels.
        col = Mix(col, Rgb8(240, 196, 180), c.Cover(carve - 1.2f));
        solid.at(px, py) = std::max(solid.at(px, py), a);
      });
}

// Two lines of small writing below the panel: strokes grouped into glyph cells.
void PaintNotes(Canvas& c, Field& solid) {
  Field ink = c.NewField();
  struct Line {
    float x0, x1, top;
  };
  // The second line is 22 pixels narrower on each side and 24 lower.
  constexpr Line kLines[] = {{497, 855, 786}, {519, 833, 810}};
  int cell = 0;
  for (const Line& line : kLines)
    for (float x = line.x0; x + 11 <= line.x1; x += 14, ++cell) {
      // A skipped cell still advances the counter through the loop's increment.
      if (Hash01(cell, 0, 321) < 0.1f) continue;  // a space between words
      const int strokes = 2 + int(Hash01(cell, 1, 321) * 3);
      for (int s = 0; s < strokes; ++s) {
        const float u = Hash01(cell, s + 2, 322), v = Hash01(cell, s + 2, 323);
        const int kind = int(Hash01(cell, s + 2, 324) * 4);
        const Vec2 a{x + 1 + 5 * u, line.top + 1 + 6 * v};
        // Kind 0 runs right to the cell's edge, 1 runs down to line.top + 13, 2 runs down to the
        // right, 3 runs down to the left.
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
  // The colour is drawn at 0.9 of the ink, but solid takes the full ink.
  c.Paint(490, 780, 862, 830, [&](float x, float y, Rgb& col, float& a) {
    a = 0.9f * ink.at(x, y);
    col = Rgb8(170, 184, 214);
    solid.at(x, y) = std::max(solid.at(x, y), ink.at(x, y));
  });
}

}  // namespace artwork::skin
