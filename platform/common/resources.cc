#include "platform/api/resources.h"

#include <gio/gio.h>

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

}  // namespace

std::optional<std::span<const std::uint8_t>> FindResource(ResourceType type, int id) {
  const std::string path = "/kelvarin/" + TypeName(type) + "/" + std::to_string(id);
  // The bundle lives in the executable's read-only data, so a looked-up GBytes stays valid for
  // the whole process; keep one reference per path so the span handed out never dangles.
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

}  // namespace platform
