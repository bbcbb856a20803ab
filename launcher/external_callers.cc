/*
 * Decides whether a frame's script may use window.external, by comparing the caller's origin and
 * each of its ancestor origins with the site of the last ancestor origin. ExternalCallerGate
 * applies that rule and logs each refused origin once, up to a fixed number.
 */
#include "launcher/external_callers.h"

#include <algorithm>
#include <cstddef>

#include "platform/api/log.h"
#include "platform/api/web_address.h"

namespace {
// Refusals are logged for this many origins at most, so that a page that makes frames of ever
// new origins cannot flood the log.
constexpr std::size_t kMaxLoggedOrigins = 32;
}  // namespace

bool MayUseExternal(const platform::ScriptCaller& caller) {
  if (caller.top_document) return true;
  // A frame with no ancestor origins has nothing to compare with and is refused.
  if (caller.ancestor_origins.empty()) return false;
  const std::string& top = caller.ancestor_origins.back();
  const auto of_top_site = [&top](const std::string& origin) {
    return platform::IsSameSite(origin, top);
  };
  // A frame of a.example inside a top page of a.example passes; if any ancestor is of b.example,
  // the call is refused.
  return of_top_site(caller.origin) && std::ranges::all_of(caller.ancestor_origins, of_top_site);
}

bool ExternalCallerGate::Admits(const platform::ScriptCaller& caller) {
  if (MayUseExternal(caller)) return true;
  // Once 32 origins are logged, later refusals are dropped without a line.
  if (refused_origins_.size() >= kMaxLoggedOrigins) return false;
  // An origin already logged is refused silently.
  if (!refused_origins_.insert(caller.origin).second) return false;
  const std::string top =
      caller.ancestor_origins.empty() ? std::string("?") : caller.ancestor_origins.back();
  platform::LogLine({"ignoring window.external called by a frame of \"",
                     platform::PageText{caller.origin}, "\" in a page of \"",
                     platform::PageText{top},
                     "\": only the page itself and frames of its own site may use it"});
  return false;
}
