// The game window: a maximized window whose whole client area is a web view showing the game,
// with a tray icon, a fixed title with the key hints, function keys and full-screen mode.
#pragma once

#include <string>

#include "platform/api/dhtml_dialog.h"
#include "platform/api/tray.h"

// The tray notification message of the game window.
inline constexpr unsigned WM_TRAYNOTIFY = platform::WM_USER + 1;

// The entries of the tray icon's menu.
enum GameTrayCommand : int { kTrayShowGame = 1, kTraySoundOff, kTrayCloseGame };

// The process-wide tray icon record, shared by every game window the process opens in turn.
extern platform::NotifyIconData g_nidTray;

// The game window's title: "Kelvarin", the server label when there is one, then the key hints.
std::string ComposeGameTitle(const std::string& server_label);

class CTzGameDlg : public platform::DHtmlDialog {
 public:
  explicit CTzGameDlg(platform::Wnd* parent);

  // Called once, before DoModal: the game URL to show and the extra launch argument.
  void SetLaunchParams(std::string url, std::string extra);
  // Switches between windowed (maximized, with frame) and full-screen mode.
  void ToggleFullScreen();
  // Loads the game URL given at launch again, whatever the page shows now.
  void RefreshGame();
  // Turns the page's sound off or back on (Ctrl+M), without pausing it; kept across starts.
  void ToggleSound();

 protected:
  bool OnInitDialog() override;
  // The game page's rules (GamePagePolicy), held to the game's addresses by MayPageGoTo.
  platform::PagePolicy PagePolicyFor(int control_id) override;
  // F5, F11, F12, Escape, Enter, F10 and Ctrl+M anywhere in the window, the page included.
  bool PreTranslateMessage(const platform::Message& message) override;
  // Right-button clicks on the window's own surface do nothing.
  void OnRButtonDown(const platform::Message&) override {}
  void OnRButtonUp(const platform::Message&) override {}
  void OnSize(int cx, int cy) override;
  void OnDestroy() override;
  int OnTrayNotify(int icon_id, unsigned mouse_message) override;
  // The tray icon's menu: shows the window as a click on the icon does, turns the sound off or
  // on as Ctrl+M does, or closes the window as its close button does (after the same question).
  void OnTrayMenuCommand(int icon_id, int command) override;
  // A window hidden to a tray that is gone could never come back: it is shown again.
  void OnTrayIconGone(int icon_id) override;
  // Another start of the program brings the window back as a click on its tray icon does.
  void OnAnotherStart() override;
  // Asks before closing; Yes hands the main-window role back to a fresh launcher.
  void OnClose() override;
  void OnWebProcessGone(int control_id) override;
  // The page's own full screen (the Fullscreen API) is the window's: entering it or leaving it
  // switches the window as F11 does.
  void OnPageFullScreen(int control_id, bool entered) override;

  std::string m_strGameUrl;
  int m_bFullScreen = 0;  // 0 or 1
  std::string m_strServerLabel;
  std::string m_strExtra;
  std::string m_strService;  // the service_key setting read at launch; nothing shows it
  const platform::Image* m_hIcon = nullptr;

 private:
  void HideToTray();
  // Gives the tray icon its menu, with the sound's check mark as it is now.
  void UpdateTrayMenu();
  // Silences the page or brings its sound back, and updates the menu's check mark, when the
  // sound of the game's pages is turned (PopUpWindows::TurnSound), from here or from a pop-up.
  void FollowSound(bool off);
  // Holds the page to what a game page may go to (MayGamePageGoTo) from m_strGameUrl; the first
  // address refused is logged, so a page that keeps trying cannot flood the log.
  bool MayPageGoTo(const std::string& url);

  bool refused_navigation_logged_ = false;
};
