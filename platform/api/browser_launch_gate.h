// Which addresses that pages want opened elsewhere (pop-ups, links aimed at a new window,
// downloads) are handed to the user's default browser. Only web addresses go, at most one for
// each click or key press of the user and never more than one a second, so that a page can
// neither start local programs through odd schemes nor flood the desktop with browser windows.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace platform {

class BrowserLaunchGate {
 public:
  using Clock = std::chrono::steady_clock;

  // A click or key press lets the page open one address within this time, as browsers allow.
  static constexpr Clock::duration kGestureLifetime = std::chrono::seconds(5);
  // The least time between two launches of the browser, gestures or not.
  static constexpr Clock::duration kLaunchInterval = std::chrono::seconds(1);

  enum class Verdict { kLaunch, kNotWebAddress, kNoGesture, kTooSoon };

  // The user clicked or pressed a key in a page at `when`.
  void OnUserGesture(Clock::time_point when);
  // Whether `url` may go to the browser at `now`. kLaunch uses the gesture up and starts the
  // interval; every other verdict leaves the gate as it was.
  Verdict Admit(std::string_view url, Clock::time_point now);

 private:
  std::optional<Clock::time_point> unused_gesture_;
  std::optional<Clock::time_point> last_launch_;
};

}  // namespace platform
