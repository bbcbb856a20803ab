// Composing images into a frame of premultiplied pixels.
#pragma once

#include "platform/api/geometry.h"
#include "platform/api/image.h"

// The image premultiplied into a frame of its own size: what DrawImage leaves on a cleared frame
// of that size. A window that shows the same image in every frame makes this once and copies it.
platform::Frame PremultipliedFrame(const platform::Image& image);

// A frame of `width` x `height` pixels, all transparent black.
platform::Frame MakeClearFrame(int width, int height);

// Draws `image` (straight alpha) at `origin` onto `frame` with source-over compositing, at the
// image's own pixel size and clipped to the frame. On a cleared frame this leaves each pixel's
// colour multiplied by its alpha.
void DrawImage(platform::Frame& frame, const platform::Image& image, platform::Point origin);
