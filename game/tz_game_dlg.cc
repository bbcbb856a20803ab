/*
 * The game window: a DHtml dialog that opens maximized on the launch URL, keeps a tray icon in
 * g_nidTray and handles the game's keys (F5 reload, F11 full screen, F12 to tray, Ctrl+M sound).
 * Sound is one kept state (platform::KeptSoundOff), changed through the application's
 * PopUpWindows, which calls back into FollowSound while this window is open. SetLaunchParams must
 * run before DoModal, so that OnInitDialog has a URL to load; a confirmed close hands the program
 * back to the launcher.
 */
#include "game/tz_game_dlg.h"

#include "app/launcher_settings.h"
#include "app/page_policies.h"
#include "app/product_texts.h"
#include "app/resource_ids.h"
#include "app/translucent_app.h"
#include "game/game_address.h"
#include "platform/api/icon.h"
#include "platform/api/log.h"
#include "platform/api/message_box.h"
#include "platform/api/window_metrics.h"

// Filled in OnInitDialog and passed again to remove the icon in OnClose and OnDestroy.
platform::NotifyIconData g_nidTray;

namespace {
// Leaving full screen gives the window this much more than a full-screen client height.
constexpr int kRestoredExtraHeight = 22;
}  // namespace

// An 's' is added only when the label has none: "12" gives "Kelvarins12服", "S3" gives
// "KelvarinS3服"; an empty label leaves the product name alone, and the key hint always follows.
std::string ComposeGameTitle(const std::string& server_label) {
  std::string title = kProductName;
  if (!server_label.empty()) {
    if (server_label.find_first_of("sS") == std::string::npos) title += "s";
    title += server_label;
    title += "服";
  }
  return title + kGameTitleKeyHint;
}

CTzGameDlg::CTzGameDlg(platform::Wnd* parent)
    : platform::DHtmlDialog(IDD_GAME_DIALOG, IDR_HTML_GAME_START, parent) {}

void CTzGameDlg::SetLaunchParams(std::string url, std::string extra) {
  m_strGameUrl = std::move(url);
  m_strExtra = std::move(extra);
  // Read from config.ini at each launch, so an edit counts from the next game start; a missing key
  // falls back to kBuiltinService.
  m_strService = SettingOr(ReadLauncherSetting(kServiceKey), kBuiltinService);
}

bool CTzGameDlg::OnInitDialog() {
  platform::DHtmlDialog::OnInitDialog();
  // The kept choice is applied before the page loads, and registering lets a sound toggle from any
  // pop-up reach this page too.
  if (platform::KeptSoundOff()) Browser()->SetMuted(true);
  if (CTranslucentApp* app = TheApp()) {
    app->PopUps().SetGameSound([this](bool off) { FollowSound(off); });
  }

  m_hIcon = platform::LoadIcon(IDI_APPLICATION_ICON);
  // The icon's clicks come back as WM_TRAYNOTIFY, handled by OnTrayNotify.
  g_nidTray.hWnd = GetSafeHwnd();
  g_nidTray.uID = IDI_APPLICATION_ICON;
  g_nidTray.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
  g_nidTray.uCallbackMessage = WM_TRAYNOTIFY;
  g_nidTray.hIcon = m_hIcon;
  platform::Shell_NotifyIcon(platform::NotifyIconAction::kAdd, g_nidTray);
  UpdateTrayMenu();

  if (m_hIcon) {
    SetIcon(*m_hIcon, true);
    SetIcon(*m_hIcon, false);
  }
  // A normal frame before the first maximize; ToggleFullScreen swaps it for WS_POPUP.
  ModifyStyle(0, platform::WS_OVERLAPPEDWINDOW);
  ShowWindow(platform::ShowCommand::kShowMaximized);
  SetWindowText(ComposeGameTitle(m_strServerLabel));
  Navigate(m_strGameUrl);
  return true;
}

platform::PagePolicy CTzGameDlg::PagePolicyFor(int /*control_id*/) {
  CTranslucentApp* app = TheApp();
  // The navigation guard captures this, so the policy lives only as long as the window; without an
  // application the opener is empty and new windows go to the default browser.
  return GamePagePolicy([this](const std::string& url) { return MayPageGoTo(url); },
                        app ? app->PopUps().Opener() : platform::PopUpOpener{});
}

