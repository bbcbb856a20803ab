#include "platform/api/log.h"

#include <glib.h>

namespace platform {

std::string LogPiece::Written() const {
  if (!from_page_) return std::string(text_);
  const std::string cut(text_.substr(0, limit_));
  g_autofree gchar* escaped = g_strescape(cut.c_str(), nullptr);
  return std::string(escaped) + (text_.size() > limit_ ? "..." : "");
}

void LogLine(std::initializer_list<LogPiece> pieces) {
  std::string line = "kelvarin: ";
  for (const LogPiece& piece : pieces) line += piece.Written();
  line += '\n';
  // One write per line, so that lines of several threads or processes do not interleave.
  g_printerr("%s", line.c_str());
}

}  // namespace platform
