#include "platform/api/resources.h"

#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace platform {
namespace {

// Resource bundle paths are /kelvarin/<type>/<id>; integer types take these names.
std::string TypeName(const ResourceType& type) {
  if (const auto* name = std::get_if<std::string_view>(&type)) return std::string(*name);
  switch (std::get<int>(type)) {
    case RT_BITMAP:
      return "BITMAP";
    case RT_DIALOG:
      return "DIALOG";
    case RT_GROUP_ICON:
      return "ICON";
    case RT_HTML:
      return "HTML";
    case RT_DLGINIT:
      return "DLGINIT";
    default:
      return "TYPE" + std::to_string(std::get<int>(type));
  }
}

// The bytes at `path` in the bundle. The bundle lives in the executable's read-only data, so a
// looked-up GBytes stays valid for the whole process; one reference is kept per path so the
// span handed out never dangles.
std::optional<std::span<const std::uint8_t>> Lookup(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, GBytes*> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(path);
  if (it == cache.end()) {
    GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return std::nullopt;
    it = cache.emplace(path, bytes).first;
  }
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(it->second, &size));
  return std::span<const std::uint8_t>(data, size);
}

// The names in the bundle's folder `path` that are whole decimal numbers, ascending and each
// once (a group such as ICON/155 is listed both as a file and as the folder of its pictures).
std::vector<int> NumberedChildren(const std::string& path) {
  std::vector<int> numbers;
  gchar** children =
      g_resources_enumerate_children(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  for (gchar** child = children; child && *child; ++child) {
    std::string name = *child;
    if (name.ends_with('/')) name.pop_back();
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    numbers.push_back(std::stoi(name));
  }
  g_strfreev(children);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> FindResource(ResourceType type, int id) {
  return Lookup("/kelvarin/" + TypeName(type) + "/" + std::to_string(id));
}

std::vector<int> ResourceIds(ResourceType type) {
  return NumberedChildren("/kelvarin/" + TypeName(type) + "/");
}

// An icon group's pictures live beside it, one per size: ICON/<id>/<size>.
std::vector<IconPicture> FindIconPictures(int id) {
  const std::string group = "/kelvarin/" + TypeName(RT_GROUP_ICON) + "/" + std::to_string(id) + "/";
  std::vector<IconPicture> pictures;
  for (const int size : NumberedChildren(group)) {
    if (auto png = Lookup(group + std::to_string(size))) pictures.push_back({size, *png});
  }
  return pictures;
}

}  // namespace platform
