// The behaviour around a web view's pages that does not depend on the engine, run on the headless
// backend's engine port with a clock the test moves: which failures bring the error page and what
// it does while shown, the recovery of a page stuck in its script, the crash budget, and the
// token of the button that clears a refused site's data.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/page_failures.h"
#include "platform/api/recovering_loads.h"
#include "platform/api/web_view_backend.h"
#include "platform/headless/headless_web_engine.h"

namespace {

using namespace std::chrono_literals;
using platform::PageFailures;
using platform::ProcessEnd;
using platform::RecoveringLoads;
using platform::headless::HeadlessWebEngine;
using platform::headless::ManualTimers;

constexpr char kGame[] = "https://game.publisher.test/play";
// The page's data, and nothing else, so that a test reads what the page was given.
const std::string kPageTemplate(platform::kErrorPageDataPlaceholder);

// The value of `field` (a JSON string) in the error page's data; nothing when it has none.
std::optional<std::string> Field(const std::string& page, const std::string& field) {
  const std::string key = "\"" + field + "\":\"";
  const std::size_t at = page.find(key);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  return page.substr(start, page.find('"', start) - start);
}

// One web view: its engine, its clock, and the behaviour around it, wired as a backend wires them.
struct View {
  View() {
    texts.retry = "retry";
    texts.clear_and_retry = "clear";
    // As the engine reports it: the product hears of an ended process when the view says so.
    engine.OnProcessEnded([this](ProcessEnd end) {
      if (failures.AfterProcessEnded(end)) ++product_reloads;
    });
  }

  // The engine's events of a load of `uri` that starts, and commits with `status`.
  void StartLoad(const std::string& uri) {
    engine.SetUri(uri);
    loads.OnLoadStarted();
    failures.OnLoadStarted();
    failures.OnMainResourceStarted(uri);
  }
  void Commit(int status = 200) {
    engine.SetResponse(status, "");
    failures.OnLoadCommitted();
  }
  // The engine puts up the error page the view was given.
  void ErrorPageComesUp() {
    loads.OnLoadStarted();
    failures.OnLoadStarted();
    failures.OnLoadCommitted();
  }
  std::optional<std::string> ShownKind() const {
    if (engine.alternate_loads() == 0) return std::nullopt;
    return Field(engine.alternate_html(), "kind");
  }
  std::string Token() const { return Field(engine.alternate_html(), "token").value_or(""); }

