// What a pop-up window shows of its page and where it goes on screen, as pure functions of what
// the page and the desktop tell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/api/geometry.h"

// The size of a pop-up's page when its window.open() asked for none.
inline constexpr platform::Size kDefaultPopUpPageSize{800, 600};

// Where a pop-up window goes: its outer corner and client size. The page gets the size it asked
// for (`asked_size`, none when 0) or the default, plus `bar_height` above it; the window goes
// where the page asked (`asked_corner`, when it asked for a size and a place other than the
// corner of the screen) or centred over its opener's window `opener`. Either way it is kept
// inside `work_area`, shrunk where it would not fit.
platform::Rect PlacePopUp(platform::Point asked_corner, platform::Size asked_size,
                          const platform::Rect& opener, const platform::Rect& work_area,
                          int bar_height);

// What the bar shows of an address: its host, and whether the page came encrypted (https:).
struct ShownSite {
  std::string host;
  bool secure = false;
  friend bool operator==(const ShownSite&, const ShownSite&) = default;
};
// Nothing for addresses that are no web address (about:blank while the page loads).
std::optional<ShownSite> SiteShownFor(std::string_view url);
