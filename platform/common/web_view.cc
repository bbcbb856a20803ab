/*
 * WebView always hands out a control. When no runtime exists, the window is gone or is not a web
 * view, or the backend has none, it returns one shared control that does nothing. The kept sound
 * setting is read and written through the backend.
 */
#include "platform/api/web_view.h"

#include "platform/api/runtime.h"

namespace platform {

WebViewControl* WebView::operator->() const {
  // What a view that has gone does: nothing.
  static WebViewControl gone;
  if (!Runtime::Exists()) return &gone;
  Runtime& runtime = Runtime::Current();
  if (!runtime.IsWindow(view_) || runtime.ControlKindOf(view_) != ControlKind::kWebView) {
    return &gone;
  }
  WebViewControl* control = runtime.web_views().ControlOf(view_);
  return control ? control : &gone;
}

// Does nothing without a runtime, or when the window's record holds no page policy.
void WebView::SetSilent(bool silent) const {
  if (Runtime::Exists()) Runtime::Current().SetPageSilent(view_, silent);
}

bool KeptSoundOff() {
  return Runtime::Current().web_views().KeptSoundOff();
}

void KeepSoundOff(bool off) {
  Runtime::Current().web_views().KeepSoundOff(off);
}

}  // namespace platform
