// Where the running executable lies.
#pragma once

#include <string>

namespace platform {

// The full path of the running executable, or the empty string when it cannot be read.
std::string GetModuleFileName();

}  // namespace platform
