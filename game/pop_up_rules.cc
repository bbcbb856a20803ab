/*
 * Pure rules for pop-up windows. PlacePopUp turns what the page asked for into a window rectangle
 * inside the work area, and SiteShownFor reduces an address to the host and the https: flag the
 * bar shows.
 */
#include "game/pop_up_rules.h"

#include <algorithm>

#include "platform/api/web_address.h"

platform::Rect PlacePopUp(platform::Point asked_corner, platform::Size asked_size,
                          const platform::Rect& opener, const platform::Rect& work_area,
                          int bar_height) {
  const bool size_asked = asked_size.width > 0 && asked_size.height > 0;
  // With no size asked, the page is 800x600; with a 30-pixel bar over a 1920x1080 opener at the
  // origin the window is 800x630 at (560, 225).
  const platform::Size page = size_asked ? asked_size : kDefaultPopUpPageSize;
  const int width = std::min(page.width, work_area.Width());
  const int height = std::min(page.height + bar_height, work_area.Height());
  int left = opener.left + (opener.Width() - width) / 2;
  int top = opener.top + (opener.Height() - height) / 2;
  // A place counts only together with a size, and (0,0) means no place.
  if (size_asked && (asked_corner.x != 0 || asked_corner.y != 0)) {
    left = asked_corner.x;
    top = asked_corner.y;
  }
  // Shrinking came first, so the clamp bounds stay ordered: in a work area 0..1920 a window 800
  // wide asked at left 1500 moves to 1120.
  left = std::clamp(left, work_area.left, work_area.right - width);
  top = std::clamp(top, work_area.top, work_area.bottom - height);
  return platform::Rect::FromXYWH(left, top, width, height);
}

std::optional<ShownSite> SiteShownFor(std::string_view url) {
  if (!platform::IsWebAddress(url)) return std::nullopt;
  const std::optional<platform::AddressParts> parts = platform::ParseAddress(url);
  if (!parts || parts->host.empty()) return std::nullopt;
  return ShownSite{.host = parts->host, .secure = parts->scheme == "https"};
}
