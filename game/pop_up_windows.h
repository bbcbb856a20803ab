// The program's pop-up windows: at most kMostOpen at once, each closed with the window whose page
// opened it (TopLevelSpec::owner) and none left when the program ends.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/page_policy.h"

class CTzPopUpDlg;

class PopUpWindows {
 public:
  // Beyond this many open pop-ups, new windows go to the default browser.
  static constexpr std::size_t kMostOpen = 4;

  PopUpWindows();
  ~PopUpWindows();
  PopUpWindows(const PopUpWindows&) = delete;
  PopUpWindows& operator=(const PopUpWindows&) = delete;

  // A pop-up window for the page of web view `opener` on `url` (PagePolicy::open_pop_up), hidden
  // until its page is ready; its view, or kNoWindow when kMostOpen are open already or the window
  // cannot be made.
  platform::WindowId Open(platform::WindowId opener, const std::string& url);
  // What page policies hand to the platform: Open.
  platform::PopUpOpener Opener();
  std::size_t OpenCount();

  // The sound of the game's pages is one state, the player's choice kept across starts
  // (platform::KeptSoundOff): the game window and every pop-up follow it, the launcher's pop-ups
  // too, since a sound the player silenced should not come back through a service page.
  // Turns it off or on: kept, applied to every open pop-up, and to the game window's page
  // through `game_sound` while the game window is open (SetGameSound).
  void TurnSound(bool off);
  void SetGameSound(std::function<void(bool off)> game_sound);

 private:
  // Lets go of the objects of pop-ups whose windows have gone.
  void ForgetClosed();

  std::vector<std::unique_ptr<CTzPopUpDlg>> windows_;
  std::function<void(bool off)> game_sound_;
};
