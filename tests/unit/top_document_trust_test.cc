// Whose doing the top document of the launcher's view is: the launcher page's own navigations
// and those of frames of its site count, a page that a frame of another site brought into the
// top does not, told apart by the Referer of the navigation and the user's presses in frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api/top_document_trust.h"
#include "platform/api/web_address.h"

namespace {

using platform::ScriptCaller;
using platform::TopDocumentTrust;

constexpr char kLauncher[] = "https://launcher.example.test/micro";
constexpr char kLauncherOrigin[] = "https://launcher.example.test";
constexpr char kGame[] = "https://game.publisher.test/play?fullscn=1";
constexpr char kAd[] = "https://ads.other.test/banner";
constexpr char kAdPage[] = "https://ads.other.test/landing";

const ScriptCaller kAdFrame{false, "https://ads.other.test", {kLauncherOrigin}};
const ScriptCaller kPassportFrame{false, "https://passport.example.test", {kLauncherOrigin}};

// The product's rule in these tests: frames of the launcher's site are its own.
bool OfLauncherSite(const ScriptCaller& frame) {
  return platform::IsSameSite(frame.origin, kLauncherOrigin);
}

// The launcher's view once the program's own page has loaded.
TopDocumentTrust LauncherShown() {
  TopDocumentTrust trust(OfLauncherSite);
  trust.OnOwnLoad();
  trust.OnTopResponse(kLauncher, "");
  trust.OnTopCommitted(kLauncher);
  return trust;
}

// `trust` after a top navigation to `uri` whose request has `referrer`.
void Navigate(TopDocumentTrust& trust, const std::string& uri, const std::string& referrer) {
  trust.OnTopResponse(uri, referrer);
  trust.OnTopCommitted(uri);
}

TEST(TopDocumentTrustTest, NothingCountsBeforeTheProgramsOwnPage) {
  TopDocumentTrust trust(OfLauncherSite);
  EXPECT_FALSE(trust.Trusted());
  Navigate(trust, kAdPage, "");
  EXPECT_FALSE(trust.Trusted());
  EXPECT_TRUE(LauncherShown().Trusted());
}

TEST(TopDocumentTrustTest, TopNavigationsCountByWhoStartedThem) {
  struct Case {
    const char* what;
    std::vector<ScriptCaller> pressed;  // frames the user pressed in before the navigation
    std::string uri;
    std::string referrer;
    bool trusted;
  };
  const Case cases[] = {
      {"the page's own, to a game of another site", {}, kGame, kLauncher, true},
      {"the page's own after a press in an ad", {kAdFrame}, kGame, kLauncher, true},
      {"a frame of the page's site",
       {kPassportFrame},
       kGame,
       "https://passport.example.test/",
       true},
      {"the page's own without a Referer", {}, kGame, "", true},
      {"without a Referer after a press in a frame of the site", {kPassportFrame}, kGame, "", true},
      {"an ad's, after a press in it", {kAdFrame}, kAdPage, kAd, false},
      {"an ad's, hiding its Referer", {kAdFrame}, kAdPage, "", false},
      {"an ad's, carrying the marker", {kAdFrame}, kGame, kAd, false},
      {"a sandboxed frame's, hiding its Referer",
       {{false, "null", {kLauncherOrigin}}},
       kAdPage,
       "",
       false},
      {"an ad's, back to the launcher page itself", {kAdFrame}, kLauncher, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopDocumentTrust trust = LauncherShown();
    for (const ScriptCaller& frame : c.pressed) trust.OnFrameActivated(frame);
    Navigate(trust, c.uri, c.referrer);
    EXPECT_EQ(trust.Trusted(), c.trusted);
  }
}

TEST(TopDocumentTrustTest, WhatAPageBroughtInLeadsToStaysUntrustedUntilTheProgramsOwnLoad) {
  TopDocumentTrust trust = LauncherShown();
  trust.OnFrameActivated(kAdFrame);
  Navigate(trust, kAdPage, kAd);
  ASSERT_FALSE(trust.Trusted());
  Navigate(trust, kGame, kAdPage);
  EXPECT_FALSE(trust.Trusted());
  Navigate(trust, kLauncher, kGame);  // even to the launcher's site
  EXPECT_FALSE(trust.Trusted());
  // The program loads its page again (after a crash, say).
  trust.OnOwnLoad();
  Navigate(trust, kLauncher, "");
  EXPECT_TRUE(trust.Trusted());
}

TEST(TopDocumentTrustTest, PressesCountForTheDocumentTheyWereMadeIn) {
  TopDocumentTrust trust = LauncherShown();
  trust.OnFrameActivated(kAdFrame);
  Navigate(trust, "https://launcher.example.test/news", kLauncher);
  ASSERT_TRUE(trust.Trusted());
  // A new document: the press in the old one's ad no longer stands for anything.
  Navigate(trust, kGame, "");
  EXPECT_TRUE(trust.Trusted());
}

TEST(TopDocumentTrustTest, TheErrorPagesRetriesAreAsTrustedAsTheLoadThatFailed) {
  // The program's own first load fails (no response); the error page's retry gets one.
  TopDocumentTrust first(OfLauncherSite);
  first.OnOwnLoad();
  Navigate(first, kLauncher, "");
  EXPECT_TRUE(first.Trusted());

  // An ad's navigation fails; its retry, without a Referer, stays the ad's.
  TopDocumentTrust trust = LauncherShown();
  trust.OnFrameActivated(kAdFrame);
  Navigate(trust, kAdPage, "");
  EXPECT_FALSE(trust.Trusted());
}

TEST(TopDocumentTrustTest, DocumentsWithoutAResponseKeepTheTrustOfTheSiteTheyStayOn) {
  TopDocumentTrust trust = LauncherShown();
  trust.OnTopCommitted("https://launcher.example.test/news");  // from the back-forward cache
  EXPECT_TRUE(trust.Trusted());
  trust.OnTopCommitted("about:blank");
  EXPECT_FALSE(trust.Trusted());
}

}  // namespace
