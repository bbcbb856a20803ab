#include "translucent/skin_image.h"

#include <span>
#include <utility>

namespace {

// Every image type, bitmaps included, is stored as encoded bytes, so one decode path serves.
std::span<const std::uint8_t> EncodedImage(std::uint16_t id, platform::ResourceType type) {
  const auto bytes = platform::FindResource(type, id);
  return bytes ? *bytes : std::span<const std::uint8_t>();
}

}  // namespace

std::unique_ptr<platform::Image> LoadSkinImage(std::uint16_t id, platform::ResourceType type) {
  return platform::Image::FromPng(EncodedImage(id, type));
}

std::shared_ptr<const platform::Frame> LoadSkinFrame(std::uint16_t id, platform::ResourceType type,
                                                     int scale) {
  platform::Frame frame = platform::FrameFromPng(EncodedImage(id, type));
  if (frame.width <= 0 || frame.height <= 0) return nullptr;
  frame.scale = scale;
  return std::make_shared<const platform::Frame>(std::move(frame));
}
