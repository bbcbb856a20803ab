#include "platform/api/cookie_limits.h"

#include <map>

#include "platform/api/web_address.h"

namespace platform {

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
    if (!site.full && cookie.bytes <= kMaxCookieBytes &&
        (site.kept == kMaxCookiesPerSite ||
         site.header_bytes + header_bytes > kMaxCookieHeaderBytesPerSite)) {
      site.full = true;
    }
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

}  // namespace platform
