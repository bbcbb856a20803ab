#include "platform/api/web_control.h"

#include "platform/api/runtime.h"

namespace platform {

void WebControlNavigate(WindowId view, const std::string& url) {
  if (Runtime::Current().IsWindow(view)) Runtime::Current().backend().WebNavigate(view, url);
}

void WebControlSetSilent(WindowId view, bool silent) {
  Runtime::Current().SetPageSilent(view, silent);
}

std::string WebControlLocationUrl(WindowId view) {
  if (!Runtime::Current().IsWindow(view)) return std::string();
  return Runtime::Current().backend().WebGetUri(view);
}

}  // namespace platform
