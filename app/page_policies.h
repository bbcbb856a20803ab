// What the pages of each of the program's web views may do, in one place: the launcher page's
// rules beside the game page's and its pop-ups', so that a rule of any of them changes here alone.
#pragma once

#include "platform/api/page_policy.h"

// The launcher page: the engine's defaults (slowed timers while hidden, no sound without a
// click, no full screen), with silent answers, since the launcher shows no dialogs of the page.
// It keeps its fixed layout, drawn for its place on the skin: no zoom. Its new windows open in
// pop-up windows through `open_pop_up` (the default browser when empty).
platform::PagePolicy LauncherPagePolicy(platform::PopUpOpener open_pop_up);

// The game page, a game client rather than a browser tab: it keeps running at full speed while
// its window is hidden, minimized or covered, may start its sound without a click (the player
// chose to play by starting it), and takes the window to full screen with its own. Players zoom
// its fixed-size stage to fit their screen, as in a browser. Its script dialogs show inside its
// view. `may_show` holds it to the game's addresses; its new windows open in pop-up windows
// through `open_pop_up` (the default browser when empty).
platform::PagePolicy GamePagePolicy(platform::NavigationDecider may_show,
                                    platform::PopUpOpener open_pop_up);

// The page of a pop-up window (sign-in, recharge, service pages), under the game page's rules
// for what a page may reach: `may_show` holds it to web addresses, it zooms as the game page
// does, its script dialogs show inside its view, and its own new windows open in further pop-ups
// through `open_pop_up`. Like a browser's page, and unlike the game's, it is slowed while hidden,
// needs a click for sound and stays out of full screen.
platform::PagePolicy PopUpPagePolicy(platform::NavigationDecider may_show,
                                     platform::PopUpOpener open_pop_up);
