// The engine port (web_engine_port.h) of a WebKitWebView: its primitives, the main loop's timers,
// and the view's signals handed to the engine-neutral behaviour around it (RecoveringLoads,
// PageFailures).
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/api/page_failures.h"
#include "platform/api/recovering_loads.h"
#include "platform/api/web_engine_port.h"
#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {

class GtkWebEngine : public WebEnginePort {
 public:
  // `view` must outlive this object.
  explicit GtkWebEngine(WebKitWebView* view) : view_(view) {}
  GtkWebEngine(const GtkWebEngine&) = delete;
  GtkWebEngine& operator=(const GtkWebEngine&) = delete;
  // Cancels what is still under way: its results reach no one.
  ~GtkWebEngine() override { g_cancellable_cancel(pending_.get()); }

  std::string Uri() override;
  void LoadUri(const std::string& uri) override { webkit_web_view_load_uri(view_, uri.c_str()); }
  void Reload() override { webkit_web_view_reload(view_); }
  void LoadAlternateHtml(const std::string& html, const std::string& uri) override {
    webkit_web_view_load_alternate_html(view_, html.c_str(), uri.c_str(), nullptr);
  }
  void TerminateContentProcess() override { webkit_web_view_terminate_web_process(view_); }
  bool IsResponsive() override { return webkit_web_view_get_is_web_process_responsive(view_); }
  int MainResponseStatus() override;
  void ReadMainResponseBody(std::size_t limit, BodyRead read) override;
  void ClearSiteData(const std::string& site,
                     std::function<void(std::optional<std::string> failure)> done) override;

 private:
  WebKitWebView* view_;
  Owned<GCancellable> pending_{g_cancellable_new()};
};

// The timers of the main loop.
TimerSource& MainLoopTimers();

// The error page as the resource bundle holds it, with its data placeholder still in place.
const std::string& ErrorPageTemplate();

// Whether the network is up now, as the process's network monitor knows it.
bool NetworkAvailable();

ProcessEnd ProcessEndOf(WebKitWebProcessTerminationReason reason);

// Hands the load, response and network events of `view` to `loads` and `failures`, all of which
// must outlive this object.
class GtkPageEvents {
 public:
  GtkPageEvents(WebKitWebView* view, RecoveringLoads& loads, PageFailures& failures);

 private:
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                    WebKitURIRequest* request, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri,
                               GError* error, gpointer self);
  static gboolean OnTlsFailed(WebKitWebView* view, const char* uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors, gpointer self);
  static void OnNetworkChanged(GNetworkMonitor* monitor, gboolean available, gpointer self);

  RecoveringLoads& loads_;
  PageFailures& failures_;
  std::vector<SignalConnection> view_handlers_;
  Owned<GNetworkMonitor> monitor_;  // the process's monitor
  SignalConnection network_handler_;
};

}  // namespace platform::gtk
