// Which addresses pages may hand to the user's default browser, and how often: web addresses
// only, one for each click or key press, one a second at most.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/api/browser_launch_gate.h"
#include "platform/api/web_address.h"

namespace {

using platform::BrowserLaunchGate;
using Verdict = BrowserLaunchGate::Verdict;
using std::chrono::milliseconds;

// The cases fix the rules: the scheme matches in any letter case, it must be followed by // and a
// host, and a space, line break or NUL anywhere refuses the whole string rather than being trimmed
// or cut off.
TEST(IsWebAddress, OnlyHttpAndHttpsAddressesWithAHost) {
  struct Case {
    std::string url;
    bool expected;
  };
  // The last case is built with an explicit length of 22, so the NUL byte after the 21-character
  // address stays inside the string; read as a plain C string it would end at the NUL and be a
  // valid address.
  const std::vector<Case> cases = {
      {"http://example.test/", true},
      {"https://example.test/download?file=a.zip", true},
      {"HTTPS://EXAMPLE.TEST/", true},
      {"Http://127.0.0.1:8080/x", true},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>1</script>", false},
      {"blob:https://example.test/0b1e", false},
      {"about:blank", false},
      {"ftp://example.test/", false},
      {"httpx://example.test/", false},
      {"http:example.test", false},
      {"http://", false},
      {"", false},
      {"example.test", false},
      {" https://example.test/", false},
      {"https://example.test/a b", false},
      {"https://example.test/\nhttps://other.test/", false},
      {std::string("https://example.test/\0x", 22), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsWebAddress(c.url), c.expected) << c.url;
  }
}

// One step of a scenario: a gesture, or a page asking to open `url`, at `at` milliseconds.
struct Step {
  int at;
  const char* url;  // null: the user clicks or presses a key
  // Defaults to kLaunch so a launching step can leave it out; gesture steps never read it.
  Verdict expected = Verdict::kLaunch;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

// Steps are told apart by comparing url against this null pointer, so an address step must never
// have a null url.
constexpr const char* kGesture = nullptr;
constexpr const char* kWeb = "https://example.test/popup";

// In the fourth scenario the launch at 10 ms starts the interval: the later gesture's asks at 310
// and 1009 ms are kTooSoon, and the one at 1010 ms, exactly 1000 ms on, launches. A gesture
// likewise still counts after exactly 5000 ms (0 to 5000) but not after 5001 ms (6000 to 11001).
// The first scenarios show that gestures do not add up and that a spent gesture stays spent.
TEST(BrowserLaunchGate, OneLaunchPerGestureAndOneASecond) {
  const std::vector<Scenario> scenarios = {
      {"nothing without a gesture", {{0, kWeb, Verdict::kNoGesture}}},
      {"a storm from one click launches once",
       {{0, kGesture},
        {10, kWeb},
        {11, kWeb, Verdict::kNoGesture},
        {12, kWeb, Verdict::kNoGesture},
        {1500, kWeb, Verdict::kNoGesture}}},
      {"several gestures before the page asks still give one launch",
       {{0, kGesture},
        {5, kGesture},
        {10, kGesture},
        {20, kWeb},
        {1100, kWeb, Verdict::kNoGesture}}},
      {"each later click gives one more",
       {{0, kGesture},
        {10, kWeb},
        {2000, kGesture},
        {2010, kWeb},
        {2020, kWeb, Verdict::kNoGesture}}},
      {"a second click within the second waits for the interval",
       {{0, kGesture},
        {10, kWeb},
        {300, kGesture},
        {310, kWeb, Verdict::kTooSoon},
        {1009, kWeb, Verdict::kTooSoon},
        {1010, kWeb},
        {1020, kWeb, Verdict::kNoGesture}}},
      {"a gesture lasts five seconds",
       {{0, kGesture}, {5000, kWeb}, {6000, kGesture}, {11001, kWeb, Verdict::kNoGesture}}},
      {"refused addresses leave the gesture unused",
       {{0, kGesture},
        {1, "javascript:open()", Verdict::kNotWebAddress},
        {2, "file:///home/user/.bashrc", Verdict::kNotWebAddress},
        {3, "data:text/html,x", Verdict::kNotWebAddress},
        {4, kWeb}}},
      {"refused addresses are refused with a gesture at hand",
       {{0, kGesture}, {1, "about:blank", Verdict::kNotWebAddress}}},
  };
  // Starting an hour past the clock's zero point keeps every step's time apart from a default time
  // point.
  const auto start = BrowserLaunchGate::Clock::time_point() + std::chrono::hours(1);
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // A fresh gate for each scenario, so no gesture or earlier launch carries over from the one
    // before.
    BrowserLaunchGate gate;
    for (const Step& step : scenario.steps) {
      const auto now = start + milliseconds(step.at);
      if (step.url == kGesture) {
        gate.OnUserGesture(now);
      } else {
        EXPECT_EQ(gate.Admit(step.url, now), step.expected) << step.url << " at " << step.at;
      }
    }
  }
}

}  // namespace
