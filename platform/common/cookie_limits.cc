#include "platform/api/cookie_limits.h"

#include <map>

#include "platform/api/web_address.h"

namespace platform {

std::string CookieSite(std::string_view domain) {
  while (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  return SiteOfHost(domain);
}

std::vector<std::size_t> CookiesOverLimits(const std::vector<StoredCookie>& newest_first) {
  std::vector<std::size_t> over;
  std::map<std::string_view, std::size_t> kept_per_site;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < newest_first.size(); ++i) {
    const StoredCookie& cookie = newest_first[i];
    if (cookie.bytes > kMaxCookieBytes || kept == kMaxCookies ||
        kept_per_site[cookie.site] == kMaxCookiesPerSite) {
      over.push_back(i);
      continue;
    }
    ++kept_per_site[cookie.site];
    ++kept;
  }
  return over;
}

}  // namespace platform
