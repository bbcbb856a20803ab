// Which addresses the game window may show, and where its page may take it.
#include "game/game_address.h"

#include <gtest/gtest.h>

namespace {

// A web address needs http or https in any letter case, then // and a host, which may be an IPv6
// literal or punycode, with nothing trimmed. File: addresses open only when the launcher itself is
// a file: address, so an empty launcher refuses them, and other schemes are refused from either
// launcher.
TEST(GameAddressTest, GameAddressesAreWebAddressesAndLocalFilesOnlyForLocalLaunchers) {
  constexpr char kWebLauncher[] = "https://launcher.example.com/micro";
  // A file: launcher is what lets file: game addresses through in the cases below.
  constexpr char kLocalLauncher[] = "file:///opt/kelvarin/demo/launcher/index.html";
  struct Case {
    const char* url;
    const char* launcher;
    bool opens;
  };
  // 42 and [object Object] are what a number or an object turned to text look like; neither has a
  // scheme.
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

// Unlike IsGameAddress, this allows about:blank, but no other about: page. File: is allowed only
// when the current game page is a file: address, and data: is refused even then.
TEST(GameAddressTest, AGamePageMayGoToGameAddressesAndTheEmptyPageOnly) {
  constexpr char kWebGame[] = "https://game.example.com/play";
  // A file: game page may move to other file: addresses and to web ones.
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
  // Each failure prints the address and the page it was judged against.
  for (const Case& c : cases) {
    EXPECT_EQ(MayGamePageGoTo(c.url, c.game), c.goes) << c.url << " from " << c.game;
  }
}

}  // namespace
