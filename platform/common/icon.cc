/*
 * Decodes icon groups from resources on first request and caches them by id for the life of the
 * process, so returned pointers stay valid. An icon is its group resource decoded as PNG, plus
 * each listed picture that decodes, fetched only when that decode succeeded. IconPictures finds
 * the cache entry by the standard image's address.
 */
#include "platform/api/icon.h"

#include <map>
#include <memory>

#include "platform/api/resources.h"

namespace platform {
namespace {

// A decoded icon group: its standard picture and the pictures of every size it carries.
struct LoadedIcon {
  std::unique_ptr<Image> standard;
  std::vector<std::unique_ptr<Image>> pictures;  // smallest first
};

std::unique_ptr<Image> Decode(std::span<const std::uint8_t> png) {
  std::unique_ptr<Image> image = Image::FromPng(png);
  // A failed decode yields null rather than an image carrying an error status.
  if (image->GetLastStatus() != ImageStatus::kOk) image.reset();
  return image;
}

std::map<int, LoadedIcon>& LoadedIcons() {
  static std::map<int, LoadedIcon> icons;
  return icons;
}

}  // namespace

const Image* LoadIcon(int id) {
  auto& icons = LoadedIcons();
  auto it = icons.find(id);
  if (it == icons.end()) {
    LoadedIcon icon;
    if (auto bytes = FindResource(RT_GROUP_ICON, id)) icon.standard = Decode(*bytes);
    if (icon.standard) {
      for (const IconPicture& picture : FindIconPictures(id)) {
        if (auto image = Decode(picture.png)) icon.pictures.push_back(std::move(image));
      }
    }
    // Failures are cached too, so a missing icon is not looked up again and keeps returning null.
    it = icons.emplace(id, std::move(icon)).first;
  }
  return it->second.standard.get();
}

std::vector<const Image*> IconPictures(const Image& icon) {
  for (const auto& [id, loaded] : LoadedIcons()) {
    if (loaded.standard.get() != &icon || loaded.pictures.empty()) continue;
    std::vector<const Image*> pictures;
    for (const auto& picture : loaded.pictures) pictures.push_back(picture.get());
    return pictures;
  }
  // An image not from the cache, or one with no pictures, stands alone.
  return {&icon};
}

const Image* LoadExecutableIcon() {
  const std::vector<int> ids = ResourceIds(RT_GROUP_ICON);
  return ids.empty() ? nullptr : LoadIcon(ids.front());
}

}  // namespace platform
