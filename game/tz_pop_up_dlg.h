// A pop-up window: a new window that the launcher page, the game page or another pop-up's page
// asked for (sign-in, recharge, service pages), shown in a window of the program's own whose view
// shares its opener's session, so that the player stays signed in and window.opener works. A bar
// above the page shows its site and whether it came encrypted, with a button that gives its
// address to the user's browser; the title is the page's. The game page's rules hold for its page
// (PopUpPagePolicy).
#pragma once

#include <string>

#include "platform/api/message.h"
#include "platform/api/web_view.h"
#include "platform/api/wnd.h"

class PopUpWindows;

// The height of the bar above the page, in logical pixels.
inline constexpr int kPopUpBarHeight = 36;

class CTzPopUpDlg : public platform::Wnd {
 public:
  // Its page's new windows open through `pop_ups`, which keeps this window.
  explicit CTzPopUpDlg(PopUpWindows& pop_ups);

  // Makes the window, hidden, kept above the top-level of web view `opener` and closed with it,
  // with its view related to `opener` and on its way to `url`. Returns the view, or kNoWindow
  // when the window cannot be made.
  platform::WindowId Create(platform::WindowId opener, const std::string& url);

  // Silences the page's sound, or brings it back; the page keeps playing.
  void MutePage(bool muted);

  // The bar's controls and the page's view.
  static constexpr int kSiteLabelId = 1;
  static constexpr int kOpenInBrowserId = 2;
  static constexpr int kViewId = 3;

 protected:
  // The button gives the page's address to the user's browser.
  void OnCommand(int control_id) override;
  // What the page does to its window: shows it, closes it, names it, moves to another address;
  // and a crashed page is loaded again, as the view's crash budget allows.
  void OnControlNotify(const platform::Message& message) override;
  // F5 loads the page again, recovering it when its script hangs; Ctrl+M turns the sound of the
  // game's pages off or on, the game window's one state (PopUpWindows::TurnSound), and says so
  // over this page.
  bool PreTranslateMessage(const platform::Message& message) override;
  // Closing a pop-up asks nothing (Wnd's default: the window goes).

 private:
  void ShowAsAsked(platform::Point corner, platform::Size size);
  void ShowAddress(const std::string& url);
  void ShowTitle();
  // Web addresses only, as in the game window; the first refused is logged.
  bool MayPageGoTo(const std::string& url);

  PopUpWindows& pop_ups_;
  platform::WindowId opener_window_ = platform::kNoWindow;
  platform::WebView view_;
  std::string opened_on_;  // the address the page asked the window for
  std::string address_;    // what the view shows
  std::string page_title_;
  bool refused_navigation_logged_ = false;
};
