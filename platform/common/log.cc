#include "platform/api/log.h"

#include <glib.h>

namespace platform {

void LogLine(std::string_view text) {
  g_printerr("kelvarin: %.*s\n", static_cast<int>(text.size()), text.data());
}

std::string LogSafe(std::string_view text, std::size_t limit) {
  const std::string cut(text.substr(0, limit));
  g_autofree gchar* escaped = g_strescape(cut.c_str(), nullptr);
  return std::string(escaped) + (text.size() > limit ? "..." : "");
}

}  // namespace platform
