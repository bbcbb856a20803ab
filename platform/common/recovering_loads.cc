#include "platform/api/recovering_loads.h"

#include <chrono>
#include <string_view>

#include "platform/api/log.h"
#include "platform/api/web_view_backend.h"

namespace platform {
namespace {

// Whether loading `uri` in a view showing `shown` would only move to its #fragment: the engine
// takes another fragment of the document already shown for a scroll, not a load (the very same
// address it does load again).
bool OnlyMovesToFragment(std::string_view shown, std::string_view uri) {
  const std::size_t fragment = uri.find('#');
  if (shown.empty() || fragment == std::string_view::npos || uri == shown) return false;
  return shown.substr(0, shown.find('#')) == uri.substr(0, fragment);
}

}  // namespace

RecoveringLoads::RecoveringLoads(WebEnginePort& engine, TimerSource& timers)
    : engine_(engine), timers_(timers) {}

void RecoveringLoads::Load(const std::string& uri) {
  uri_ = uri;
  // The engine already found the content process not answering its input: the load cannot
  // start there, so waiting for it would only keep the player waiting.
  if (!engine_.IsResponsive()) {
    overdue_.reset();
    LogLine({"the page does not answer: ending its web process and loading \"", PageText{uri_},
             "\" in a fresh one"});
    EndAndLoadAgain();
    return;
  }
  overdue_ = timers_.Start(kStuckReloadGrace, [this] { OnOverdue(); });
  const bool only_moves = OnlyMovesToFragment(engine_.Uri(), uri);
  engine_.LoadUri(uri);
  // The player asked for the page again, not for a scroll: once at its fragment, the document is
  // loaded again (after an error page, the engine reloads the address that failed).
  if (only_moves) engine_.Reload();
}

void RecoveringLoads::OnOverdue() {
  overdue_.reset();
  LogLine({"the page did not take up the load of \"", PageText{uri_}, "\" within ",
           std::to_string(kStuckReloadGrace.count()),
           " s: ending its web process and loading it in a fresh one"});
  EndAndLoadAgain();
}

void RecoveringLoads::EndAndLoadAgain() {
  ending_process_ = true;
  engine_.TerminateContentProcess();
  ending_process_ = false;
  engine_.LoadUri(uri_);
}

}  // namespace platform
