// What the program trusts of web addresses and origins: which frames belong to the site of the
// page that embeds them, which addresses the game window may show, and which the user's browser
// may be given.
#pragma once

#include <string_view>

#include "platform/api/message.h"

namespace platform {

// Whether two origins or URLs are of the same site: the same scheme, http: or https:, and the
// same registrable domain under the public-suffix list (a.example.com and b.example.com are;
// a.github.io and b.github.io are not). A host that has no registrable domain (an IP address,
// localhost, a public suffix itself) must be the same host. Ports do not count; host names match
// without regard to case, IDN names in either form. Two file: addresses are of the same site
// too: both are local content. Anything else, an opaque origin ("null") included, is of no site.
bool IsSameSite(std::string_view a, std::string_view b);

// Whether script of `caller` may use window.external: that of the top document may, and that of
// a frame whose own origin and whose ancestors' origins are all of the top document's site.
// Frames of other sites, and sandboxed frames with their opaque origin, may not.
bool MayUseExternal(const ScriptCaller& caller);

// Whether `url` is an http: or https: address with a host (scheme and host in any case) with
// nothing in it that a command line or a log could take for a separator: no blanks or control
// characters. Only such addresses are handed to the user's default browser.
bool IsWebAddress(std::string_view url);

// Whether the game window may be opened on `url`: an http: or https: address with a host, or a
// file: address when `launcher_url`, the page that asks for it, is a file: address itself (a
// page shipped with the program). Everything else (javascript:, data:, about:, blob:, an empty
// or unparsable text) is refused.
bool IsGameAddress(std::string_view url, std::string_view launcher_url);

// Whether the page of the game window, opened on `game_url`, may take the window to `url`: to
// another game address, judged as IsGameAddress does with the game page in the launcher page's
// place (file: only from a file: game page), or to about:blank, which the engine itself loads
// for pages the program writes into the view. Other about: addresses, data:, blob: and
// unparsable text are refused.
bool MayGamePageGoTo(std::string_view url, std::string_view game_url);

}  // namespace platform