bool CTzGameDlg::PreTranslateMessage(const platform::Message& message) {
  // Only key presses are intercepted; every other message takes the dialog's default path.
  if (message.kind != platform::MessageKind::kKeyDown) {
    return platform::Dialog::PreTranslateMessage(message);
  }
  switch (message.key) {
    // Dispatched directly and reported handled, so the dialog's own key handling never sees Enter
    // or F10.
    case platform::VK_RETURN:
    case platform::VK_F10:
      TranslateAndDispatch(message);
      return true;
    case platform::VK_F11:
      ToggleFullScreen();
      // Unlike F5 and F12, F11 also goes on to the default handling after the toggle.
      return platform::Dialog::PreTranslateMessage(message);
    case platform::VK_F5:
      RefreshGame();
      return true;
    case platform::VK_F12:
      HideToTray();
      return true;
    case platform::VK_ESCAPE:
      // Escape leaves full screen first, then reaches the page as Enter does.
      if (m_bFullScreen == 1) ToggleFullScreen();
      TranslateAndDispatch(message);
      return true;
    case platform::VK_M:
      // Plain M is an ordinary key; only Ctrl+M toggles sound.
      if (!message.control) return platform::Dialog::PreTranslateMessage(message);
      ToggleSound();
      return true;
    default:
      return platform::Dialog::PreTranslateMessage(message);
  }
}

void CTzGameDlg::ToggleSound() {
  // The new state flips the kept one, so the keys and the tray stay in step; with no application
  // it is kept and applied to this page alone.
  const bool off = !platform::KeptSoundOff();
  if (CTranslucentApp* app = TheApp()) {
    app->PopUps().TurnSound(off);
  } else {
    platform::KeepSoundOff(off);
    FollowSound(off);
  }
  Browser()->ShowIndicator(off ? kSoundOffIndicator : kSoundOnIndicator);
}

void CTzGameDlg::FollowSound(bool off) {
  // Also called by PopUpWindows::TurnSound, so the tray check mark is rebuilt on every change.
  Browser()->SetMuted(off);
  UpdateTrayMenu();
}

void CTzGameDlg::UpdateTrayMenu() {
  platform::SetNotifyIconMenu(GetSafeHwnd(), IDI_APPLICATION_ICON,
                              {{.command = kTrayShowGame, .text = kTrayMenuShowGame},
                               {.command = kTraySoundOff,
                                .text = kTrayMenuSoundOff,
                                .check_item = true,
                                .checked = platform::KeptSoundOff()},
                               {.command = kTrayCloseGame, .text = kTrayMenuCloseGame}});
}

void CTzGameDlg::OnTrayMenuCommand(int icon_id, int command) {
  // Commands of other icons are ignored.
  if (icon_id != IDI_APPLICATION_ICON) return;
  switch (command) {
    case kTrayShowGame:
      ShowWindow(platform::ShowCommand::kShowMaximized);
      BringWindowToTop();
      return;
    case kTraySoundOff:
      ToggleSound();
      return;
    case kTrayCloseGame:
      // Closing from the tray asks for confirmation like the window's close button.
      OnClose();
      return;
    default:
      return;
  }
}

void CTzGameDlg::HideToTray() {
  // Without any tray host showing the icon (none at all, or it went) the icon could never bring
  // a hidden window back, so the window is minimized instead and the taskbar can restore it.
  if (platform::IsNotifyIconShown(GetSafeHwnd(), IDI_APPLICATION_ICON)) {
    // The icon can bring the window back, so the window leaves the taskbar too.
    ShowWindow(platform::ShowCommand::kHide);
  } else {
    ShowWindow(platform::ShowCommand::kMinimize);
  }
}

