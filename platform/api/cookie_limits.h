// Browser-like limits on the cookies the web views store, so that no page can make every later
// start send a huge Cookie header (which servers refuse) or load a huge cookie store.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxCookiesPerSite = 180;  // per registrable domain
inline constexpr std::size_t kMaxCookieBytes = 4096;    // name and value together
inline constexpr std::size_t kMaxCookies = 3000;        // in all

// The site whose budget a cookie for `domain` (a host, or a domain cookie's ".example.com")
// counts against: its registrable domain under the public-suffix list, or the host itself when
// it has none (an IP address, localhost), without regard to case.
std::string CookieSite(std::string_view domain);

struct StoredCookie {
  std::string site;   // CookieSite of its domain
  std::size_t bytes;  // of its name and value
};

// Which of `newest_first`, the stored cookies from the most recently set to the least, go to
// keep within the limits (their positions, in order): every cookie over kMaxCookieBytes, then
// for each site the least recently set past its kMaxCookiesPerSite, then the least recently set
// past kMaxCookies.
std::vector<std::size_t> CookiesOverLimits(const std::vector<StoredCookie>& newest_first);

}  // namespace platform
