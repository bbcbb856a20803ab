// The views of pop-up windows (NewWindows::kPopUpWindows). The engine asks for a new view while
// it waits (the create signal); the product makes the window with its view, which must be related
// to the opener's so that both share their web process, session and window.opener. What the new
// page then does to its window (ready to show, window.close(), its title and address) reaches the
// product as queued messages, as every page event does.
#include <libsoup/soup.h>

#include <memory>

#include "platform/api/web_address.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_web_view_state.h"

namespace platform::gtk {
namespace {

void OnReadyToShow(WebKitWebView* view, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  // What window.open's features asked for; 0 where they asked nothing.
  GdkRectangle asked{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
  Message message = Message::For(state.id, MessageKind::kPageReadyToShow);
  message.point = Point{asked.x, asked.y};
  message.size = Size{asked.width, asked.height};
  state.backend.runtime().Post(std::move(message));
}

void OnClose(WebKitWebView*, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  state.backend.runtime().Post(Message::For(state.id, MessageKind::kPageCloseRequest));
}

void OnTitleChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  Message message = Message::For(state.id, MessageKind::kPageTitleChanged);
  const char* title = webkit_web_view_get_title(view);
  message.text = title ? title : "";
  state.backend.runtime().Post(std::move(message));
}

void OnAddressChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto& state = *static_cast<WebViewState*>(data);
  Message message = Message::For(state.id, MessageKind::kPageAddressChanged);
  const char* uri = webkit_web_view_get_uri(view);
  message.url = uri ? uri : "";
  state.backend.runtime().Post(std::move(message));
}

// The address of the document that asked for the new window, from its request's Referer: the
// engine tells nothing else of which frame asked. Empty when the page sent none.
std::string RequestingDocument(WebKitNavigationAction* action) {
  SoupMessageHeaders* headers =
      webkit_uri_request_get_http_headers(webkit_navigation_action_get_request(action));
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return referrer ? referrer : "";
}

}  // namespace

WebKitWebView* RelatedView(GtkBackend& backend, const ControlSpec& request) {
  NativeWindow* related = backend.Find(request.related_view);
  if (!related || !related->widget || !WEBKIT_IS_WEB_VIEW(related->widget.get())) return nullptr;
  return WEBKIT_WEB_VIEW(related->widget.get());
}

std::shared_ptr<SharedWebProcess> WebProcessFor(WebKitWebView* related) {
  const WebViewState* opener = related ? StateOfView(related) : nullptr;
  auto process = opener ? opener->process : std::make_shared<SharedWebProcess>();
  process->Join();
  return process;
}

// A frame of another site (an advert) gets the default browser, and so does a request whose
// document cannot be told, since it might be such a frame's: the opener's page keeps only what it
// could have opened itself.
bool MayOpenPopUp(WebKitWebView* view, WebKitNavigationAction* action) {
  const WebViewState* state = StateOfView(view);
  if (!state || (state->top_trust && !state->top_trust->Trusted())) return false;
  const char* top = webkit_web_view_get_uri(view);
  return top && IsSameSite(RequestingDocument(action), top);
}

GtkWidget* OpenPopUp(WebKitWebView* view, const char* uri) {
  WebViewState* state = StateOfView(view);
  if (!state) return nullptr;
  const PopUpOpener& open = state->policy().open_pop_up;
  if (!open) return nullptr;
  GtkBackend& backend = state->backend;
  NativeWindow* pop_up = backend.Find(open(state->id, uri));
  if (!pop_up || !pop_up->widget || !WEBKIT_IS_WEB_VIEW(pop_up->widget.get())) return nullptr;
  return pop_up->widget.get();
}

void ReportPopUpPage(WebViewState& state) {
  state.OnViewSignal("ready-to-show", G_CALLBACK(OnReadyToShow));
  state.OnViewSignal("close", G_CALLBACK(OnClose));
  state.OnViewSignal("notify::title", G_CALLBACK(OnTitleChanged));
  state.OnViewSignal("notify::uri", G_CALLBACK(OnAddressChanged));
}

void WebViewState::OpenInUserBrowser() {
  const std::string uri = Uri();
  if (IsWebAddress(uri)) LaunchUserBrowser(uri.c_str());
}

}  // namespace platform::gtk
