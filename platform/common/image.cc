#include "platform/api/image.h"

#include <spng.h>

#include <cstddef>
#include <memory>

namespace platform {
namespace {

struct SpngContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Skins are at most a few megapixels; refuse absurd headers before allocating for them.
constexpr std::uint32_t kMaxDimension = 16384;
constexpr std::size_t kMaxDecodedBytes = 256u * 1024u * 1024u;

}  // namespace

std::unique_ptr<Image> Image::FromPng(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<Image> image(new Image());
  std::unique_ptr<spng_ctx, SpngContextDeleter> ctx(spng_ctx_new(0));
  if (!ctx || bytes.empty()) return image;
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), kMaxDimension, kMaxDimension);
  spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return image;

  spng_ihdr ihdr{};
  std::size_t size = 0;
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0 || size > kMaxDecodedBytes) {
    return image;
  }
  std::vector<std::uint8_t> rgba(size);
  if (spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) !=
      0) {
    return image;
  }
  // The decoder stops once it has the pixels, before the last image-data chunk's checksum; the
  // chunks after the image are read to check it, and to find the end the format requires.
  if (spng_decode_chunks(ctx.get()) != 0) return image;
  image->status_ = ImageStatus::kOk;
  image->width_ = static_cast<int>(ihdr.width);
  image->height_ = static_cast<int>(ihdr.height);
  image->rgba_ = std::move(rgba);
  return image;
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
