#include "platform/api/image.h"

#include <spng.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Skins are at most a few megapixels; refuse absurd headers before allocating for them.
constexpr std::uint32_t kMaxDimension = 16384;
constexpr std::size_t kMaxDecodedBytes = 256u * 1024u * 1024u;

// Decodes `bytes` to 8-bit RGBA with straight alpha into the `size` bytes that
// `storage(width, height, size)` returns. False, with nothing decoded, for data that is no
// whole, intact PNG or a PNG too large to decode.
template <typename Storage>
bool DecodeRgba(std::span<const std::uint8_t> bytes, Storage storage) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
  if (!ctx || bytes.empty()) return false;
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), kMaxDimension, kMaxDimension);
  spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return false;

  spng_ihdr ihdr{};
  std::size_t size = 0;
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0 || size > kMaxDecodedBytes) {
    return false;
  }
  std::uint8_t* rgba = storage(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), size);
  if (spng_decode_image(ctx.get(), rgba, size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
    return false;
  }
  // The decoder stops once it has the pixels, before the last image-data chunk's checksum; the
  // chunks after the image are read to check it, and to find the end the format requires.
  return spng_decode_chunks(ctx.get()) == 0;
}

}  // namespace

std::unique_ptr<Image> Image::FromPng(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  const bool decoded = DecodeRgba(bytes, [&](int w, int h, std::size_t size) {
    width = w;
    height = h;
    rgba.resize(size);
    return rgba.data();
  });
  if (!decoded) return std::unique_ptr<Image>(new Image());
  return FromRgba(width, height, std::move(rgba));
}

Frame FrameFromPng(std::span<const std::uint8_t> bytes) {
  Frame frame;
  // RGBA bytes take exactly the room of the frame's 32-bit pixels: the decoder writes into the
  // frame itself, and each pixel's four bytes are then rewritten in place as one pixel.
  const bool decoded = DecodeRgba(bytes, [&](int width, int height, std::size_t size) {
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(size / 4);
    return reinterpret_cast<std::uint8_t*>(frame.pixels.data());
  });
  if (!decoded) return Frame{};
  for (std::uint32_t& pixel : frame.pixels) {
    std::uint8_t rgba[4];
    std::memcpy(rgba, &pixel, sizeof rgba);
    pixel = PremultipliedPixel(rgba[0], rgba[1], rgba[2], rgba[3]);
  }
  return frame;
}

std::unique_ptr<Image> Image::FromRgba(int width, int height, std::vector<std::uint8_t> rgba) {
  std::unique_ptr<Image> image(new Image());
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return image;
  }
  image->status_ = ImageStatus::kOk;
  image->width_ = width;
  image->height_ = height;
  image->rgba_ = std::move(rgba);
  return image;
}

}  // namespace platform
