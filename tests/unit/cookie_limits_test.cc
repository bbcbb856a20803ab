// The cookie limits: which stored cookies go, from the least recently set, and the site each
// counts against.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api/cookie_limits.h"

namespace {

using platform::CookieRecency;
using platform::CookieSite;
using platform::CookiesOverLimits;
using platform::kMaxCookieBytes;
using platform::kMaxCookies;
using platform::kMaxCookiesPerSite;
using platform::ListedCookie;
using platform::StoredCookie;

TEST(CookieLimitsTest, CookiesCountAgainstTheirRegistrableDomain) {
  const std::pair<const char*, const char*> cases[] = {
      {"launcher.example.com", "example.com"},
      {".example.com", "example.com"},
      {"A.B.Example.COM", "example.com"},
      {"user.github.io", "user.github.io"},
      {"127.0.0.1", "127.0.0.1"},
      {"localhost", "localhost"},
  };
  for (const auto& [domain, site] : cases) EXPECT_EQ(CookieSite(domain), site) << domain;
}

TEST(CookieLimitsTest, TheLeastRecentlySetGoFirst) {
  struct Case {
    const char* what;
    std::vector<StoredCookie> newest_first;
    std::vector<std::size_t> over;
  };
  const auto many = [](const std::string& site, std::size_t count) {
    return std::vector<StoredCookie>(count, StoredCookie{site, 10});
  };
  const auto joined = [](std::vector<StoredCookie> a, const std::vector<StoredCookie>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const auto range = [](std::size_t from, std::size_t to) {
    std::vector<std::size_t> positions;
    for (std::size_t i = from; i < to; ++i) positions.push_back(i);
    return positions;
  };
  const Case cases[] = {
      {"within every limit", joined(many("a.test", 180), many("b.test", 180)), {}},
      {"a site over its limit", many("a.test", 185), range(180, 185)},
      {"one site's flood takes nothing of another's",
       joined(many("a.test", 200), many("b.test", 3)), range(180, 200)},
      {"too long a cookie, wherever it is",
       {{"a.test", 10}, {"a.test", kMaxCookieBytes + 1}, {"a.test", kMaxCookieBytes}},
       {1}},
      {"a site's cookies past its header budget: the older go, however small",
       {{"a.test", 4096}, {"a.test", 2100}, {"a.test", 10}, {"b.test", 4096}, {"b.test", 2000}},
       {1, 2}},
      {"a site's cookies that fill its header budget exactly",
       {{"a.test", 3069}, {"a.test", 3069}, {"a.test", 1}},
       {2}},
      {"a cookie too long for anything takes nothing of the budget",
       {{"a.test", kMaxCookieBytes + 1}, {"a.test", 4096}, {"a.test", 2000}},
       {0}},
  };
  static_assert(2 * (3069 + platform::kCookieHeaderBytesBesides) ==
                platform::kMaxCookieHeaderBytesPerSite);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CookiesOverLimits(c.newest_first), c.over);
  }

  // A site's flood of large cookies leaves a Cookie header that fits an 8 KB header line.
  const std::vector<StoredCookie> flood(200, StoredCookie{"a.test", kMaxCookieBytes});
  const std::size_t kept = flood.size() - CookiesOverLimits(flood).size();
  EXPECT_EQ(kept, 1u);
  EXPECT_LE(std::string("Cookie: \r\n").size() + kept * (kMaxCookieBytes + 3), 8192u - 2048u);

  // Over the limit in all: twenty sites of 160 cookies each, the oldest sites' go.
  std::vector<StoredCookie> everywhere;
  for (int site = 0; site < 20; ++site) {
    everywhere = joined(everywhere, many("site" + std::to_string(site) + ".test", 160));
  }
  EXPECT_EQ(CookiesOverLimits(everywhere), range(kMaxCookies, 20 * 160));
}

}  // namespace

// The live store's order is what successive looks tell: a cookie keeps its place while it is
// listed with the same value, moves to the front when set again with another, and one that went
// and came back is new.
TEST(CookieRecencyTest, TheCookiesSetLeastRecentlyAcrossLooksGoFirst) {
  const auto site_of = [](std::size_t count, const std::string& value) {
    std::vector<ListedCookie> cookies;
    for (std::size_t i = 0; i < count; ++i) {
      cookies.push_back({"c" + std::to_string(i), ".a.test", "/", value});
    }
    return cookies;
  };
  CookieRecency recency;
  // First look: in the order listed, the first listed set first.
  std::vector<ListedCookie> listed = site_of(kMaxCookiesPerSite, "1");
  EXPECT_TRUE(recency.OverLimits(listed).empty());

  // The first cookie is set again with another value, then two new ones come: the second and
  // third cookies are now the least recently set, however they are listed.
  listed[0].value = "2";
  listed.push_back({"new1", "a.test", "/", "x"});
  listed.push_back({"new2", "www.a.test", "/", "x"});
  EXPECT_EQ(recency.OverLimits(listed), (std::vector<std::size_t>{2, 1}));

  // The same store listed in reverse: the same two go, by where they are listed now.
  const std::vector<ListedCookie> reversed(listed.rbegin(), listed.rend());
  EXPECT_EQ(recency.OverLimits(reversed),
            (std::vector<std::size_t>{reversed.size() - 3, reversed.size() - 2}));

  // They are deleted; one of them is set again with the value it had: it counts as set now, and
  // the next oldest goes.
  std::vector<ListedCookie> after = listed;
  after.erase(after.begin() + 1, after.begin() + 3);
  EXPECT_TRUE(recency.OverLimits(after).empty());
  after.push_back(listed[1]);
  EXPECT_EQ(recency.OverLimits(after), std::vector<std::size_t>{1});
  EXPECT_EQ(after[1].name, "c3");
}
