/*
 * Admits a browser launch for a web address only with an unused user gesture newer than
 * kGestureLifetime and a previous launch at least kLaunchInterval ago. Each admitted launch
 * consumes the gesture.
 */
#include "platform/api/browser_launch_gate.h"

#include "platform/api/web_address.h"

namespace platform {

void BrowserLaunchGate::OnUserGesture(Clock::time_point when) {
  // Only the latest gesture is kept; an older timestamp arriving later is ignored.
  if (!unused_gesture_ || when > *unused_gesture_) unused_gesture_ = when;
}

BrowserLaunchGate::Verdict BrowserLaunchGate::Admit(std::string_view url, Clock::time_point now) {
  if (!IsWebAddress(url)) return Verdict::kNotWebAddress;
  if (!unused_gesture_ || now - *unused_gesture_ > kGestureLifetime) return Verdict::kNoGesture;
  if (last_launch_ && now - *last_launch_ < kLaunchInterval) return Verdict::kTooSoon;
  unused_gesture_.reset();
  last_launch_ = now;
  return Verdict::kLaunch;
}

}  // namespace platform
