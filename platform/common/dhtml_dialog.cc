/*
 * A dialog that, after the base dialog initialises, hosts a web view filling its client area and
 * loads an HTML resource into it. An automation object can be exposed to pages as the external
 * object. Page calls arrive as control notifications and reach it only while CanAccessExternal
 * allows. Other web view notifications go to the navigation, process-loss and full-screen
 * handlers.
 */
#include "platform/api/dhtml_dialog.h"

#include <utility>

#include "platform/api/resources.h"
#include "platform/api/runtime.h"

namespace platform {
DHtmlDialog::DHtmlDialog(int template_id, int html_resource_id, Wnd* parent)
    : Dialog(template_id, parent), html_resource_id_(html_resource_id) {}

bool DHtmlDialog::OnInitDialog() {
  const bool result = Dialog::OnInitDialog();
  // A zero resource id or an uncreated window leaves the base result with no web view.
  if (html_resource_id_ == 0 || m_hWnd == kNoWindow) return result;
  Runtime& runtime = Runtime::Current();
  ControlSpec request;
  request.kind = ControlKind::kWebView;
  request.control_id = kDHtmlBrowserControlId;
  request.rect = Rect::FromXYWH(0, 0, GetWindowRect().Width(), GetWindowRect().Height());
  request.fill_parent = true;
  request.page_policy = PagePolicyFor(kDHtmlBrowserControlId);
  browser_ = WebView(runtime.CreateControl(m_hWnd, request, WS_VISIBLE));
  if (auto page = FindResource(RT_HTML, html_resource_id_)) {
    browser_->LoadHtml(std::string(page->begin(), page->end()), "about:blank");
  }
  return result;
}

void DHtmlDialog::SetExternalDispatch(AutomationObject* object) {
  external_ = object;
  // The object is stored even when it cannot yet be exposed, so later page calls can still reach
  // it.
  if (!object || !CanAccessExternal()) return;
  Runtime& runtime = Runtime::Current();
  // Every child window of the dialog is wrapped as a web view here.
  for (WindowId child : runtime.ChildrenOf(m_hWnd)) {
    WebView(child)->ExposeExternal(object->Methods(), object->OwnFrames());
  }
}

void DHtmlDialog::OnControlNotify(const Message& message) {
  switch (message.kind) {
    case MessageKind::kExternalCall:
      if (!external_ || !CanAccessExternal()) return;
      external_->InvokeMethod(message.method, message.args, message.caller);
      return;
    case MessageKind::kNavigateComplete:
      OnNavigateComplete(message.control_id, message.top_frame, message.url);
      return;
    case MessageKind::kWebProcessGone:
      OnWebProcessGone(message.control_id);
      return;
    case MessageKind::kPageEnterFullScreen:
    case MessageKind::kPageLeaveFullScreen:
      OnPageFullScreen(message.control_id, message.kind == MessageKind::kPageEnterFullScreen);
      return;
    default:
      return;
  }
}

}  // namespace platform
