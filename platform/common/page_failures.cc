#include "platform/api/page_failures.h"

#include <gio/gio.h>

#include "platform/api/cookie_limits.h"
#include "platform/api/log.h"
#include "platform/api/web_address.h"

namespace platform {
namespace {

// The host of `uri`, for the page to name; empty when it has none (file: addresses).
std::string HostOf(const std::string& uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NON_DNS, nullptr);
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  return host ? host : "";
}

const char* EndText(ProcessEnd end) {
  switch (end) {
    case ProcessEnd::kCrashed:
      return "it crashed or was killed";
    case ProcessEnd::kExceededMemory:
      return "it used more memory than allowed";
    case ProcessEnd::kEndedByProgram:
      return "the program ended it";
  }
  return "for an unknown reason";
}

// How much of a 400's page is looked at for the server's words: error pages are short.
constexpr std::size_t kRefusalBodyBytes = 4096;

// A token no page can guess: the error page for a refused request gives it back with the press of
// its button.
std::string NewClearToken() {
  g_autofree gchar* token = g_uuid_string_random();
  return token;
}

}  // namespace

PageFailures::PageFailures(WebEnginePort& engine, RecoveringLoads& loads, TimerSource& timers,
                           const std::string& page_template, const ErrorPageTexts& texts,
                           bool network_available)
    : engine_(engine),
      loads_(loads),
      timers_(timers),
      page_template_(page_template),
      texts_(texts),
      network_available_(network_available) {}

bool PageFailures::AfterProcessEnded(ProcessEnd end) {
  // Ending a stuck page's process also ends the pages of the views that share it (a pop-up and
  // its opener): those are loaded again as after a crash, without counting one.
  if (end == ProcessEnd::kEndedByProgram) return !loads_.EndingProcess();
  const std::string uri = engine_.Uri();
  const bool reload = crash_reloads_.TryReload(timers_.Now());
  LogLine({"the web process showing ", PageText{uri}, " ended: ", EndText(end),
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
  engine_.ClearSiteData(CookieSite(HostOf(failed_uri_)),
                        [this](std::optional<std::string> failure) {
                          if (failure) {
                            LogLine({"cannot clear the stored data of the site of ",
                                     PageText{failed_uri_}, ": ", *failure});
                          }
                          Retry();
                        });
}

void PageFailures::ShowRefusedForHeaderSize(const std::string& uri, int status) {
  LogLine({"cannot show ", PageText{uri}, ": the server refuses the request for its size (",
           std::to_string(status), "), which the site's stored cookies make"});
  Show(uri, PageFailure::kTooLarge);
}

void PageFailures::OnLoadStarted() {
  // The error page's own load changes nothing; any other leaves the error page behind.
  if (page_ == ErrorPage::kLoading) return;
  page_ = ErrorPage::kNone;
  retry_timer_.reset();
  loading_uri_ = engine_.Uri();
  response_timer_ = timers_.Start(kPageResponseTimeout, [this] { OnResponseOverdue(); });
}

void PageFailures::OnMainResourceStarted(const std::string& uri) {
  if (page_ != ErrorPage::kLoading) loading_uri_ = uri;
}

void PageFailures::OnLoadCommitted() {
  response_timer_.reset();
  if (page_ == ErrorPage::kLoading) {
    page_ = ErrorPage::kShown;
    return;
  }
  if (page_ != ErrorPage::kNone) return;
  // The engine does not fail a load on a port it refuses to connect to (the Fetch standard's bad
  // ports, such as 9 or 25): it shows an empty about:blank instead and says nothing. A web
  // address never becomes about:blank otherwise.
  const std::string uri = engine_.Uri();
  if (uri == "about:blank" && IsWebAddress(loading_uri_)) {
    LogLine({"cannot show ", PageText{loading_uri_},
             ": the web engine refuses to connect to its port"});
    Show(loading_uri_, PageFailure::kUnreachable);
    return;
  }
  // A server that refuses the request for its size would refuse every later request of the site
  // the same way, for as long as the site's cookies last.
  if (engine_.MainResponseStatus() == 431) ShowRefusedForHeaderSize(uri, 431);
}

// A 400's page is read to tell a refusal for the request's size from any other 400.
void PageFailures::OnLoadFinished() {
  if (page_ != ErrorPage::kNone || engine_.MainResponseStatus() != 400) return;
  engine_.ReadMainResponseBody(
      kRefusalBodyBytes, [this](const std::string& uri, std::string_view body) {
        if (page_ == ErrorPage::kNone && IsRefusedForHeaderSize(400, body)) {
          ShowRefusedForHeaderSize(uri, 400);
        }
      });
}

bool PageFailures::OnLoadFailed(const std::string& uri, std::string_view domain, int code,
                                std::string_view message) {
  response_timer_.reset();
  const std::optional<PageFailure> failure = ClassifyLoadError(domain, code);
  if (!failure) return false;
  LogLine({"cannot show ", PageText{uri}, ": ", PageText{message}});
  Show(uri, *failure);
  return true;
}

void PageFailures::OnCertificateRefused(const std::string& uri) {
  LogLine({"cannot show ", PageText{uri}, ": its certificate is not valid"});
  Show(uri, PageFailure::kInsecure);
}

void PageFailures::OnNetworkChanged(bool available) {
  const bool came_back = available && !network_available_;
  network_available_ = available;
  if (came_back && page_ == ErrorPage::kShown && RetriesByItself()) Retry();
}

void PageFailures::OnResponseOverdue() {
  response_timer_.reset();
  LogLine({"cannot show ", PageText{loading_uri_}, ": no response within ",
           std::to_string(kPageResponseTimeout.count()), " s"});
  // Loading the error page stops the load that does not answer.
  Show(loading_uri_, PageFailure::kTimedOut);
}

void PageFailures::Show(const std::string& uri, PageFailure failure) {
  response_timer_.reset();
  retry_timer_.reset();
  page_ = ErrorPage::kLoading;
  failure_ = failure;
  failed_uri_ = uri;
  clear_token_ = failure == PageFailure::kTooLarge ? NewClearToken() : std::string();
  // Under the failed address, which the view goes on reporting as its own.
  engine_.LoadAlternateHtml(
      ComposeErrorPage(page_template_, failure, HostOf(uri), texts_, clear_token_), uri);
  if (RetriesByItself()) retry_timer_ = timers_.Start(kErrorPageRetryInterval, [this] { Retry(); });
}

void PageFailures::Retry() {
  retry_timer_.reset();
  loads_.Load(failed_uri_);
}

}  // namespace platform
