// The engine-neutral rules of the built-in error page: which load errors it stands in for, how
// its data is written into the page, and how many reloads a crashing page gets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/api/page_failure.h"

namespace {

using platform::PageFailure;

// ClassifyLoadError maps an error domain and code to a kind of error page, or to nothing when no
// page should replace the load. The same code can give different answers by domain. Code 302 gives
// nothing under the network domain but kUnreachable under a domain this function does not know.
TEST(ClassifyLoadError, LoadsStoppedOnPurposeShowNoErrorPage) {
  struct Case {
    const char* domain;
    int code;
    std::optional<PageFailure> expected;
  };
  const std::vector<Case> cases = {
      // Stopped or taken over: a new navigation, a download, a plug-in, a cancelled request.
      {"WebKitNetworkError", 302, std::nullopt},
      {"WebKitPolicyError", 100, std::nullopt},
      {"WebKitPolicyError", 102, std::nullopt},
      {"WebKitPluginError", 204, std::nullopt},
      {"g-io-error-quark", 19, std::nullopt},
      // Pages that cannot be shown.
      {"g-io-error-quark", 39, PageFailure::kUnreachable},  // connection refused
      {"g-resolver-error-quark", 0, PageFailure::kUnreachable},
      {"g-io-error-quark", 1, PageFailure::kUnreachable},  // no such file
      {"WebKitNetworkError", 399, PageFailure::kUnreachable},
      {"WebKitPolicyError", 101, PageFailure::kUnreachable},  // an address it cannot show
      {"WebKitPolicyError", 103, PageFailure::kUnreachable},  // a restricted port
      {"g-io-error-quark", 24, PageFailure::kTimedOut},
      {"g-tls-error-quark", 0, PageFailure::kInsecure},
      {"g-tls-error-quark", 3, PageFailure::kInsecure},
      {"some-other-domain", 302, PageFailure::kUnreachable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ClassifyLoadError(c.domain, c.code), c.expected)
        << c.domain << " " << c.code;
  }
}

TEST(JsonString, EscapesWhatCouldEndTheStringOrTheScriptElement) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"launcher.example.com", R"("launcher.example.com")"},
      {"", R"("")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"</script><script>alert(1)</script>",
       R"("\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e")"},
      {"<!--", R"("\u003c!--")"},
      {"a&amp;b", R"("a\u0026amp;b")"},
      {std::string("line\nbreak\ttab\x01\x7f", 16), R"("line\nbreak\u0009tab\u0001\u007f")"},
      {"启动器.例子", R"("启动器.例子")"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::JsonString(c.text), c.expected) << c.text;
}

TEST(ComposeErrorPage, FillsTheDataElementWithKindHostAndTextsAsJson) {
  const platform::ErrorPageTexts texts{
      .unreachable = {"U", "u"},
      .timed_out = {"T", "t"},
      .insecure = {"I<", "i&"},
      .crashed = {"C", "c"},
      .retry = "R",
      .too_large = {"L", "l"},
      .clear_and_retry = "X",
  };
  const std::string page =
      R"(<script type="application/json">{/*failure*/}</script><p>{/*failure*/}</p>)";
  EXPECT_EQ(
      platform::ComposeErrorPage(page, PageFailure::kInsecure, "bad</script>.test", texts),
      R"(<script type="application/json">{"kind":"insecure","host":"bad\u003c/script\u003e.test",)"
      R"("title":"I\u003c","message":"i\u0026","retry":"R"})"
      R"(</script><p>{/*failure*/}</p>)");
  struct Case {
    PageFailure failure;
    const char* kind;
    const char* title;
    const char* message;
  };
  // Kinds are written in lower case with hyphens, e.g. kTimedOut becomes "timed-out". An empty
  // host is kept as an empty string rather than left out.
  for (const Case& c : {Case{PageFailure::kUnreachable, "unreachable", "U", "u"},
                        Case{PageFailure::kTimedOut, "timed-out", "T", "t"},
                        Case{PageFailure::kCrashed, "crashed", "C", "c"}}) {
    EXPECT_EQ(platform::ComposeErrorPage("{/*failure*/}", c.failure, "", texts),
              std::string(R"({"kind":")") + c.kind + R"(","host":"","title":")" + c.title +
                  R"(","message":")" + c.message + R"(","retry":"R"})");
  }
  // A refused request's page: its button clears the site's data, and gives the token back.
  EXPECT_EQ(platform::ComposeErrorPage("{/*failure*/}", PageFailure::kTooLarge, "a.test", texts,
                                       "0f1e-2d3c"),
            R"({"kind":"too-large","host":"a.test","title":"L","message":"l","retry":"X",)"
            R"("token":"0f1e-2d3c"})");
}

// Status 431 counts as refused for header size whatever its body. Status 400 counts only when the
// body names an oversized header or cookie, in any letter case. Other statuses never count, even
// with the same words.
TEST(IsRefusedForHeaderSize, Answers431AndTheServersWordsFor400) {
  struct Case {
    int status;
    const char* body;
    bool refused;
  };
  const Case cases[] = {
      {431, "", true},
      {431, "<h1>Line too long</h1>", true},
      {400,
       "<html>\r\n<head><title>400 Request Header Or Cookie Too Large</title></head>\r\n"
       "<body>\r\n<center><h1>400 Bad Request</h1></center>\r\n",
       true},
      {400, "<p>Size of a request header field exceeds server limit.</p>", true},
      {400, "REQUEST HEADER FIELDS TOO LARGE", true},
      {400, "<h1>400 Bad Request</h1><p>missing parameter: id</p>", false},
      {400, "", false},
      {413, "Request Entity Too Large", false},
      {200, "request header or cookie too large", false},
      {500, "Request Header Or Cookie Too Large", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsRefusedForHeaderSize(c.status, c.body), c.refused)
        << c.status << " " << c.body;
  }
}

// TryReload grants a reload only while fewer than three granted reloads fall within the last 60
// seconds, and refused crashes are not recorded. Take the second case: at 59.9 s three grants are
// still inside the window. At 60 s the one from 0 s is 60 s old and no longer counts, so that
// crash is granted.
TEST(CrashReloadBudget, AtMostThreeReloadsWithinAnySixtySeconds) {
  struct Case {
    const char* name;
    std::vector<double> crashes;  // seconds from the first
    std::vector<bool> reloads;
  };
  const std::vector<Case> cases = {
      {"five in a row", {0, 1, 2, 3, 4}, {true, true, true, false, false}},
      {"the oldest leaves the window at 60 s",
       {0, 1, 2, 59.9, 60},
       {true, true, true, false, true}},
      {"spread out", {0, 30, 59, 90, 120, 150}, {true, true, true, true, true, true}},
      // Refused crashes do not count: the next reload is due once the granted ones are old.
      {"refusals do not push the window on",
       {0, 10, 20, 30, 40, 50, 61},
       {true, true, true, false, false, false, true}},
  };
  for (const Case& c : cases) {
    platform::CrashReloadBudget budget;
    const auto start = platform::CrashReloadBudget::Clock::time_point{} + std::chrono::hours(1);
    std::vector<bool> granted;
    for (double at : c.crashes) {
      // Fractional seconds become clock ticks through duration_cast, which truncates toward zero.
      granted.push_back(
          budget.TryReload(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(at))));
    }
    EXPECT_EQ(granted, c.reloads) << c.name;
  }
}

}  // namespace
