// Lines for the user's terminal or journal: what the program refused or could not do. LogLine
// is the only writer to stderr in the program.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Text that a page chose (an address, an origin, the engine's words about a page's load): the
// log cuts it to at most `limit` bytes, between characters, and escapes quotes, backslashes,
// bytes that are not UTF-8 (in octal) and characters a terminal acts on: controls, line
// separators, bidirectional overrides and other invisible format characters (as \uXXXX), so that
// it can neither make lines of its own nor pass for the program's words. Other text, Chinese or
// typographic quotes, stays as it is.
struct PageText {
  std::string_view text;
  std::size_t limit = 200;
};

// One piece of a log line: the program's own words, or text a page chose.
class LogPiece {
 public:
  LogPiece(std::string_view words) : text_(words) {}
  LogPiece(const char* words) : text_(words) {}
  LogPiece(const std::string& words) : text_(words) {}
  LogPiece(PageText page) : text_(page.text), limit_(page.limit), from_page_(true) {}

  // The piece as it stands in the line.
  std::string Written() const;

 private:
  std::string_view text_;
  std::size_t limit_ = 0;
  bool from_page_ = false;
};

// Writes "kelvarin: " and the pieces, in order, as one line to stderr.
void LogLine(std::initializer_list<LogPiece> pieces);

}  // namespace platform
