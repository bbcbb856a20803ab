#include "platform/api/browser_launch_gate.h"

namespace platform {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  for (const char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  // A web address names its host after "//"; "http:foo" is not one.
  return (EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https")) &&
         url.substr(colon + 1, 2) == "//" && url.size() > colon + 3;
}

void BrowserLaunchGate::OnUserGesture(Clock::time_point when) {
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
