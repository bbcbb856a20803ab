#include "platform/api/log.h"

#include <glib.h>

#include <cstdio>

namespace platform {
namespace {

// Characters a terminal or a log viewer acts on rather than shows: C0 and C1 controls, DEL, line
// and paragraph separators, and the invisible format characters (bidirectional overrides among
// them, which could make the rest of the line read backwards).
bool ActsRatherThanShows(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}

void AppendEscapedAscii(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (byte >= 0x20 && byte < 0x7f) {
    out += static_cast<char>(byte);
    return;
  }
  char octal[5];
  std::snprintf(octal, sizeof octal, "\\%03o", byte);  // other controls, DEL, invalid bytes
  out += octal;
}

}  // namespace

std::string LogPiece::Written() const {
  if (!from_page_) return std::string(text_);
  std::string out;
  std::size_t at = 0;
  while (at < text_.size() && at < limit_) {
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (byte < 0x80) {
      AppendEscapedAscii(out, byte);
      ++at;
      continue;
    }
    const gchar* start = text_.data() + at;
    const gunichar c = g_utf8_get_char_validated(start, static_cast<gssize>(text_.size() - at));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      AppendEscapedAscii(out, byte);  // not UTF-8: the byte in octal
      ++at;
      continue;
    }
    const auto length = static_cast<std::size_t>(g_utf8_next_char(start) - start);
    if (at + length > limit_) break;  // the cut never splits a character
    if (ActsRatherThanShows(c)) {
      char code[11];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out.append(start, length);
    }
    at += length;
  }
  return at < text_.size() ? out + "..." : out;
}

void LogLine(std::initializer_list<LogPiece> pieces) {
  std::string line = "kelvarin: ";
  for (const LogPiece& piece : pieces) line += piece.Written();
  line += '\n';
  // One write per line, so that lines of several threads or processes do not interleave; in
  // UTF-8 whatever the locale (g_printerr would turn every Chinese character into "?" in the C
  // locale that services and bare shells run in).
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace platform
