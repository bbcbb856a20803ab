// How the headless backend refuses what it does not model: loudly, never with a made-up answer.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::headless {

[[noreturn]] inline void FailLoudly(const std::string& what) {
  throw std::logic_error("headless backend: " + what);
}

}  // namespace platform::headless
