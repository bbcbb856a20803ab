// The built-in error page of one web view. It takes the place of a page that cannot be shown: a
// failed load, no response in time, an invalid certificate, a content process that keeps ending,
// or a server that refuses the request for the size of its headers (the site's stored cookies).
// While shown it loads its address again every so often, when the network comes back and when
// its Retry button is pressed; for a refused request, only when the player has its button clear
// the site's stored data first. It drives the view through its engine's port; the backend hands
// it the engine's events.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/api/page_failure.h"
#include "platform/api/recovering_loads.h"
#include "platform/api/web_engine_port.h"

namespace platform {

class PageFailures {
 public:
  // Shows the error page `page_template` (see ComposeErrorPage) with `texts` in the view of
  // `engine`; retries go through `loads`. `network_available` is the network's state now. All
  // must outlive this object.
  PageFailures(WebEnginePort& engine, RecoveringLoads& loads, TimerSource& timers,
               const std::string& page_template, const ErrorPageTexts& texts,
               bool network_available);
  PageFailures(const PageFailures&) = delete;
  PageFailures& operator=(const PageFailures&) = delete;

  // Whether a navigation report from the view reaches the product. The error page's own never
  // does: it is no page of the site's, and its address must not fire the hand-over marker.
  bool ShouldReport() const { return page_ == ErrorPage::kNone; }

  // The engine's events of the view's top document, in the order the engine gives them.
  void OnLoadStarted();
  // The top document's own address became known (its main resource started): a page that goes
  // to another site keeps the address of the one it leaves until the new one commits.
  void OnMainResourceStarted(const std::string& uri);
  void OnLoadCommitted();
  void OnLoadFinished();
  // A load of `uri` failed with the error `domain` and `code` (see ClassifyLoadError). True when
  // the error page takes its place; false for loads stopped on purpose, left to the engine.
  bool OnLoadFailed(const std::string& uri, std::string_view domain, int code,
                    std::string_view message);
  // The certificate of `uri` is not valid. The error page takes its place; nothing accepts it.
  void OnCertificateRefused(const std::string& uri);
  void OnNetworkChanged(bool available);
  // The view's content process ended. True when the product is to load its page again: after a
  // crash, as long as the crash budget allows (otherwise the error page takes its place); after
  // another view's recovery ended the process they share. False after this view's own recovery,
  // which loads its page itself.
  bool AfterProcessEnded(ProcessEnd end);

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

  void Show(const std::string& uri, PageFailure failure);
  void ShowRefusedForHeaderSize(const std::string& uri, int status);
  void OnResponseOverdue();
  void Retry();
  bool RetriesByItself() const {
    return failure_ != PageFailure::kCrashed && failure_ != PageFailure::kTooLarge;
  }

  WebEnginePort& engine_;
  RecoveringLoads& loads_;
  TimerSource& timers_;
  const std::string& page_template_;
  const ErrorPageTexts& texts_;
  bool network_available_;
  ErrorPage page_ = ErrorPage::kNone;
  PageFailure failure_ = PageFailure::kUnreachable;
  std::string failed_uri_;   // the address the error page stands for
  std::string loading_uri_;  // the address of the load under way
  std::unique_ptr<Timer> response_timer_;
  std::unique_ptr<Timer> retry_timer_;
  CrashReloadBudget crash_reloads_;
  std::string clear_token_;  // what the shown page's button gives back; empty: none
};

}  // namespace platform
