/*
 * Limits how often lines of the same shape are written. Lines that differ only in their digits
 * share a kind. Once a line of a kind is admitted, later lines of that kind within kInterval are
 * held back and counted. The count comes back with the next admitted line, or from TakeOverdue
 * with the last held line once the interval has passed.
 */
#include "platform/api/repeat_throttle.h"

#include <cctype>
#include <utility>

namespace platform {

// Each run of digits becomes one '#': "retry 12 of 300" gives "retry # of #". A '#' just before
// digits absorbs them, so "a#5" gives "a#".
std::string LineKind(std::string_view line) {
  std::string kind;
  kind.reserve(line.size());
  for (const char c : line) {
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!digit) {
      kind += c;
    } else if (kind.empty() || kind.back() != '#') {
      kind += '#';
    }
  }
  return kind;
}

RepeatThrottle::Admission RepeatThrottle::Admit(std::string_view line, Clock::time_point now) {
  const std::string kind_of_line = LineKind(line);
  auto found = kinds_.find(kind_of_line);
  if (found == kinds_.end()) {
    // When the table is full, only kinds with nothing held and no write within the interval are
    // dropped. If none qualify, the new line is still admitted but not tracked.
    if (kinds_.size() >= kMaxKinds) {
      std::erase_if(kinds_, [&](const auto& entry) {
        return entry.second.held_back == 0 && now - entry.second.written >= kInterval;
      });
    }
    if (kinds_.size() < kMaxKinds) kinds_.emplace(kind_of_line, Kind{now, 0, {}});
    return {true, 0};
  }
  Kind& kind = found->second;
  if (now - kind.written < kInterval) {
    ++kind.held_back;
    kind.last_held = line;
    return {false, 0};
  }
  const std::size_t held_back = std::exchange(kind.held_back, 0);
  kind.written = now;
  kind.last_held.clear();
  return {true, held_back};
}

std::vector<RepeatThrottle::HeldBack> RepeatThrottle::TakeOverdue(Clock::time_point now) {
  std::vector<HeldBack> overdue;
  for (auto& [text, kind] : kinds_) {
    // The write time moves to now, so a line of this kind arriving within the next interval is
    // held again.
    if (kind.held_back == 0 || now - kind.written < kInterval) continue;
    overdue.push_back({std::exchange(kind.last_held, {}), std::exchange(kind.held_back, 0)});
    kind.written = now;
  }
  return overdue;
}

}  // namespace platform
