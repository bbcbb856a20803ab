/*
 * Decides which stored cookies exceed the per-cookie, per-site and total limits. CookiesOverLimits
 * walks cookies newest first, keeping per-site counts and header bytes plus a global count, and
 * returns the indices of those over the limits. CookieRecency gives each listed cookie a set
 * number that persists across calls while its name, domain, path and value stay the same. It sorts
 * by that number, newest first, and maps the over-limit indices back to positions in the listed
 * vector.
 */
#include "platform/api/cookie_limits.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/api/web_address.h"

namespace platform {

// Leading dots are dropped, so a domain with and without them maps to the same site.
std::string CookieSite(std::string_view domain) {
  while (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  return SiteOfHost(domain);
}

std::vector<std::size_t> CookiesOverLimits(const std::vector<StoredCookie>& newest_first) {
  struct Site {
    std::size_t kept = 0;
    std::size_t header_bytes = 0;
    bool full = false;  // a cookie did not fit: older ones go too, least recently set first
  };
  std::vector<std::size_t> over;
  std::map<std::string_view, Site> sites;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < newest_first.size(); ++i) {
    const StoredCookie& cookie = newest_first[i];
    Site& site = sites[cookie.site];
    const std::size_t header_bytes = cookie.bytes + kCookieHeaderBytesBesides;
    // A site becomes full when a cookie within the size limit meets its count or header-byte cap.
    // That cookie and every older one of the site are then over. An oversized cookie alone never
    // marks a site full.
    if (!site.full && cookie.bytes <= kMaxCookieBytes &&
        (site.kept == kMaxCookiesPerSite ||
         site.header_bytes + header_bytes > kMaxCookieHeaderBytesPerSite)) {
      site.full = true;
    }
    // Oversized cookies are over without counting toward their site; once kMaxCookies are kept,
    // every remaining cookie is over.
    if (cookie.bytes > kMaxCookieBytes || kept == kMaxCookies || site.full) {
      over.push_back(i);
      continue;
    }
    ++site.kept;
    site.header_bytes += header_bytes;
    ++kept;
  }
  return over;
}

std::vector<std::size_t> CookieRecency::OverLimits(const std::vector<ListedCookie>& listed) {
  std::vector<std::pair<std::uint64_t, std::size_t>> by_set;  // when set, position in `listed`
  std::map<std::string, Seen> seen;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const ListedCookie& cookie = listed[i];
    std::string key = cookie.name + '\n' + cookie.domain + '\n' + cookie.path;
    const auto before = seen_.find(key);
    // A cookie keeps its earlier number only if its value is unchanged; a new or changed cookie
    // takes the next number and so sorts as newest.
    const std::uint64_t set = before != seen_.end() && before->second.value == cookie.value
                                  ? before->second.set
                                  : ++last_set_;
    by_set.emplace_back(set, i);
    seen.emplace(std::move(key), Seen{cookie.value, set});
  }
  // Cookies no longer listed are forgotten: one set again later is new.
  seen_ = std::move(seen);
  // Descending by set number; equal numbers keep their listed order.
  std::ranges::stable_sort(by_set, [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<StoredCookie> newest_first;
  for (const auto& [set, position] : by_set) {
    const ListedCookie& cookie = listed[position];
    newest_first.push_back({CookieSite(cookie.domain), cookie.name.size() + cookie.value.size()});
  }
  std::vector<std::size_t> over;
  for (const std::size_t index : CookiesOverLimits(newest_first)) {
    // Indices refer to newest_first, which runs parallel to by_set.
    over.push_back(by_set[index].second);
  }
  return over;
}

}  // namespace platform
