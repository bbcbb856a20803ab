// Which addresses are of one site.
#include <gtest/gtest.h>

#include "platform/api/web_address.h"

namespace {

using platform::IsSameSite;

TEST(WebAddressTest, SameSiteIsTheSameSchemeAndRegistrableDomain) {
  struct Case {
    const char* a;
    const char* b;
    bool same_site;
  };
  const Case cases[] = {
      // Host names under one registrable domain, whatever the ports, paths and case.
      {"http://launcher.example.com", "http://passport.example.com", true},
      {"http://example.com", "http://launcher.example.com", true},
      {"http://launcher.example.com:8080", "http://passport.example.com:9090", true},
      {"http://LAUNCHER.Example.COM", "http://passport.example.com", true},
      {"HTTPS://a.example.com/path?x=1#f", "https://b.EXAMPLE.com", true},
      {"http://launcher.example.test", "http://passport.example.test", true},
      {"http://www.bbc.co.uk", "http://news.bbc.co.uk", true},
      // Other sites, another scheme.
      {"http://ads.other.net", "http://launcher.example.com", false},
      {"http://ads.other.test", "http://launcher.example.test", false},
      {"https://launcher.example.com", "http://launcher.example.com", false},
      {"http://example.co.uk", "http://other.co.uk", false},
      // Public suffixes of the list's private section: each name under them is a site.
      {"https://a.github.io", "https://b.github.io", false},
      {"https://a.github.io", "https://x.a.github.io", true},
      {"https://github.io", "https://a.github.io", false},
      {"https://github.io", "https://github.io", true},
      // IP addresses and localhost: only the same host, though on another port.
      {"http://127.0.0.1:8000", "http://127.0.0.1:9000", true},
      {"http://127.0.0.1", "http://127.0.0.2", false},
      {"http://[::1]:8000", "http://[0:0:0:0:0:0:0:1]", true},
      {"http://[::1]", "http://127.0.0.1", false},
      {"http://93.184.216.34", "http://example.com", false},
      {"http://localhost:8000", "http://localhost:9000", true},
      {"http://localhost", "http://127.0.0.1", false},
      {"http://a.localhost", "http://b.localhost", false},
      // IDN names, in Unicode or in punycode.
      {"http://пример.рф", "http://xn--e1afmkfd.xn--p1ai", true},
      {"http://a.bücher.de", "http://b.xn--bcher-kva.de", true},
      {"http://bücher.de", "http://bucher.de", false},
      // Local files are local content; opaque origins and other schemes are of no site.
      {"file:///opt/kelvarin/demo/launcher/index.html", "file:///home/u/frame.html", true},
      {"file://", "file://", true},
      {"file:///x.html", "http://localhost", false},
      {"null", "null", false},
      {"null", "http://launcher.example.com", false},
      {"", "", false},
      {"data:text/html,x", "data:text/html,x", false},
      {"about:blank", "about:blank", false},
      {"blob:http://a.example.com/5f1d", "http://a.example.com", false},
      {"launcher.example.com", "launcher.example.com", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameSite(c.a, c.b), c.same_site) << c.a << " and " << c.b;
    EXPECT_EQ(IsSameSite(c.b, c.a), c.same_site) << c.b << " and " << c.a;
  }
}

}  // namespace
