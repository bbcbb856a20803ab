/*
 * Each call wraps the bound control's handle in a fresh platform::WebView and forwards to it, so
 * nothing is cached between calls.
 */
#include "launcher/web_browser2.h"

#include "platform/api/web_view.h"

void CWebBrowser2::Navigate(const std::string& url) {
  platform::WebView(GetSafeHwnd())->Navigate(url);
}

void CWebBrowser2::put_Silent(bool silent) {
  platform::WebView(GetSafeHwnd()).SetSilent(silent);
}

std::string CWebBrowser2::get_LocationURL() const {
  return platform::WebView(GetSafeHwnd())->Uri();
}
