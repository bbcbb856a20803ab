// Holds back lines that repeat: the web engine can warn once for every cookie it fails to store,
// thousands of times a minute, and would bury the program's own lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What makes lines of one kind: `line` with every run of digits (process ids, times, counts,
// line numbers) read as one '#'.
std::string LineKind(std::string_view line);

// Lets at most one line of each kind through in each interval, and counts the others.
class RepeatThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kInterval{60};

  // What became of a line.
  struct Admission {
    bool write = false;
    // When written: how many lines of its kind were held back before it, since the last one
    // of its kind that was written.
    std::size_t held_back = 0;
  };
  Admission Admit(std::string_view line, Clock::time_point now);

  // A kind whose lines were held back, with the last one of them.
  struct HeldBack {
    std::string line;
    std::size_t count = 0;
  };
  // The kinds whose interval has passed at `now` with lines held back, which count as said from
  // now on: the caller writes them out, so that no count is lost when a kind falls silent.
  std::vector<HeldBack> TakeOverdue(Clock::time_point now);

 private:
  struct Kind {
    Clock::time_point written;  // when a line of the kind was last written
    std::size_t held_back = 0;
    std::string last_held;
  };
  // Kinds told apart at most: text a page chose can make new kinds without end.
  static constexpr std::size_t kMaxKinds = 512;
  std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace platform
