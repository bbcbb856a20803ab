/*
 * Clear frames are built here and straight-alpha RGBA images are composited onto them source-over,
 * stored as premultiplied pixels packed alpha<<24 | r<<16 | g<<8 | b. The zeroed frame from
 * MakeClearFrame is what DrawImage's shortcut for empty pixels relies on.
 */
#include "translucent/frame_painter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// x * y / 255, rounded to nearest.
inline std::uint32_t MulDiv255(std::uint32_t x, std::uint32_t y) {
  // Adding 127 rounds to nearest, e.g. 200 * 128 = 25600, plus 127 is 25727, and 25727 / 255 gives
  // 100, the nearest whole number to 100.39.
  return (x * y + 127) / 255;
}

}  // namespace

platform::Frame MakeClearFrame(int width, int height) {
  platform::Frame frame;
  // Negative sizes clamp to zero, leaving an empty pixel buffer.
  frame.width = std::max(0, width);
  frame.height = std::max(0, height);
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0u);
  return frame;
}

void DrawImage(platform::Frame& frame, const platform::Image& image, platform::Point origin) {
  // The image is clipped to the frame; an image wholly outside leaves right <= left or bottom <=
  // top, so no pixel is touched.
  const int left = std::max(0, origin.x);
  const int top = std::max(0, origin.y);
  const int right = std::min(frame.width, origin.x + image.GetWidth());
  const int bottom = std::min(frame.height, origin.y + image.GetHeight());
  const std::uint8_t* rgba = image.Rgba().data();
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* dst = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
    // The source pointer starts at image row y - origin.y and column left - origin.x, skipping the
    // clipped part.
    const std::uint8_t* src =
        rgba + (static_cast<std::size_t>(y - origin.y) * image.GetWidth() + (left - origin.x)) * 4;
    for (int x = left; x < right; ++x, src += 4) {
      const std::uint32_t alpha = src[3];
      if (alpha == 0) continue;
      const std::uint32_t r = MulDiv255(src[0], alpha);
      const std::uint32_t g = MulDiv255(src[1], alpha);
      const std::uint32_t b = MulDiv255(src[2], alpha);
      const std::uint32_t under = dst[x];
      // An opaque source, or a transparent black pixel beneath, gives the same result as the
      // blend, so the pixel is simply replaced.
      if (alpha == 255 || under == 0) {
        dst[x] = alpha << 24 | r << 16 | g << 8 | b;
        continue;
      }
      // Each channel is the source plus the pixel beneath scaled by 255 - alpha, e.g. alpha 128
      // over alpha 255 gives 128 + 127 = 255.
      const std::uint32_t keep = 255 - alpha;
      dst[x] = (alpha + MulDiv255(under >> 24, keep)) << 24 |
               (r + MulDiv255((under >> 16) & 0xFF, keep)) << 16 |
               (g + MulDiv255((under >> 8) & 0xFF, keep)) << 8 |
               (b + MulDiv255(under & 0xFF, keep));
    }
  }
}
