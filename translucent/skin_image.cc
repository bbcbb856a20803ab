#include "translucent/skin_image.h"

#include <future>
#include <optional>
#include <span>
#include <utility>

namespace {

// Every image type, bitmaps included, is stored as encoded bytes, so one decode path serves.
std::span<const std::uint8_t> EncodedImage(std::uint16_t id, platform::ResourceType type) {
  const auto bytes = platform::FindResource(type, id);
  return bytes ? *bytes : std::span<const std::uint8_t>();
}

std::shared_ptr<const platform::Frame> DecodeSkinFrame(std::uint16_t id,
                                                       platform::ResourceType type, int scale) {
  const std::span<const std::uint8_t> encoded = EncodedImage(id, type);
  platform::Frame frame = platform::FrameFromPng(encoded);
  // Several hundred kilobytes that the next launcher reads from the executable again.
  platform::ReleaseResourcePages(encoded);
  if (frame.width <= 0 || frame.height <= 0) return nullptr;
  frame.scale = scale;
  return std::make_shared<const platform::Frame>(std::move(frame));
}

// A skin being decoded on another thread for the next LoadSkinFrame of it.
struct SkinDecodedAhead {
  std::uint16_t id;
  platform::ResourceType type;
  int scale;
  std::future<std::shared_ptr<const platform::Frame>> frame;
};

std::optional<SkinDecodedAhead>& DecodedAhead() {
  static std::optional<SkinDecodedAhead> ahead;
  return ahead;
}

}  // namespace

std::unique_ptr<platform::Image> LoadSkinImage(std::uint16_t id, platform::ResourceType type) {
  return platform::Image::FromPng(EncodedImage(id, type));
}

std::shared_ptr<const platform::Frame> LoadSkinFrame(std::uint16_t id, platform::ResourceType type,
                                                     int scale) {
  std::optional<SkinDecodedAhead>& ahead = DecodedAhead();
  if (ahead && ahead->id == id && ahead->type == type && ahead->scale == scale) {
    std::shared_ptr<const platform::Frame> frame = ahead->frame.get();
    ahead.reset();
    return frame;
  }
  return DecodeSkinFrame(id, type, scale);
}

void DecodeSkinAhead(std::uint16_t id, platform::ResourceType type, int scale) {
  DecodedAhead() = SkinDecodedAhead{
      id, type, scale, std::async(std::launch::async, DecodeSkinFrame, id, type, scale)};
}
