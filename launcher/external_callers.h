// Which frames of the launcher page may call window.external: the page itself and frames of its
// own site. An advertisement or other frame of another site must not hand over to the game.
#pragma once

#include <set>
#include <string>

#include "platform/api/message.h"

// Whether script of `caller` may use window.external: that of the top document may, and that of
// a frame whose own origin and whose ancestors' origins are all of the top document's site.
// Frames of other sites, and sandboxed frames with their opaque origin, may not.
bool MayUseExternal(const platform::ScriptCaller& caller);

// Judges each window.external call by the frame that made it (MayUseExternal), and logs a
// refused call once for each origin refused.
class ExternalCallerGate {
 public:
  bool Admits(const platform::ScriptCaller& caller);

 private:
  std::set<std::string> refused_origins_;  // logged already
};
