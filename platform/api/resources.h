// The resources carried inside the executable, found by type and integer id.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A resource type: a name such as "PNG", or an integer type of the original platform.
using ResourceType = std::variant<std::string_view, int>;
inline constexpr int RT_BITMAP = 2;
inline constexpr int RT_DIALOG = 5;
inline constexpr int RT_GROUP_ICON = 14;
inline constexpr int RT_HTML = 23;
inline constexpr int RT_DLGINIT = 240;

// The bytes of resource `id` of `type`, valid for the whole process, or nothing when the
// executable carries no such resource.
std::optional<std::span<const std::uint8_t>> FindResource(ResourceType type, int id);

// Lets the memory go that holds the pages of `bytes` (a resource FindResource gave) now that
// they have been read: they stay valid, and are read from the executable again if used again.
// A large picture, once decoded, need not stay in the program's memory in both forms.
void ReleaseResourcePages(std::span<const std::uint8_t> bytes);

// The ids of every resource of `type` the executable carries, ascending.
std::vector<int> ResourceIds(ResourceType type);

// One picture of an icon group: its width and height in pixels and its PNG bytes.
struct IconPicture {
  int size = 0;
  std::span<const std::uint8_t> png;
};

// Every picture icon group `id` carries, smallest first; empty when there is no such group. The
// group's resource itself (FindResource with RT_GROUP_ICON) is its picture at the standard size.
std::vector<IconPicture> FindIconPictures(int id);

}  // namespace platform