  HeadlessWebEngine engine;
  ManualTimers timers;
  platform::ErrorPageTexts texts;
  RecoveringLoads loads{engine, timers};
  PageFailures failures{engine, loads, timers, kPageTemplate, texts, true};
  int product_reloads = 0;
};

TEST(PageFailures, EachFailureShowsItsErrorPageWhichRetriesAsItShould) {
  struct Case {
    const char* name;
    std::function<void(View&)> fail;
    std::optional<std::string> kind;  // nothing: no error page
    bool retries_by_itself;
  };
  const std::vector<Case> cases = {
      {"connection refused",
       [](View& v) {
         v.StartLoad(kGame);
         EXPECT_TRUE(v.failures.OnLoadFailed(kGame, "g-io-error-quark", 39, "refused"));
       },
       "unreachable", true},
      {"a load stopped for a download",
       [](View& v) {
         v.StartLoad(kGame);
         EXPECT_FALSE(v.failures.OnLoadFailed(kGame, "WebKitPolicyError", 100, "download"));
       },
       std::nullopt, false},
      {"an invalid certificate",
       [](View& v) {
         v.StartLoad(kGame);
         v.failures.OnCertificateRefused(kGame);
       },
       "insecure", true},
      {"no response in time",
       [](View& v) {
         v.StartLoad(kGame);
         v.timers.Advance(platform::kPageResponseTimeout - 1ms);
         EXPECT_EQ(v.engine.alternate_loads(), 0);
         v.timers.Advance(1ms);
       },
       "timed-out", true},
      {"a response in time",
       [](View& v) {
         v.StartLoad(kGame);
         v.timers.Advance(1s);
         v.Commit();
         v.timers.Advance(platform::kPageResponseTimeout);
       },
       std::nullopt, false},
      {"a port the engine refuses, shown as about:blank",
       [](View& v) {
         v.StartLoad("http://game.publisher.test:9/");
         v.engine.SetUri("about:blank");
         v.Commit();
       },
       "unreachable", true},
      {"431: refused for the size of the request",
       [](View& v) {
         v.StartLoad(kGame);
         v.Commit(431);
       },
       "too-large", false},
      {"400 that says the cookies are too large",
       [](View& v) {
         v.StartLoad(kGame);
         v.Commit(400);
         v.engine.SetResponse(400, "<h1>400 Request Header Or Cookie Too Large</h1>");
         v.failures.OnLoadFinished();
         EXPECT_EQ(v.engine.alternate_loads(), 0) << "before the body is read";
         EXPECT_TRUE(v.engine.FinishBodyReads());
       },
       "too-large", false},
      {"any other 400",
       [](View& v) {
         v.StartLoad(kGame);
         v.Commit(400);
         v.engine.SetResponse(400, "<h1>Bad Request</h1>");
         v.failures.OnLoadFinished();
         v.engine.FinishBodyReads();
       },
       std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View v;
    c.fail(v);
    EXPECT_EQ(v.ShownKind(), c.kind);
    if (!c.kind) {
      EXPECT_TRUE(v.failures.ShouldReport());
      continue;
    }
    // Shown under the failed address, and none of its reports reach the product.
    EXPECT_NE(v.engine.alternate_uri().find("game.publisher.test"), std::string::npos);
    EXPECT_FALSE(v.failures.ShouldReport());
    v.ErrorPageComesUp();
    EXPECT_FALSE(v.failures.ShouldReport());
    const std::size_t loads_before = v.engine.loads().size();
    v.timers.Advance(platform::kErrorPageRetryInterval);
    EXPECT_EQ(v.engine.loads().size(), loads_before + (c.retries_by_itself ? 1 : 0));
    if (c.retries_by_itself) {
      EXPECT_EQ(v.engine.loads().back(), v.engine.alternate_uri());
    }
  }
}

TEST(PageFailures, TheShownErrorPageRetriesOnItsButtonAndWhenTheNetworkComesBack) {
  View v;
  v.StartLoad(kGame);
  v.failures.OnLoadFailed(kGame, "g-resolver-error-quark", 0, "no such host");
  // The button counts only once the page is up.
  v.failures.OnRetryPressed();
  EXPECT_TRUE(v.engine.loads().empty());
  v.ErrorPageComesUp();
  v.failures.OnRetryPressed();
  ASSERT_EQ(v.engine.loads(), std::vector<std::string>{kGame});

  // The retry fails as well: the page comes back, and the network's return retries it.
  v.StartLoad(kGame);
  v.failures.OnLoadFailed(kGame, "g-resolver-error-quark", 0, "no such host");
  v.ErrorPageComesUp();
  v.failures.OnNetworkChanged(true);  // no change: it was up
  EXPECT_EQ(v.engine.loads().size(), 1u);
  v.failures.OnNetworkChanged(false);
  v.failures.OnNetworkChanged(true);
  EXPECT_EQ(v.engine.loads().size(), 2u);

  // A page that loads leaves the error page behind: its reports count again, no retry follows.
  v.StartLoad(kGame);
  v.Commit();
  EXPECT_TRUE(v.failures.ShouldReport());
  v.timers.Advance(platform::kErrorPageRetryInterval * 2);
  EXPECT_EQ(v.engine.loads().size(), 2u);

  // An invalid certificate is never retried by the button.
  v.StartLoad(kGame);
  v.failures.OnCertificateRefused(kGame);
  v.ErrorPageComesUp();
  v.failures.OnRetryPressed();
  EXPECT_EQ(v.engine.loads().size(), 2u);
}

TEST(PageFailures, OnlyTheTokenOfTheShownPageClearsTheSiteOnce) {
  View v;
  v.StartLoad("https://www.publisher.test/play");
  v.Commit(431);
  v.ErrorPageComesUp();
  const std::string first = v.Token();
  ASSERT_FALSE(first.empty());

  v.failures.OnClearPressed("");
  v.failures.OnClearPressed(first + "x");
  EXPECT_TRUE(v.engine.cleared_sites().empty());

  v.failures.OnClearPressed(first);
  v.failures.OnClearPressed(first);  // used up
  EXPECT_EQ(v.engine.cleared_sites(), std::vector<std::string>{"publisher.test"});
  EXPECT_TRUE(v.engine.loads().empty()) << "not before the site's data is gone";
  // Loaded again once the clearing ends, even when it failed.
  ASSERT_TRUE(v.engine.FinishSiteClearing("the store is busy"));
  EXPECT_EQ(v.engine.loads(), std::vector<std::string>{"https://www.publisher.test/play"});

  // Refused again: a new showing, a new token; the old one counts no more.
  v.StartLoad("https://www.publisher.test/play");
  v.Commit(431);
  v.ErrorPageComesUp();
  const std::string second = v.Token();
  EXPECT_NE(second, first);
  v.failures.OnClearPressed(first);
  EXPECT_EQ(v.engine.cleared_sites().size(), 1u);
  v.failures.OnClearPressed(second);
  EXPECT_EQ(v.engine.cleared_sites().size(), 2u);
}

TEST(PageFailures, ACrashingPageIsReloadedWithinItsBudgetThenGetsTheErrorPage) {
  View v;
  v.StartLoad(kGame);
  v.Commit();
  for (int crash = 0; crash < 3; ++crash) {
    EXPECT_TRUE(v.failures.AfterProcessEnded(ProcessEnd::kCrashed)) << crash;
    v.timers.Advance(10s);
  }
  EXPECT_FALSE(v.failures.AfterProcessEnded(ProcessEnd::kExceededMemory));
  EXPECT_EQ(v.ShownKind(), "crashed");
  v.ErrorPageComesUp();
  // No retry of its own: the page would only crash again.
  v.timers.Advance(platform::kErrorPageRetryInterval);
  EXPECT_TRUE(v.engine.loads().empty());
  // A related view's recovery ended the shared process: reloaded, and no crash is counted.
  v.StartLoad(kGame);
  v.Commit();
  EXPECT_TRUE(v.failures.AfterProcessEnded(ProcessEnd::kEndedByProgram));
  // Once the first crash is a minute old, a crash is reloaded again.
  v.timers.Advance(platform::CrashReloadBudget::kWindow - 30s);
  EXPECT_TRUE(v.failures.AfterProcessEnded(ProcessEnd::kCrashed));
}

TEST(RecoveringLoads, AStuckPageGetsAFreshProcessAfterTheGrace) {
  View v;
  v.engine.SetUri(kGame);
  v.loads.Load(kGame);
  EXPECT_EQ(v.engine.loads(), std::vector<std::string>{kGame});
  v.timers.Advance(platform::kStuckReloadGrace - 1ms);
  EXPECT_EQ(v.engine.terminations(), 0);
  v.timers.Advance(1ms);
  EXPECT_EQ(v.engine.terminations(), 1);
  EXPECT_EQ(v.engine.loads(), (std::vector<std::string>{kGame, kGame}));
  // The view's own recovery is no crash, and it loads the page itself.
  EXPECT_EQ(v.product_reloads, 0);
  v.timers.Advance(platform::kStuckReloadGrace * 10);
  EXPECT_EQ(v.engine.terminations(), 1);

  // A page that takes the load up in time keeps its process.
  v.loads.Load(kGame);
  v.timers.Advance(platform::kStuckReloadGrace / 2);
  v.StartLoad(kGame);
  v.timers.Advance(platform::kStuckReloadGrace * 2);
  EXPECT_EQ(v.engine.terminations(), 1);

  // One the engine already finds unresponsive is ended at once.
  v.engine.SetResponsive(false);
  v.loads.Load(kGame);
  EXPECT_EQ(v.engine.terminations(), 2);
  EXPECT_EQ(v.engine.loads().back(), kGame);
  EXPECT_EQ(v.timers.Pending(), 1u) << "only the response timer of the load started above";
  EXPECT_EQ(v.product_reloads, 0);
}

TEST(RecoveringLoads, ReloadsTheDocumentWhenOnlyItsFragmentWouldMove) {
  struct Case {
    const char* shown;
    const char* asked;
    int reloads;
  };
  const Case cases[] = {
      {"https://game.test/play", "https://game.test/play", 0},
      {"https://game.test/play#a", "https://game.test/play#b", 1},
      {"https://game.test/play", "https://game.test/play#top", 1},
      {"https://game.test/play#a", "https://game.test/play#a", 0},
      {"https://game.test/other", "https://game.test/play#a", 0},
      {"", "https://game.test/play#a", 0},
  };
  for (const Case& c : cases) {
    View v;
    v.engine.SetUri(c.shown);
    v.loads.Load(c.asked);
    EXPECT_EQ(v.engine.reloads(), c.reloads) << c.shown << " -> " << c.asked;
  }
}

}  // namespace
