#include "game/pop_up_windows.h"

#include <algorithm>

#include "game/tz_pop_up_dlg.h"
#include "platform/api/web_view.h"

PopUpWindows::PopUpWindows() = default;
PopUpWindows::~PopUpWindows() = default;

platform::WindowId PopUpWindows::Open(platform::WindowId opener, const std::string& url) {
  ForgetClosed();
  if (windows_.size() >= kMostOpen) return platform::kNoWindow;
  auto window = std::make_unique<CTzPopUpDlg>(*this);
  const platform::WindowId view = window->Create(opener, url);
  if (view != platform::kNoWindow) windows_.push_back(std::move(window));
  return view;
}

platform::PopUpOpener PopUpWindows::Opener() {
  return [this](platform::WindowId opener, const std::string& url) { return Open(opener, url); };
}

std::size_t PopUpWindows::OpenCount() {
  ForgetClosed();
  return windows_.size();
}

void PopUpWindows::TurnSound(bool off) {
  platform::KeepSoundOff(off);
  // Ctrl+M in a pop-up comes here from its own handler: nothing is let go of (ForgetClosed), and
  // pop-ups whose windows have gone mute nothing.
  for (const std::unique_ptr<CTzPopUpDlg>& window : windows_) window->MutePage(off);
  if (game_sound_) game_sound_(off);
}

void PopUpWindows::SetGameSound(std::function<void(bool off)> game_sound) {
  game_sound_ = std::move(game_sound);
}

// Never called from a pop-up's own handlers (pages ask for windows from the loop), so no object
// let go of here has code of its own on the stack.
void PopUpWindows::ForgetClosed() {
  std::erase_if(windows_, [](const std::unique_ptr<CTzPopUpDlg>& window) {
    return window->GetSafeHwnd() == platform::kNoWindow;
  });
}
