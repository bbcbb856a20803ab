// Decoded images with straight alpha, and frames of premultiplied pixels for layered windows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

enum class ImageStatus { kOk, kDecodeFailed };

// Stands in for the original platform's decoded image object: pixels as 8-bit R, G, B, A with
// straight (not premultiplied) alpha, row after row without padding. An image whose data could
// not be decoded keeps its failure status and reads as 0 x 0.
class Image {
 public:
  static std::unique_ptr<Image> FromPng(std::span<const std::uint8_t> bytes);
  static std::unique_ptr<Image> FromRgba(int width, int height, std::vector<std::uint8_t> rgba);

  ImageStatus GetLastStatus() const { return status_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  std::span<const std::uint8_t> Rgba() const { return rgba_; }

 private:
  Image() = default;
  ImageStatus status_ = ImageStatus::kDecodeFailed;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;
};

// A window's content: 32-bit pixels, 0xAARRGGBB in native byte order, colour premultiplied by
// alpha (the layout cairo calls ARGB32), rows of exactly `width` pixels. On a scaled desktop a
// frame may be drawn at `scale` device pixels per logical pixel: the window it fills is then
// width / scale by height / scale logical pixels.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  int scale = 1;
};

// One straight-alpha pixel as a frame holds it: colour multiplied by alpha, rounded to nearest
// (so a fully transparent pixel is all 0).
constexpr std::uint32_t PremultipliedPixel(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                           std::uint32_t a) {
  return a << 24 | (r * a + 127) / 255 << 16 | (g * a + 127) / 255 << 8 | (b * a + 127) / 255;
}

// Decodes a PNG straight into a frame of its size at scale 1, each pixel premultiplied, without
// a straight-alpha copy on the way. A frame of 0 x 0 pixels when the bytes cannot be decoded.
Frame FrameFromPng(std::span<const std::uint8_t> bytes);

}  // namespace platform
