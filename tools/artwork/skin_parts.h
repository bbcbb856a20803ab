// The launcher skin's parts, which PaintSkin (skin.cc) lays one over another. A part that must
// stay opaque in the finished picture also writes its coverage into `solid`, which the alpha cut
// raises to full density.
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"

namespace artwork::skin {

// The skin's size in logical pixels: the launcher window's.
inline constexpr int kW = 1257;
inline constexpr int kH = 877;

// The landscape's shapes (skin_landscape.cc), which both the colour layer and the alpha follow:
// each range's top at column x, the mist at (x, y) and the ink density of the painted scene.
float Ridge(float x);
float FarRidge(float x);
float HillRidge(float x);
float GroundLine(float x);
float Mist(float x, float y);
float SceneDensity(float x, float y);

// The scene of the colour layer (skin_scene.cc), in painting order.
void PaintSky(Canvas& c);
void PaintMoon(Canvas& c, Field& solid);
// The mountain ranges, the mist banks among them, the hills and the ground with its reeds.
void PaintLandscape(Canvas& c);
// Also written into `wisps`, which the alpha cut keeps visible.
void PaintWisps(Canvas& c, Field& wisps);

// The wanderer on the outcrop (skin_figure.cc).
void PaintFigure(Canvas& c, Field& solid);

// The panel that the browser covers, and the tab on its edge (skin_panel.cc).
void PaintPanelShadow(Canvas& c);
void PaintPanel(Canvas& c, Field& solid);
void PaintTab(Canvas& c, Field& solid);

// The writing over and under the panel (skin_lettering.cc).
void PaintTitle(Canvas& c, Field& solid);
void PaintNotes(Canvas& c, Field& solid);

// The alpha layer (skin_alpha.cc): the torn silhouette cut into clear, partial and opaque
// pixels, one byte for each device pixel of `solid` and `wisps`.
std::vector<std::uint8_t> CutAlpha(const Field& solid, const Field& wisps);

}  // namespace artwork::skin
