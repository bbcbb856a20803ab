// Which addresses the game window shows: the rule the launcher applies before it hands over, and
// the one that holds the game page to such addresses afterwards.
#pragma once

#include <string_view>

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
