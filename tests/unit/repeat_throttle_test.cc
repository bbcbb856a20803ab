// Lines that repeat: one of each kind a minute gets through, with the count of the others.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/api/repeat_throttle.h"

namespace {

using platform::LineKind;
using platform::RepeatThrottle;
using std::chrono::seconds;

// LineKind turns each run of digits into a single #, so 4711 becomes # and 12:03:55.120 becomes
// #:#:#.#, while all other text is kept as it is.
TEST(RepeatThrottleTest, LinesDifferingInNumbersAreOneKind) {
  EXPECT_EQ(LineKind("(WebKitNetworkProcess:4711): libsoup-WARNING **: 12:03:55.120: "
                     "Failed to execute query: file is not a database"),
            "(WebKitNetworkProcess:#): libsoup-WARNING **: #:#:#.#: "
            "Failed to execute query: file is not a database");
  EXPECT_EQ(LineKind("(WebKitNetworkProcess:12): libsoup-WARNING **: 01:00:00.000: x"),
            LineKind("(WebKitNetworkProcess:4711): libsoup-WARNING **: 12:03:55.120: x"));
  // The same numbers with different words give different kinds, so the two lines are throttled
  // apart.
  EXPECT_NE(LineKind("a-WARNING **: 1: disk full"), LineKind("a-WARNING **: 1: locked"));
}

TEST(RepeatThrottleTest, OneOfEachKindAMinuteWithTheCountOfTheOthers) {
  RepeatThrottle throttle;
  const RepeatThrottle::Clock::time_point start{seconds(1000)};
  struct Step {
    int at;  // seconds from the start
    const char* line;
    bool written;
    std::size_t held_back;
  };
  // The first w line at 0 opens its minute, and the w lines at 0, 30 and 59 are held. The one at
  // exactly 60 is written with held_back 3 and opens a new minute. The line at 61 is held, and the
  // one at 200 is written reporting that single held line.
  const Step steps[] = {
      {0, "w **: 1 query failed", true, 0},   {0, "w **: 2 query failed", false, 0},
      {1, "other **: locked", true, 0},  // another kind goes its own way
      {30, "w **: 3 query failed", false, 0}, {59, "w **: 4 query failed", false, 0},
      {60, "w **: 5 query failed", true, 3},  {61, "w **: 6 query failed", false, 0},
      {200, "w **: 7 query failed", true, 1}, {200, "other **: locked", true, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    const RepeatThrottle::Admission admission = throttle.Admit(step.line, start + seconds(step.at));
    EXPECT_EQ(admission.write, step.written);
    EXPECT_EQ(admission.held_back, step.held_back);
  }
}

// TakeOverdue reports a kind whose minute has run out while it still holds lines. The lines at 1
// and 2 were held after the one at 0, so at 60 it gives count 2 with the last held line. The quiet
// kind held nothing and is not reported.
TEST(RepeatThrottleTest, AKindThatFallsSilentStillHasItsCountSaid) {
  RepeatThrottle throttle;
  const RepeatThrottle::Clock::time_point start{seconds(1000)};
  throttle.Admit("w **: 1 query failed", start);
  throttle.Admit("w **: 2 query failed", start + seconds(1));
  throttle.Admit("w **: 3 query failed", start + seconds(2));
  throttle.Admit("quiet **: once", start + seconds(2));
  EXPECT_TRUE(throttle.TakeOverdue(start + seconds(59)).empty());
  const std::vector<RepeatThrottle::HeldBack> overdue = throttle.TakeOverdue(start + seconds(60));
  ASSERT_EQ(overdue.size(), 1u);
  EXPECT_EQ(overdue[0].line, "w **: 3 query failed");
  EXPECT_EQ(overdue[0].count, 2u);
  // Said: nothing is overdue any more, and the summary counts as the kind's line of the minute.
  EXPECT_TRUE(throttle.TakeOverdue(start + seconds(200)).empty());
  // The summary taken at 60 opens a new minute for the kind, so a line at 61 is still held.
  EXPECT_FALSE(throttle.Admit("w **: 4 query failed", start + seconds(61)).write);
}

TEST(RepeatThrottleTest, EndlessNewKindsAreWrittenWithoutBeingKept) {
  RepeatThrottle throttle;
  const RepeatThrottle::Clock::time_point start{seconds(1000)};
  for (int i = 0; i < 2000; ++i) {
    // Each line is a distinct kind with no digits: i = 0 gives cookie az and i = 27 gives cookie
    // bbzz.
    const std::string line =
        "w **: cookie " +
        std::string(static_cast<std::size_t>(i % 26) + 1, static_cast<char>('a' + i % 26)) +
        std::string(static_cast<std::size_t>(i / 26) + 1, 'z');
    EXPECT_TRUE(throttle.Admit(line, start).write) << i;
  }
  // A kind kept before the store filled up is still held to its minute.
  EXPECT_FALSE(throttle.Admit("w **: cookie az", start + seconds(1)).write);
}

}  // namespace
