/*
 * Passes notices and web-data folder checks on to the backends of the current Runtime.
 */
#include "platform/api/notice.h"

#include "platform/api/runtime.h"
#include "platform/api/web_data.h"

namespace platform {

bool ShowNotice(WindowId owner, const std::string& text, const std::string& caption) {
  Runtime& runtime = Runtime::Current();
  // An owner the runtime does not know as a window shows nothing and gives false; otherwise the
  // notice goes to the owner's top-level window.
  if (!runtime.IsWindow(owner)) return false;
  return runtime.desktop().ShowNotice(runtime.TopLevelOf(owner), text, caption);
}

std::optional<std::string> UnusableWebDataFolder() {
  return Runtime::Current().web_views().UnusableWebDataFolder();
}

std::optional<std::string> UnusableWebCacheFolder() {
  return Runtime::Current().web_views().UnusableWebCacheFolder();
}

}  // namespace platform
