#include "translucent/skin_image.h"

std::unique_ptr<platform::Image> LoadSkinImage(std::uint16_t id, platform::ResourceType type) {
  // Every image type, bitmaps included, is stored as encoded bytes, so one decode path serves.
  const auto bytes = platform::FindResource(type, id);
  return platform::Image::FromPng(bytes ? *bytes : std::span<const std::uint8_t>());
}
