#include "platform/api/icon.h"

#include <map>
#include <memory>

#include "platform/api/resources.h"

namespace platform {

const Image* LoadIcon(int id) {
  static std::map<int, std::unique_ptr<Image>> icons;
  auto it = icons.find(id);
  if (it == icons.end()) {
    std::unique_ptr<Image> icon;
    if (auto bytes = FindResource(RT_GROUP_ICON, id)) {
      icon = Image::FromPng(*bytes);
      if (icon->GetLastStatus() != ImageStatus::kOk) icon.reset();
    }
    it = icons.emplace(id, std::move(icon)).first;
  }
  return it->second.get();
}

}  // namespace platform
