// Browser-like limits on the cookies the web views store, so that no page can make every later
// start send a huge Cookie header (which servers refuse) or load a huge cookie store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxCookiesPerSite = 180;  // per registrable domain
inline constexpr std::size_t kMaxCookieBytes = 4096;    // name and value together
inline constexpr std::size_t kMaxCookies = 3000;        // in all

// What the cookies of one site may add up to in the Cookie header that carries them:
// "name=value; " for each. The engine sends every cookie of a site's hosts and paths to some
// page of it, so this bounds the header any request of the site carries. Servers refuse a
// request whose header does not fit their buffers (431, or 400 with nginx): nginx's default
// large_client_header_buffers (4 × 8 KB) takes no header line over 8 KB, Apache's
// LimitRequestFieldSize takes 8,190 bytes for the line, and Tomcat's maxHttpHeaderSize 8 KB for
// the request line and every header together. 6 KB of cookies leaves those servers 2 KB for
// the request line, "Cookie: " and the engine's other headers (User-Agent, Accept, Referer
// and so on), so an ordinary server accepts what a site could store.
inline constexpr std::size_t kMaxCookieHeaderBytesPerSite = 6144;
// What one cookie adds to the header besides its name and value: '=' and the "; " after it.
inline constexpr std::size_t kCookieHeaderBytesBesides = 3;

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
// for each site the least recently set past its kMaxCookiesPerSite or past its
// kMaxCookieHeaderBytesPerSite (once one of a site's cookies does not fit, none older does),
// then the least recently set past kMaxCookies.
std::vector<std::size_t> CookiesOverLimits(const std::vector<StoredCookie>& newest_first);

// One cookie as the engine's store lists it.
struct ListedCookie {
  std::string name;
  std::string domain;
  std::string path;
  std::string value;
};

// The live store's cookies in the order they were set, as successive looks at the store tell.
// The engine does not say when a cookie was last used, so each one's place in line is when it was
// last seen set: new, or with another value than at the look before.
class CookieRecency {
 public:
  // Looks at the store's cookies `listed` and returns which of them go to keep within the limits
  // (CookiesOverLimits): their positions in `listed`, from the most recently set to the least.
  std::vector<std::size_t> OverLimits(const std::vector<ListedCookie>& listed);

 private:
  struct Seen {
    std::string value;
    std::uint64_t set;  // when it was last seen set: a number that only grows
  };

  std::map<std::string, Seen> seen_;  // by name, domain and path
  std::uint64_t last_set_ = 0;
};

}  // namespace platform
