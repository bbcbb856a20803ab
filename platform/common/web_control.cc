/*
 * Forwards calls on a control's window id to the runtime. Navigate does nothing and location
 * returns empty when the window is gone. Silence is stored in the page policy of the window's
 * record.
 */
#include "platform/api/web_control.h"

#include "platform/api/runtime.h"

namespace platform {

void WebControlNavigate(WindowId view, const std::string& url) {
  if (Runtime::Current().IsWindow(view)) Runtime::Current().web_views().WebNavigate(view, url);
}

void WebControlSetSilent(WindowId view, bool silent) {
  Runtime::Current().SetPageSilent(view, silent);
}

std::string WebControlLocationUrl(WindowId view) {
  if (!Runtime::Current().IsWindow(view)) return std::string();
  return Runtime::Current().web_views().WebGetUri(view);
}

}  // namespace platform
