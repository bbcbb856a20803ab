// Which frames of the launcher page may call window.external, and how refusals are logged.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "launcher/external_callers.h"

namespace {

using platform::ScriptCaller;

// A top document may call whatever its origin, even an opaque one. A frame may call only when its
// ancestors are listed, none of them is opaque, and it and every ancestor share the top document's
// site, as passport and www do with launcher under example.test.
TEST(ExternalCallersTest, ExternalIsForTheTopDocumentAndFramesOfItsSite) {
  constexpr char kLauncher[] = "http://launcher.example.test";
  struct Case {
    const char* what;
    // The top-document flag, the caller's origin, then its ancestors' origins, nearest first with
    // the top document's last.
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

TEST(ExternalCallersTest, RefusalsAreLoggedOncePerOrigin) {
  constexpr char kTop[] = "https://launcher.example.com";
  const ScriptCaller ads{false, "https://ads.other.net", {kTop}};
  const ScriptCaller sandboxed{false, "null", {kTop}};
  const ScriptCaller passport{false, "https://passport.example.com", {kTop}};
  ExternalCallerGate gate;

  // Stderr is captured across all the calls so the log can be counted afterwards.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(gate.Admits(ads));
    EXPECT_FALSE(gate.Admits(sandboxed));
  }
  EXPECT_TRUE(gate.Admits(passport));
  const std::string log = testing::internal::GetCapturedStderr();

  const auto count = [&log](const std::string& text) {
    std::size_t found = 0;
    // Searching on from one past each match counts every occurrence, overlapping ones included.
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
    return found;
  };
  // Six refusals from two origins give two lines, and the admitted passport frame adds none.
  EXPECT_EQ(count("\n"), 2u) << log;
  // A line names the refused frame's origin and the top page's origin, each quoted.
  EXPECT_EQ(count("frame of \"https://ads.other.net\" in a page of \"" + std::string(kTop)), 1u)
      << log;
  EXPECT_EQ(count("frame of \"null\""), 1u) << log;
}

}  // namespace
