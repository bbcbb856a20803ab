#include "platform/gtk/gtk_web_engine.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/api/cookie_limits.h"

namespace platform::gtk {
namespace {

constexpr char kErrorPageResource[] = "/kelvarin/HTML/page-error";

constexpr std::chrono::seconds kCoarseFrom{10};

// A timer of the main loop. Long ones of whole seconds share the loop's second ticks, as the
// error page's timers always have: GLib may run them a quarter of a second early or late, which is
// nothing to them. Shorter ones (the stuck-reload grace) keep their time.
class MainLoopTimer : public Timer {
 public:
  MainLoopTimer(std::chrono::milliseconds delay, std::function<void()> due) : due_(std::move(due)) {
    using std::chrono::seconds;
    if (delay >= kCoarseFrom && delay % seconds(1) == std::chrono::milliseconds::zero()) {
      source_.reset(g_timeout_add_seconds(
          static_cast<guint>(std::chrono::duration_cast<seconds>(delay).count()), OnDue, this));
    } else {
      source_.reset(g_timeout_add(static_cast<guint>(delay.count()), OnDue, this));
    }
  }

 private:
  // `due` may let this timer go: nothing of it is touched once `due` runs.
  static gboolean OnDue(gpointer data) {
    auto& self = *static_cast<MainLoopTimer*>(data);
    self.source_.release();
    const std::function<void()> due = std::move(self.due_);
    due();
    return G_SOURCE_REMOVE;
  }

