// Composing images into a frame of premultiplied pixels.
#pragma once

#include "platform/api/geometry.h"
#include "platform/api/image.h"

// A frame of `width` x `height` pixels, all transparent black.
platform::Frame MakeClearFrame(int width, int height);

// Draws `image` (straight alpha) at `origin` onto `frame` with source-over compositing, at the
// image's own pixel size and clipped to the frame. On a cleared frame this leaves each pixel's
// colour multiplied by its alpha.
void DrawImage(platform::Frame& frame, const platform::Image& image, platform::Point origin);
