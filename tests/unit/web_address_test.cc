// Which frames count as the launcher page's own site, and which addresses the game window may
// show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api/web_address.h"

namespace {

using platform::IsGameAddress;
using platform::IsSameSite;
using platform::MayGamePageGoTo;
using platform::MayUseExternal;
using platform::ScriptCaller;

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

TEST(WebAddressTest, ExternalIsForTheTopDocumentAndFramesOfItsSite) {
  constexpr char kLauncher[] = "http://launcher.example.test";
  struct Case {
    const char* what;
    ScriptCaller caller;
    bool may_use;
  };
  const Case cases[] = {
      {"top document", {true, kLauncher, {}}, true},
      {"top document of an opaque origin", {true, "null", {}}, true},
      {"frame of the same site", {false, "http://passport.example.test", {kLauncher}}, true},
      {"frame of the same origin", {false, kLauncher, {kLauncher}}, true},
      {"frame of another site", {false, "http://ads.other.test", {kLauncher}}, false},
      {"sandboxed frame", {false, "null", {kLauncher}}, false},
      {"same-site frame inside one of another site",
       {false, "http://passport.example.test", {"http://ads.other.test", kLauncher}},
       false},
      {"same-site frame inside a sandboxed one", {false, kLauncher, {"null", kLauncher}}, false},
      {"same-site frame inside a same-site one",
       {false, "http://passport.example.test", {"http://www.example.test", kLauncher}},
       true},
      {"frame without ancestors", {false, kLauncher, {}}, false},
      {"frame of an opaque top document", {false, "null", {"null"}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayUseExternal(c.caller), c.may_use) << c.what;
  }
}

TEST(WebAddressTest, GameAddressesAreWebAddressesAndLocalFilesOnlyForLocalLaunchers) {
  constexpr char kWebLauncher[] = "https://launcher.example.com/micro";
  constexpr char kLocalLauncher[] = "file:///opt/kelvarin/demo/launcher/index.html";
  struct Case {
    const char* url;
    const char* launcher;
    bool opens;
  };
  const Case cases[] = {
      {"http://game.example.com/play", kWebLauncher, true},
      {"HTTPS://Game.Example.com:8443/p?x=1#f", kWebLauncher, true},
      {"http://127.0.0.1:8001/game", kWebLauncher, true},
      {"http://[::1]/game", kWebLauncher, true},
      {"http://xn--e1afmkfd.xn--p1ai/", kWebLauncher, true},
      {"https://game.example.com/", kLocalLauncher, true},
      {"file:///opt/kelvarin/demo/game/index.html", kLocalLauncher, true},
      // Local files from a web page, and everything that is no web address.
      {"file:///etc/passwd", kWebLauncher, false},
      {"FILE:///etc/passwd", kWebLauncher, false},
      {"file:///etc/passwd", "", false},
      {"javascript:alert(1)", kWebLauncher, false},
      {"javascript:alert(1)", kLocalLauncher, false},
      {"data:text/html,<p>game</p>", kWebLauncher, false},
      {"about:blank", kWebLauncher, false},
      {"blob:https://launcher.example.com/5f1d", kWebLauncher, false},
      {"ftp://files.example.com/game", kWebLauncher, false},
      {"", kWebLauncher, false},
      {"42", kWebLauncher, false},
      {"[object Object]", kWebLauncher, false},
      {"http://", kWebLauncher, false},
      {"http:game.example.com", kWebLauncher, false},
      {"//game.example.com/play", kWebLauncher, false},
      {"http://game example.com/", kWebLauncher, false},
      {" http://game.example.com/", kWebLauncher, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsGameAddress(c.url, c.launcher), c.opens) << c.url << " from " << c.launcher;
  }
}

TEST(WebAddressTest, AGamePageMayGoToGameAddressesAndTheEmptyPageOnly) {
  constexpr char kWebGame[] = "https://game.example.com/play";
  constexpr char kLocalGame[] = "file:///opt/kelvarin/demo/game/index.html";
  struct Case {
    const char* url;
    const char* game;
    bool goes;
  };
  const Case cases[] = {
      {"https://other.example.net/next", kWebGame, true},
      {"http://127.0.0.1:8001/game", kWebGame, true},
      {"about:blank", kWebGame, true},
      {"about:blank", kLocalGame, true},
      {"file:///opt/kelvarin/demo/game/level2.html", kLocalGame, true},
      {"https://game.example.com/", kLocalGame, true},
      // A web game page cannot make itself a local file, nor a page of its own making.
      {"file:///etc/passwd", kWebGame, false},
      {"data:text/html,<p>game</p>", kWebGame, false},
      {"data:text/html,<p>game</p>", kLocalGame, false},
      {"blob:https://game.example.com/5f1d", kWebGame, false},
      {"about:srcdoc", kWebGame, false},
      {"about:config", kWebGame, false},
      {"javascript:alert(1)", kWebGame, false},
      {"", kWebGame, false},
      {"http://", kWebGame, false},
      // Before the program has opened a game page the view holds none to judge by.
      {"file:///etc/passwd", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayGamePageGoTo(c.url, c.game), c.goes) << c.url << " from " << c.game;
  }
}

}  // namespace
