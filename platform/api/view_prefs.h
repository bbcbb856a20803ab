// What the program keeps of its web views across starts, in a small file of its own (never
// config.ini): the zoom level the player chose for each site and whether the game's sound is
// off. The file is the program's, not the player's: one that is broken or cannot be read gives
// the defaults, says so once on stderr and is replaced on the next change.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Zoom levels in percent, the steps browsers offer, from the smallest to the largest.
inline constexpr int kZoomSteps[] = {30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr int kDefaultZoomPercent = 100;

// The next step from `percent` towards larger (`direction` > 0) or smaller (< 0) levels; the same
// level at either end. A level between steps goes to the nearest step in that direction.
int NextZoomPercent(int percent, int direction);

// The site a zoom level is kept for: the address's host, in lower case (ports do not count), or
// "file" for local pages; nothing for addresses without a host (about:, data:). A host rather
// than its registrable domain, as browsers do: a publisher's sign-in, payment and game pages
// share a domain but not their layout, and a stage zoomed to fit the screen must not enlarge the
// sign-in page.
std::optional<std::string> ZoomSiteOf(std::string_view url);

struct ViewPrefs {
  // Levels other than kDefaultZoomPercent, by site (ZoomSiteOf).
  std::map<std::string, int> zoom_by_site;
  bool sound_off = false;

  int ZoomFor(const std::string& site) const;
  // Keeps `percent` for `site`; the default level is kept by forgetting the site.
  void SetZoom(const std::string& site, int percent);
  friend bool operator==(const ViewPrefs&, const ViewPrefs&) = default;
};

// At most this many sites are kept; a file with more is broken, and a new site beyond them
// replaces none (the level then lasts for the run).
inline constexpr std::size_t kMaxZoomSites = 500;

// The file's text: a first line naming the format, then "sound=on" or "sound=off", then one
// "zoom <site>=<percent>" line for each site.
std::string FormatViewPrefs(const ViewPrefs& prefs);
// Nothing when `text` is not such a text: an unknown format or line, a level that is no step,
// a site twice, or more than kMaxZoomSites sites.
std::optional<ViewPrefs> ParseViewPrefs(std::string_view text);

// The prefs kept in `path`: the defaults when there is no such file yet, and also, with one log
// line, when it cannot be read or is broken.
ViewPrefs ReadViewPrefs(const std::string& path);
// Replaces `path` with `prefs` as one step (a temporary file renamed over it), making its folder
// when missing, so that a crash never leaves half a file. False, with one log line, on failure.
bool WriteViewPrefs(const std::string& path, const ViewPrefs& prefs);

}  // namespace platform
