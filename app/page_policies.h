// What the pages of each of the program's web views may do, in one place: the launcher page's
// rules beside the game page's, so that a rule of either changes here alone.
#pragma once

#include "platform/api/page_policy.h"

// The launcher page: the engine's defaults (slowed timers while hidden, no sound without a
// click, no full screen), with silent answers, since the launcher shows no dialogs of the page.
platform::PagePolicy LauncherPagePolicy();

// The game page, a game client rather than a browser tab: it keeps running at full speed while
// its window is hidden, minimized or covered, may start its sound without a click (the player
// chose to play by starting it), and takes the window to full screen with its own. Its script
// dialogs show inside its view. `may_show` holds it to the game's addresses.
platform::PagePolicy GamePagePolicy(platform::NavigationDecider may_show);
