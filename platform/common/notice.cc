#include "platform/api/notice.h"

#include "platform/api/runtime.h"
#include "platform/api/web_data.h"

namespace platform {

bool ShowNotice(WindowId owner, const std::string& text, const std::string& caption) {
  Runtime& runtime = Runtime::Current();
  if (!runtime.IsWindow(owner)) return false;
  return runtime.backend().ShowNotice(runtime.TopLevelOf(owner), text, caption);
}

std::optional<std::string> UnusableWebDataFolder() {
  return Runtime::Current().backend().UnusableWebDataFolder();
}

std::optional<std::string> UnusableWebCacheFolder() {
  return Runtime::Current().backend().UnusableWebCacheFolder();
}

std::optional<std::string> DamagedCookieStore() {
  return Runtime::Current().backend().DamagedCookieStore();
}

}  // namespace platform
