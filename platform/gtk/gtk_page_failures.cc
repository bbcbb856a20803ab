#include "platform/gtk/gtk_page_failures.h"

#include <chrono>
#include <string>

#include "platform/api/log.h"

#include "platform/api/web_address.h"

namespace platform::gtk {
namespace {

constexpr char kErrorPageResource[] = "/kelvarin/HTML/page-error";

// The error page as the resource bundle holds it, with its data placeholder still in place.
const std::string& ErrorPageTemplate() {
  static const std::string page = [] {
    g_autoptr(GBytes) bytes =
        g_resources_lookup_data(kErrorPageResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    gsize size = 0;
    const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    return data ? std::string(data, size) : std::string();
  }();
  return page;
}

// The host of `uri`, for the page to name; empty when it has none (file: addresses).
std::string HostOf(const std::string& uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NON_DNS, nullptr);
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  return host ? host : "";
}

const char* TerminationText(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "it crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it used more memory than allowed";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "the program ended it";
  }
  return "for an unknown reason";
}

guint Seconds(std::chrono::seconds interval) {
  return static_cast<guint>(interval.count());
}

}  // namespace

PageFailures::PageFailures(WebKitWebView* view, RecoveringLoads& loads, const ErrorPageTexts& texts)
    : view_(view),
      loads_(loads),
      texts_(texts),
      monitor_(Ref(g_network_monitor_get_default())),
      network_handler_(monitor_.get(), "network-changed", G_CALLBACK(OnNetworkChanged), this),
      network_available_(g_network_monitor_get_network_available(monitor_.get())) {
  view_handlers_.emplace_back(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  view_handlers_.emplace_back(view, "resource-load-started", G_CALLBACK(OnResourceLoadStarted),
                              this);
  view_handlers_.emplace_back(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  view_handlers_.emplace_back(view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed), this);
}

bool PageFailures::AfterProcessEnded(WebKitWebProcessTerminationReason reason) {
  const char* shown = webkit_web_view_get_uri(view_);
  const std::string uri = shown ? shown : "";
  const bool reload = crash_reloads_.TryReload(std::chrono::steady_clock::now());
  LogLine({"the web process showing ", PageText{uri}, " ended: ", TerminationText(reason),
           reload ? "; loading the page again" : "; showing the error page"});
  if (!reload) Show(uri, PageFailure::kCrashed);
  return reload;
}

void PageFailures::OnRetryPressed() {
  if (page_ == ErrorPage::kShown && failure_ != PageFailure::kInsecure) Retry();
}

void PageFailures::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<PageFailures*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED: {
      // The error page's own load changes nothing; any other leaves the error page behind.
      if (self.page_ == ErrorPage::kLoading) return;
      self.page_ = ErrorPage::kNone;
      self.retry_timer_.reset();
      const char* uri = webkit_web_view_get_uri(view);
      self.loading_uri_ = uri ? uri : "";
      self.response_timer_.reset(
          g_timeout_add_seconds(Seconds(kPageResponseTimeout), OnResponseOverdue, data));
      return;
    }
    case WEBKIT_LOAD_COMMITTED: {
      self.response_timer_.reset();
      if (self.page_ == ErrorPage::kLoading) {
        self.page_ = ErrorPage::kShown;
        return;
      }
      // The engine does not fail a load on a port it refuses to connect to (the Fetch
      // standard's bad ports, such as 9 or 25): it shows an empty about:blank instead and says
      // nothing. A web address never becomes about:blank otherwise.
      const char* uri = webkit_web_view_get_uri(view);
      if (self.page_ == ErrorPage::kNone && g_strcmp0(uri, "about:blank") == 0 &&
          IsWebAddress(self.loading_uri_)) {
        LogLine({"cannot show ", PageText{self.loading_uri_},
                 ": the web engine refuses to connect to its port"});
        self.Show(self.loading_uri_, PageFailure::kUnreachable);
      }
      return;
    }
    case WEBKIT_LOAD_REDIRECTED:
    case WEBKIT_LOAD_FINISHED:
      return;
  }
}

// A page that goes to another site is loaded by another web process, and the view's address
// stays the page being left until the new one commits: the load's own address is its main
// resource's, which starts after the load does.
void PageFailures::OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                         WebKitURIRequest*, gpointer data) {
  auto& self = *static_cast<PageFailures*>(data);
  if (self.page_ == ErrorPage::kLoading || resource != webkit_web_view_get_main_resource(view)) {
    return;
  }
  self.loading_uri_ = webkit_web_resource_get_uri(resource);
}

gboolean PageFailures::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                    gpointer data) {
  auto& self = *static_cast<PageFailures*>(data);
  self.response_timer_.reset();
  const std::optional<PageFailure> failure =
      ClassifyLoadError(g_quark_to_string(error->domain), error->code);
  if (!failure) return FALSE;
  LogLine({"cannot show ", PageText{uri ? uri : ""}, ": ", PageText{error->message}});
  self.Show(uri ? uri : "", *failure);
  return TRUE;
}

gboolean PageFailures::OnTlsFailed(WebKitWebView*, const char* uri, GTlsCertificate*,
                                   GTlsCertificateFlags, gpointer data) {
  auto& self = *static_cast<PageFailures*>(data);
  LogLine({"cannot show ", PageText{uri ? uri : ""}, ": its certificate is not valid"});
  // Handled, so the engine neither shows its own page nor offers any way to accept it.
  self.Show(uri ? uri : "", PageFailure::kInsecure);
  return TRUE;
}

void PageFailures::OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer data) {
  auto& self = *static_cast<PageFailures*>(data);
  const bool came_back = available && !self.network_available_;
  self.network_available_ = available;
  if (came_back && self.page_ == ErrorPage::kShown && self.RetriesByItself()) self.Retry();
}

gboolean PageFailures::OnResponseOverdue(gpointer data) {
  auto& self = *static_cast<PageFailures*>(data);
  self.response_timer_.release();
  LogLine({"cannot show ", PageText{self.loading_uri_}, ": no response within ",
           std::to_string(Seconds(kPageResponseTimeout)), " s"});
  // Loading the error page stops the load that does not answer.
  self.Show(self.loading_uri_, PageFailure::kTimedOut);
  return G_SOURCE_REMOVE;
}

gboolean PageFailures::OnRetryDue(gpointer data) {
  auto& self = *static_cast<PageFailures*>(data);
  self.retry_timer_.release();
  self.Retry();
  return G_SOURCE_REMOVE;
}

void PageFailures::Show(const std::string& uri, PageFailure failure) {
  response_timer_.reset();
  retry_timer_.reset();
  page_ = ErrorPage::kLoading;
  failure_ = failure;
  failed_uri_ = uri;
  const std::string page = ComposeErrorPage(ErrorPageTemplate(), failure, HostOf(uri), texts_);
  // Under the failed address, which the view goes on reporting as its own; the page itself
  // runs as about:blank and so can reach nothing of that site.
  webkit_web_view_load_alternate_html(view_, page.c_str(), uri.c_str(), nullptr);
  if (RetriesByItself()) {
    retry_timer_.reset(g_timeout_add_seconds(Seconds(kErrorPageRetryInterval), OnRetryDue, this));
  }
}

void PageFailures::Retry() {
  retry_timer_.reset();
  loads_.Load(failed_uri_);
}

}  // namespace platform::gtk
