// The built-in error page of one web view. It takes the place of a page that cannot be shown: a
// failed load, no response in time, an invalid certificate, a content process that keeps ending,
// or a server that refuses the request for the size of its headers (the site's stored cookies).
// While shown it loads its address again every so often, when the network comes back and when
// its Retry button is pressed; for a refused request, only when the player has its button clear
// the site's stored data first.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/api/page_failure.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_stuck_reload.h"

namespace platform::gtk {

class PageFailures {
 public:
  // Watches `view`; retries go through `loads`; the error page says `texts`. All must outlive
  // this object.
  PageFailures(WebKitWebView* view, RecoveringLoads& loads, const ErrorPageTexts& texts);
  PageFailures(const PageFailures&) = delete;
  PageFailures& operator=(const PageFailures&) = delete;
  ~PageFailures();

  // Whether a navigation report from the view reaches the product. The error page's own never
  // does: it is no page of the site's, and its address must not fire the hand-over marker.
  bool ShouldReport() const { return page_ == ErrorPage::kNone; }
  // The view's content process ended for `reason`. True when the page may be loaded again;
  // otherwise the error page is shown in its place.
  bool AfterProcessEnded(WebKitWebProcessTerminationReason reason);
  // The error page's Retry button was pressed.
  void OnRetryPressed();
  // The button of the error page for a refused request was pressed, giving back `token`. Only
  // the token this showing of the page was given counts, once: no page but the error page knows
  // it, and its script gives it only for a press of the player's. The site's stored data (its
  // cookies among them) is then cleared, and its address loaded again.
  void OnClearPressed(const std::string& token);

 private:
  enum class ErrorPage {
    kNone,     // the view shows pages of its own
    kLoading,  // the error page is on its way
    kShown,
  };

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                    WebKitURIRequest* request, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri,
                               GError* error, gpointer self);
  static gboolean OnTlsFailed(WebKitWebView* view, const char* uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors, gpointer self);
  static void OnNetworkChanged(GNetworkMonitor* monitor, gboolean available, gpointer self);
  static gboolean OnResponseOverdue(gpointer self);
  static gboolean OnRetryDue(gpointer self);
  static void OnBodyRead(GObject* resource, GAsyncResult* result, gpointer self);
  static void OnDataFetched(GObject* manager, GAsyncResult* result, gpointer self);
  static void OnDataRemoved(GObject* manager, GAsyncResult* result, gpointer self);

  void Show(const std::string& uri, PageFailure failure);
  void ShowRefusedForHeaderSize(const std::string& uri, int status);
  void Retry();
  bool RetriesByItself() const {
    return failure_ != PageFailure::kCrashed && failure_ != PageFailure::kTooLarge;
  }

  WebKitWebView* view_;
  RecoveringLoads& loads_;
  const ErrorPageTexts& texts_;
  Owned<GNetworkMonitor> monitor_;  // the process's monitor
  std::vector<SignalConnection> view_handlers_;
  SignalConnection network_handler_;
  bool network_available_;
  ErrorPage page_ = ErrorPage::kNone;
  PageFailure failure_ = PageFailure::kUnreachable;
  std::string failed_uri_;   // the address the error page stands for
  std::string loading_uri_;  // the address of the load under way
  SourceId response_timer_;
  SourceId retry_timer_;
  CrashReloadBudget crash_reloads_;
  std::string clear_token_;  // what the shown page's button gives back; empty: none
  Owned<GCancellable> pending_{g_cancellable_new()};  // reading a refusal's page, clearing data
};

}  // namespace platform::gtk