void CTzGameDlg::ToggleFullScreen() {
  // m_bFullScreen is cleared first and set again only on the way in, so it reads 1 only in full
  // screen. Leaving sizes the window to the full-screen client size plus kRestoredExtraHeight
  // (1920x1080 becomes 1920x1102) before the frame returns and it maximizes.
  const int was_full_screen = m_bFullScreen;
  m_bFullScreen = 0;
  if (was_full_screen != 0) {
    // A page element shown in full screen goes back into its page with the window.
    Browser()->LeaveFullScreen();
    const platform::Size full = platform::GetFullScreenClientSize();
    MoveWindow(platform::Rect::FromXYWH(0, 0, full.width, full.height + kRestoredExtraHeight),
               true);
    ModifyStyle(platform::WS_POPUP, platform::WS_OVERLAPPEDWINDOW);
    ShowWindow(platform::ShowCommand::kRestore);
    ModifyStyle(platform::WS_POPUP, platform::WS_OVERLAPPEDWINDOW);
    ShowWindow(platform::ShowCommand::kShowMaximized);
  } else {
    // Entering: restored out of the maximized state, then given WS_POPUP, so the maximized window
    // shows no border.
    ShowWindow(platform::ShowCommand::kRestore);
    m_bFullScreen = 1;
    ModifyStyle(platform::WS_OVERLAPPEDWINDOW, platform::WS_POPUP);
    ShowWindow(platform::ShowCommand::kShowMaximized);
  }
}

void CTzGameDlg::RefreshGame() {
  // As a reload: F5 must bring a fresh page even when the game's script hangs.
  Browser()->NavigateAgain(m_strGameUrl);
}

void CTzGameDlg::OnSize(int /*cx*/, int /*cy*/) {
  // The icon is set again on every resize.
  if (m_hIcon) SetIcon(*m_hIcon, true);
}

void CTzGameDlg::OnDestroy() {
  // Unhooked before teardown: the callback captures this, and a later TurnSound must not reach a
  // destroyed window.
  if (CTranslucentApp* app = TheApp()) app->PopUps().SetGameSound(nullptr);
  platform::DHtmlDialog::OnDestroy();
  platform::Shell_NotifyIcon(platform::NotifyIconAction::kDelete, g_nidTray);
}

int CTzGameDlg::OnTrayNotify(int icon_id, unsigned mouse_message) {
  // Returns 1 for other icons and 0 otherwise; only a left-button release brings the window back.
  if (icon_id != IDI_APPLICATION_ICON) return 1;
  if (mouse_message == platform::WM_LBUTTONUP) {
    ShowWindow(platform::ShowCommand::kShowMaximized);
    BringWindowToTop();
  }
  return 0;
}

void CTzGameDlg::OnTrayIconGone(int icon_id) {
  // Only a hidden window needs bringing back when the tray host goes; a visible one is left as it
  // is.
  if (icon_id != IDI_APPLICATION_ICON || IsWindowVisible()) return;
  // As a click on the icon would: maximized, and still without a frame in full-screen mode.
  ShowWindow(platform::ShowCommand::kShowMaximized);
  BringWindowToTop();
}

// A second program start shows the game window rather than a new launcher.
void CTzGameDlg::OnAnotherStart() {
  ShowWindow(platform::ShowCommand::kShowMaximized);
  BringWindowToTop();
}

void CTzGameDlg::OnClose() {
  // Only an explicit Yes leaves. The icon goes before ReturnToLauncher, which returns only when
  // the program ends.
  if (platform::MessageBox(GetSafeHwnd(), kExitPromptText, kExitPromptCaption,
                           platform::MB_YESNO) != platform::IDYES) {
    return;
  }
  platform::Shell_NotifyIcon(platform::NotifyIconAction::kDelete, g_nidTray);
  TheApp()->ReturnToLauncher();
}

void CTzGameDlg::OnPageFullScreen(int /*control_id*/, bool entered) {
  // Toggles only when the page's state and the window's differ, so a repeated notice changes
  // nothing.
  if (entered != (m_bFullScreen == 1)) ToggleFullScreen();
}

void CTzGameDlg::OnWebProcessGone(int /*control_id*/) {
  // The page's process is gone already: a plain load starts a fresh one.
  Navigate(m_strGameUrl);
}

bool CTzGameDlg::MayPageGoTo(const std::string& url) {
  if (MayGamePageGoTo(url, m_strGameUrl)) return true;
  // Logged once per window, so a page that keeps retrying does not flood the log.
  if (!refused_navigation_logged_) {
    refused_navigation_logged_ = true;
    platform::LogLine({"ignoring the game page's navigation to \"", platform::PageText{url},
                       "\": the game window shows web addresses only"});
  }
  return false;
}
