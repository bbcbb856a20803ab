#include "platform/api/web_view.h"

#include "platform/api/runtime.h"

namespace platform {

WebViewBackend* WebView::Live() const {
  if (!Runtime::Exists()) return nullptr;
  Runtime& runtime = Runtime::Current();
  const bool live =
      runtime.IsWindow(view_) && runtime.ControlKindOf(view_) == ControlKind::kWebView;
  return live ? &runtime.web_views() : nullptr;
}

void WebView::SetSilent(bool silent) const {
  if (Live()) Runtime::Current().SetPageSilent(view_, silent);
}

bool KeptSoundOff() {
  return Runtime::Current().web_views().KeptSoundOff();
}

void KeepSoundOff(bool off) {
  Runtime::Current().web_views().KeepSoundOff(off);
}

}  // namespace platform