  std::function<void()> due_;
  SourceId source_;
};

class MainLoopTimerSource : public TimerSource {
 public:
  Clock::time_point Now() override { return Clock::now(); }
  std::unique_ptr<Timer> Start(std::chrono::milliseconds delay,
                               std::function<void()> due) override {
    return std::make_unique<MainLoopTimer>(delay, std::move(due));
  }
};

// Whether an asynchronous call ended because the engine port went: then it must not be touched.
bool Cancelled(const GError* error) {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// What an asynchronous call of the port hands on, freed when the call ends.
struct BodyReading {
  WebKitWebView* view;
  std::size_t limit;
  WebEnginePort::BodyRead read;
};

struct SiteClearing {
  std::string site;
  std::function<void(std::optional<std::string>)> done;
  Owned<GCancellable> pending;  // the port's: its going stops the removal too
};

void OnBodyRead(GObject* object, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<BodyReading> reading(static_cast<BodyReading*>(data));
  auto* resource = WEBKIT_WEB_RESOURCE(object);
  gsize size = 0;
  g_autoptr(GError) error = nullptr;
  g_autofree guchar* body = webkit_web_resource_get_data_finish(resource, result, &size, &error);
  // Only while the view still shows that page.
  if (Cancelled(error) || !body || resource != webkit_web_view_get_main_resource(reading->view)) {
    return;
  }
  const char* uri = webkit_web_resource_get_uri(resource);
  reading->read(uri ? uri : "", std::string_view(reinterpret_cast<const char*>(body),
                                                 std::min<gsize>(size, reading->limit)));
}

void OnDataRemoved(GObject* manager, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<SiteClearing> clearing(static_cast<SiteClearing*>(data));
  g_autoptr(GError) error = nullptr;
  const gboolean removed = webkit_website_data_manager_remove_finish(
      WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
  if (Cancelled(error)) return;
  if (removed) {
    clearing->done(std::nullopt);
  } else {
    clearing->done(error ? error->message : "no reason given");
  }
}

// The stored data of the site, and nothing of any other site, is removed.
void OnDataFetched(GObject* object, GAsyncResult* result, gpointer data) {
  std::unique_ptr<SiteClearing> clearing(static_cast<SiteClearing*>(data));
  auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(object);
  g_autoptr(GError) error = nullptr;
  GList* all = webkit_website_data_manager_fetch_finish(manager, result, &error);
  if (Cancelled(error)) return;
  GList* of_site = nullptr;
  for (GList* item = all; item; item = item->next) {
    auto* record = static_cast<WebKitWebsiteData*>(item->data);
    const char* name = webkit_website_data_get_name(record);
    if (name && CookieSite(name) == clearing->site) of_site = g_list_prepend(of_site, record);
  }
  if (of_site) {
    GCancellable* pending = clearing->pending.get();
    webkit_website_data_manager_remove(manager, WEBKIT_WEBSITE_DATA_ALL, of_site, pending,
                                       OnDataRemoved, clearing.release());
  } else {
    clearing->done(std::nullopt);
  }
  g_list_free(of_site);
  g_list_free_full(all, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

}  // namespace

std::string GtkWebEngine::Uri() {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri ? uri : "";
}

int GtkWebEngine::MainResponseStatus() {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_);
  WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
  return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

void GtkWebEngine::ReadMainResponseBody(std::size_t limit, BodyRead read) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_);
  if (!resource) return;
  webkit_web_resource_get_data(resource, pending_.get(), OnBodyRead,
                               new BodyReading{view_, limit, std::move(read)});
}

void GtkWebEngine::ClearSiteData(const std::string& site,
                                 std::function<void(std::optional<std::string> failure)> done) {
  WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view_);
  webkit_website_data_manager_fetch(manager, WEBKIT_WEBSITE_DATA_ALL, pending_.get(), OnDataFetched,
                                    new SiteClearing{site, std::move(done), Ref(pending_.get())});
}

TimerSource& MainLoopTimers() {
  static MainLoopTimerSource timers;
  return timers;
}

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

bool NetworkAvailable() {
  return g_network_monitor_get_network_available(g_network_monitor_get_default());
}

ProcessEnd ProcessEndOf(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return ProcessEnd::kCrashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return ProcessEnd::kExceededMemory;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return ProcessEnd::kEndedByProgram;
  }
  return ProcessEnd::kCrashed;
}

GtkPageEvents::GtkPageEvents(WebKitWebView* view, RecoveringLoads& loads, PageFailures& failures)
    : loads_(loads),
      failures_(failures),
      monitor_(Ref(g_network_monitor_get_default())),
      network_handler_(monitor_.get(), "network-changed", G_CALLBACK(OnNetworkChanged), this) {
  view_handlers_.emplace_back(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  view_handlers_.emplace_back(view, "resource-load-started", G_CALLBACK(OnResourceLoadStarted),
                              this);
  view_handlers_.emplace_back(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  view_handlers_.emplace_back(view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed), this);
}

void GtkPageEvents::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<GtkPageEvents*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self.loads_.OnLoadStarted();
      self.failures_.OnLoadStarted();
      return;
    case WEBKIT_LOAD_COMMITTED:
      self.failures_.OnLoadCommitted();
      return;
    case WEBKIT_LOAD_FINISHED:
      self.failures_.OnLoadFinished();
      return;
    case WEBKIT_LOAD_REDIRECTED:
      return;
  }
}

// A page that goes to another site is loaded by another web process, and the view's address
// stays the page being left until the new one commits: the load's own address is its main
// resource's, which starts after the load does.
void GtkPageEvents::OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                          WebKitURIRequest*, gpointer data) {
  if (resource != webkit_web_view_get_main_resource(view)) return;
  const char* uri = webkit_web_resource_get_uri(resource);
  static_cast<GtkPageEvents*>(data)->failures_.OnMainResourceStarted(uri ? uri : "");
}

gboolean GtkPageEvents::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri,
                                     GError* error, gpointer data) {
  return static_cast<GtkPageEvents*>(data)->failures_.OnLoadFailed(
      uri ? uri : "", g_quark_to_string(error->domain), error->code, error->message);
}

// Handled, so the engine neither shows its own page nor offers any way to accept it.
gboolean GtkPageEvents::OnTlsFailed(WebKitWebView*, const char* uri, GTlsCertificate*,
                                    GTlsCertificateFlags, gpointer data) {
  static_cast<GtkPageEvents*>(data)->failures_.OnCertificateRefused(uri ? uri : "");
  return TRUE;
}

void GtkPageEvents::OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer data) {
  static_cast<GtkPageEvents*>(data)->failures_.OnNetworkChanged(available);
}

}  // namespace platform::gtk
