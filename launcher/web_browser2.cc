#include "launcher/web_browser2.h"

#include "platform/api/web_control.h"

void CWebBrowser2::Navigate(const std::string& url) {
  if (GetSafeHwnd() != platform::kNoWindow) platform::WebControlNavigate(GetSafeHwnd(), url);
}

void CWebBrowser2::put_Silent(bool silent) {
  if (GetSafeHwnd() != platform::kNoWindow) platform::WebControlSetSilent(GetSafeHwnd(), silent);
}

std::string CWebBrowser2::get_LocationURL() const {
  if (GetSafeHwnd() == platform::kNoWindow) return std::string();
  return platform::WebControlLocationUrl(GetSafeHwnd());
}
