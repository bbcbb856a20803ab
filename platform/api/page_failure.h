// The rules around a web view's built-in error page that do not depend on the web engine: which
// load errors it stands in for, how its data reaches the page, and how often a page whose content
// process keeps ending is loaded again before the error page takes its place.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Why a page cannot be shown.
enum class PageFailure {
  kUnreachable,  // no such host, connection refused, network unreachable, any other load error
  kTimedOut,     // no response within kPageResponseTimeout
  kInsecure,     // the connection's certificate is not valid; never accepted
  kCrashed,      // the page's content process kept ending
  kTooLarge,     // the server refuses the request for the size of its headers (its cookies)
};

// How long a page may take to answer before the error page replaces it.
inline constexpr std::chrono::seconds kPageResponseTimeout{30};
// How often a shown error page tries its address again by itself.
inline constexpr std::chrono::seconds kErrorPageRetryInterval{30};

// The failure a load error stands for, or nothing for loads that were stopped or replaced on
// purpose (cancelled, interrupted by a policy decision such as a download, handed to a plug-in):
// those show no error page. `domain` is the name of the error's GLib domain.
std::optional<PageFailure> ClassifyLoadError(std::string_view domain, int code);

// Whether a server's answer `status` with `body` (its start) refuses the request for the size
// of its headers, which the site's stored cookies make: 431 (Request Header Fields Too Large),
// or 400 whose page says so as nginx ("Request Header Or Cookie Too Large") or Apache ("Size of a
// request header field exceeds server limit") word it. Only the body of a 400 is looked at.
bool IsRefusedForHeaderSize(int status, std::string_view body);

// `text` as a JSON string literal, quotes included, that is also safe inside an HTML script
// element: '<', '>' and '&' are escaped as well, so no text can end the element.
std::string JsonString(std::string_view text);

// What the error page says of one failure.
struct ErrorPageText {
  std::string title;
  std::string message;
};

// The error page's words, which the product gives: what it says of each failure, the label of
// its Retry button (shown for every failure but kInsecure, whose certificate is never accepted,
// and kTooLarge), and the label of the button that clears the site's stored data and tries
// again, shown for kTooLarge in Retry's place.
struct ErrorPageTexts {
  ErrorPageText unreachable;
  ErrorPageText timed_out;
  ErrorPageText insecure;
  ErrorPageText crashed;
  std::string retry;
  ErrorPageText too_large;
  std::string clear_and_retry;

  const ErrorPageText& For(PageFailure failure) const;
};

// The error page: `page` with its one data placeholder replaced by a JSON object naming the
// failure, the host that could not be reached, the texts of `texts` to show for it and the label
// of its button ("retry"); for kTooLarge also `token`, which the page gives back with the press
// of its button. The page reads it with JSON.parse and shows all of it as text; nothing of the
// address is ever run as script or parsed as HTML.
inline constexpr std::string_view kErrorPageDataPlaceholder = "{/*failure*/}";
std::string ComposeErrorPage(std::string_view page, PageFailure failure, std::string_view host,
                             const ErrorPageTexts& texts, std::string_view token = {});

// Reloads of one view after its content process ended: at most kMaxReloads within any kWindow.
// A page that ends its process more often gets the error page instead of another reload.
class CrashReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxReloads = 3;
  static constexpr std::chrono::seconds kWindow{60};

  // Whether the view may reload after a crash at `now`; a reload granted counts against later
  // ones, a refusal does not.
  bool TryReload(Clock::time_point now);

 private:
  std::deque<Clock::time_point> reloads_;  // granted reloads within the last kWindow
};

}  // namespace platform
