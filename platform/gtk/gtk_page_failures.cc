#include "platform/gtk/gtk_page_failures.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "platform/api/cookie_limits.h"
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

// How much of a 400's page is looked at for the server's words: error pages are short.
constexpr gsize kRefusalBodyBytes = 4096;

int MainResponseStatus(WebKitWebView* view) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
  return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

// Whether an asynchronous call ended because PageFailures went: then it must not be touched.
bool Cancelled(const GError* error) {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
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

PageFailures::~PageFailures() {
  if (pending_) g_cancellable_cancel(pending_.get());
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

void PageFailures::OnClearPressed(const std::string& token) {
  if (page_ != ErrorPage::kShown || failure_ != PageFailure::kTooLarge || clear_token_.empty() ||
      token != clear_token_) {
    return;
  }
  clear_token_.clear();
  LogLine({"clearing the stored data of the site of ", PageText{failed_uri_},
           " at the player's request"});
  webkit_website_data_manager_fetch(webkit_web_view_get_website_data_manager(view_),
                                    WEBKIT_WEBSITE_DATA_ALL, pending_.get(), OnDataFetched, this);
}

// The stored data of the failed address's site, and nothing of any other site, is removed.
void PageFailures::OnDataFetched(GObject* manager, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  GList* all = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager),
                                                        result, &error);
  if (Cancelled(error)) return;
  auto& self = *static_cast<PageFailures*>(data);
  const std::string site = CookieSite(HostOf(self.failed_uri_));
  GList* of_site = nullptr;
  for (GList* item = all; item; item = item->next) {
    auto* record = static_cast<WebKitWebsiteData*>(item->data);
    const char* name = webkit_website_data_get_name(record);
    if (name && CookieSite(name) == site) {
      of_site = g_list_prepend(of_site, record);
    }
  }
  if (of_site) {
    webkit_website_data_manager_remove(WEBKIT_WEBSITE_DATA_MANAGER(manager),
                                       WEBKIT_WEBSITE_DATA_ALL, of_site, self.pending_.get(),
                                       OnDataRemoved, data);
  } else {
    self.Retry();
  }
  g_list_free(of_site);
  g_list_free_full(all, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

void PageFailures::OnDataRemoved(GObject* manager, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  const gboolean removed = webkit_website_data_manager_remove_finish(
      WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
  if (Cancelled(error)) return;
  auto& self = *static_cast<PageFailures*>(data);
  if (!removed) {
    LogLine({"cannot clear the stored data of the site of ", PageText{self.failed_uri_}, ": ",
             error ? error->message : "no reason given"});
  }
  self.Retry();
}

void PageFailures::ShowRefusedForHeaderSize(const std::string& uri, int status) {
  LogLine({"cannot show ", PageText{uri}, ": the server refuses the request for its size (",
           std::to_string(status), "), which the site's stored cookies make"});
  Show(uri, PageFailure::kTooLarge);
}

// A 400's page is read to tell a refusal for the request's size from any other 400.
void PageFailures::OnBodyRead(GObject* resource, GAsyncResult* result, gpointer data) {
  gsize size = 0;
  g_autoptr(GError) error = nullptr;
  g_autofree guchar* body =
      webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &size, &error);
  if (Cancelled(error)) return;
  auto& self = *static_cast<PageFailures*>(data);
  // Only while the view still shows that page.
  if (!body || self.page_ != ErrorPage::kNone ||
      WEBKIT_WEB_RESOURCE(resource) != webkit_web_view_get_main_resource(self.view_)) {
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(body),
                              std::min<gsize>(size, kRefusalBodyBytes));
  if (IsRefusedForHeaderSize(400, text)) {
    self.ShowRefusedForHeaderSize(webkit_web_resource_get_uri(WEBKIT_WEB_RESOURCE(resource)), 400);
  }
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
        return;
      }
      // A server that refuses the request for its size would refuse every later request of
      // the site the same way, for as long as the site's cookies last.
      if (self.page_ == ErrorPage::kNone && MainResponseStatus(view) == 431) {
        self.ShowRefusedForHeaderSize(uri ? uri : "", 431);
      }
      return;
    }
    case WEBKIT_LOAD_FINISHED:
      if (self.page_ == ErrorPage::kNone && MainResponseStatus(view) == 400) {
        webkit_web_resource_get_data(webkit_web_view_get_main_resource(view), self.pending_.get(),
                                     OnBodyRead, data);
      }
      return;
    case WEBKIT_LOAD_REDIRECTED:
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
  clear_token_.clear();
  if (failure == PageFailure::kTooLarge) {
    g_autofree gchar* token = g_uuid_string_random();
    clear_token_ = token;
  }
  const std::string page =
      ComposeErrorPage(ErrorPageTemplate(), failure, HostOf(uri), texts_, clear_token_);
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
