#include "platform/api/resources.h"

#include <gio/gio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace platform {
namespace {

// Resource bundle paths are /kelvarin/<type>/<id>; integer types take these names.
std::string TypeName(const ResourceType& type) {
  static constexpr std::pair<int, std::string_view> kNames[] = {
      {RT_BITMAP, "BITMAP"}, {RT_DIALOG, "DIALOG"},   {RT_GROUP_ICON, "ICON"},
      {RT_HTML, "HTML"},     {RT_DLGINIT, "DLGINIT"},
  };
  if (const auto* name = std::get_if<std::string_view>(&type)) return std::string(*name);
  for (const auto& [number, name] : kNames) {
    if (number == std::get<int>(type)) return std::string(name);
  }
  return "TYPE" + std::to_string(std::get<int>(type));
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
  g_auto(GStrv) children =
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
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> FindResource(ResourceType type, int id) {
  return Lookup("/kelvarin/" + TypeName(type) + "/" + std::to_string(id));
}

void ReleaseResourcePages(std::span<const std::uint8_t> bytes) {
  // The whole pages inside the bytes only: their neighbours may still be in use. The bundle is
  // part of the executable's read-only mapping, so a page let go is read from the file again.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) / page * page;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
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
