// What the GTK backend keeps with each of its web views, shared by the files that handle the
// views' signals: gtk_web_views.cc (the views themselves), gtk_page_reports.cc (what the
// program's own scripts report), gtk_page_requests.cc (new windows, downloads, printing, the
// context menu), gtk_popups.cc (the views of pop-up windows).
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/page_policy.h"
#include "platform/api/top_document_trust.h"
#include "platform/api/web_view_backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_web_engine.h"

namespace platform::gtk {

// The script world of the program's own: page script can neither see nor forge what its scripts
// report, such as the origin of the frame that calls.
inline constexpr char kReportWorld[] = "kelvarin";

// The views that share one web process: a view and those related to it (pop-ups, theirs).
class SharedWebProcess {
 public:
  void Join() { ++views_; }
  // A view leaves; true when it was the last, whose retirement may end the process.
  bool Leave() { return --views_ == 0; }

 private:
  int views_ = 0;
};

// A web view of the backend, as the product drives it (WebViewControl) and as the files that handle
// its signals share it.
struct WebViewState : public WebViewControl {
  WebViewState(GtkBackend& backend, WindowId id, WebKitWebView* view)
      : backend(backend),
        id(id),
        view(view),
        engine(view),
        loads(engine, MainLoopTimers()),
        failures(engine, loads, MainLoopTimers(), ErrorPageTemplate(), backend.error_page_texts(),
                 NetworkAvailable()),
        page_events(view, loads, failures) {}

  // WebViewControl (gtk_web_views.cc; sound and the indicator: gtk_view_zoom.cc; the user's
  // browser: gtk_popups.cc).
  void Navigate(const std::string& url) override;
  void NavigateAgain(const std::string& url) override { loads.Load(url); }
  void LoadHtml(const std::string& html, const std::string& base_uri) override;
  std::string Uri() override { return engine.Uri(); }
  void ExposeExternal(const std::vector<ExternalMethod>& methods, FrameRule own_frames) override;
  void OpenInUserBrowser() override;
  void LeaveFullScreen() override;
  void SetMuted(bool muted) override;
  void ShowIndicator(const std::string& text) override;

  // What the view's pages may do, as the runtime keeps it (put_Silent changes it meanwhile). A
  // view whose window the runtime has let go of gets PagePolicy's defaults, which allow nothing.
  const PagePolicy& policy() const {
    static const PagePolicy kWindowGone;
    const PagePolicy* kept = backend.runtime().PagePolicyOf(id);
    return kept ? *kept : kWindowGone;
  }
  WebKitUserContentManager* manager() { return webkit_web_view_get_user_content_manager(view); }
  // Handles messages of `handler` with `callback`. The content manager may outlive the view.
  void OnScriptMessages(const char* handler, GCallback callback) {
    const std::string signal = std::string("script-message-received::") + handler;
    handlers.emplace_back(manager(), signal.c_str(), callback, this);
  }
  void OnViewSignal(const char* signal, GCallback callback) {
    handlers.emplace_back(view, signal, callback, this);
  }

  GtkBackend& backend;
  WindowId id;
  WebKitWebView* view;  // not owned: the state lives in the view's object data
  GtkWebEngine engine;  // goes last of the three: it cancels what they still wait for
  RecoveringLoads loads;
  PageFailures failures;
  GtkPageEvents page_events;  // the engine's events to `loads` and `failures`
  bool external = false;
  std::vector<ExternalMethod> external_methods;  // what window.external offers, when `external`
  bool page_full_screen = false;                 // the page shows an element in full screen
  // Of views that offer window.external: whether their top document is their page's own doing.
  std::optional<TopDocumentTrust> top_trust;
  // The views this view shares its web process with (gtk_popups.cc).
  std::shared_ptr<SharedWebProcess> process;
  // Disconnected first when the state goes, before any of the above.
  std::vector<SignalConnection> handlers;
};

// The state of `view`, a web view of the backend; null once the view is being let go of.
WebViewState* StateOfView(WebKitWebView* view);
// The policy of `view`; PagePolicy's defaults once the view is being let go of.
const PagePolicy& PolicyOfView(WebKitWebView* view);

// Runs `script` in the program's own world in every frame from the document's start, its reports
// to `handler` taken by `callback` (gtk_page_reports.cc).
void AddReportingScript(WebViewState& state, const char* handler, GCallback callback,
                        const std::string& script);
// Reports each document of every frame as a completed navigation (kNavigateComplete), and takes
// the error page's buttons: Retry, and clearing a refused site's data.
void ReportNavigations(WebViewState& state);
// Gives the view's pages window.external with `methods` (WebViewControl::ExposeExternal).
void OfferExternal(WebViewState& state, const std::vector<ExternalMethod>& methods,
                   FrameRule own_frames);

// Hands `uri` to the user's default browser, without asking the gate for pages' requests
// (gtk_page_requests.cc).
void LaunchUserBrowser(const char* uri);

// Pop-up windows (gtk_popups.cc). The view that ControlSpec::related_view names, if any.
WebKitWebView* RelatedView(GtkBackend& backend, const ControlSpec& request);
// Which views a new view shares its web process with: those of `related`, when it is related to
// one, or none yet. The view joins them.
std::shared_ptr<SharedWebProcess> WebProcessFor(WebKitWebView* related);
// Whether the page of `view` may open a pop-up window for `action`: a request of its top document
// or of a frame of its site, when the top document is trusted.
bool MayOpenPopUp(WebKitWebView* view, WebKitNavigationAction* action);
// The view of a pop-up window the product opened for `view`'s page on `uri`; null when it opens
// none.
GtkWidget* OpenPopUp(WebKitWebView* view, const char* uri);
// Reports what the page of a pop-up's view does to its window: ready to show, window.close(), its
// title and address.
void ReportPopUpPage(WebViewState& state);

// The script resource `name` of the program's bundle (/kelvarin/SCRIPT/`name`), as text. The
// program cannot run without its own scripts: a bundle without it is a fault of the build.
std::string ScriptResource(const char* name);

}  // namespace platform::gtk
