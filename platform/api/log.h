// Lines for the user's terminal or journal: what the program refused or could not do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Writes "kelvarin: `text`" as one line to stderr.
void LogLine(std::string_view text);

// Text that a page chose (an address, an origin), fit to stand in a log line: cut to `limit`
// bytes, with control characters, quotes, backslashes and non-ASCII bytes escaped, so that it
// can neither make lines of its own nor pass for the program's words.
std::string LogSafe(std::string_view text, std::size_t limit = 200);

}  // namespace platform
