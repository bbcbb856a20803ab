#include "launcher/tz_standard_dlg.h"

#include "app/launcher_settings.h"
#include "app/page_policies.h"
#include "app/product_texts.h"
#include "app/resource_ids.h"
#include "app/translucent_app.h"
#include "game/game_address.h"
#include "launcher/script_text.h"
#include "platform/api/app.h"
#include "platform/api/log.h"
#include "platform/api/message_box.h"

namespace {

constexpr ColorRef kOverlayColorKey = Rgb(0, 255, 0);
constexpr platform::Rect kBrowserRect = platform::Rect::FromXYWH(363, 308, 658, 426);
constexpr platform::Rect kCloseButtonRect = platform::Rect::FromXYWH(1018, 249, 58, 88);
constexpr platform::Rect kMinimizeButtonRect = platform::Rect::FromXYWH(962, 237, 62, 59);

}  // namespace

CTzStandardDlg::CTzStandardDlg(platform::Wnd* owner)
    : CStandardDialog(IDD_STANDARD_DIALOG, kOverlayColorKey, owner) {}

void CTzStandardDlg::DoDataExchange() {
  BindControl(IDC_OFFICIAL_SITE, m_btnOfficialSite);
  BindControl(IDC_BROWSER, m_browser);
  BindControl(IDC_MINIMIZE, m_btnMinimize);
  BindControl(IDC_CLOSE, m_btnClose);
}

bool CTzStandardDlg::OnInitDialog() {
  CStandardDialog::OnInitDialog();
  m_strLauncherUrl = SettingOr(ReadLauncherSetting(kClientWebKey), kBuiltinLauncherUrl);
  SetExternalDispatch(this);
  m_browser.MoveWindow(kBrowserRect, true);
  m_browser.Navigate(m_strLauncherUrl);
  m_browser.put_Silent(true);

  m_btnClose.SetImage(IDB_CLOSE_NORMAL, IDB_CLOSE_HOT);
  m_btnClose.m_bTransparent = true;
  m_btnClose.MoveWindow(kCloseButtonRect, true);
  m_btnMinimize.SetImage(IDB_MINIMIZE_NORMAL, IDB_MINIMIZE_HOT);
  m_btnMinimize.m_bTransparent = true;
  m_btnMinimize.MoveWindow(kMinimizeButtonRect, true);
  // The browser has opened the web data store by now; if it could not keep logins, say so.
  TheApp()->WarnIfLoginsCannotBeKept(GetSafeHwnd());
  return true;
}

platform::PagePolicy CTzStandardDlg::PagePolicyFor(int control_id) {
  return control_id == IDC_BROWSER ? LauncherPagePolicy() : platform::PagePolicy{};
}

void CTzStandardDlg::OnCommand(int control_id) {
  switch (control_id) {
    case IDC_OFFICIAL_SITE:
      OnBnClickedOfficialSite();
      return;
    case IDC_CLOSE:
      OnBnClickedClose();
      return;
    case IDC_MINIMIZE:
      OnBnClickedMinimize();
      return;
    default:
      return;
  }
}

void CTzStandardDlg::OnBnClickedClose() {
  if (platform::MessageBox(GetSafeHwnd(), kExitPromptText, kExitPromptCaption,
                           platform::MB_YESNO) != platform::IDYES) {
    return;
  }
  if (platform::Wnd* main_window = platform::AfxGetMainWnd()) main_window->SendCloseRequest();
}

void CTzStandardDlg::OnBnClickedMinimize() {
  ShowWindow(platform::ShowCommand::kMinimize);
  if (platform::Wnd* main_window = platform::AfxGetMainWnd()) {
    main_window->ShowWindow(platform::ShowCommand::kMinimize);
  }
}

void CTzStandardDlg::InvokeMethod(const std::string& name,
                                  const std::vector<platform::ScriptValue>& args,
                                  const platform::ScriptCaller& caller) {
  if (name != "outLink" || !m_externalCallers.Admits(caller)) return;
  const platform::ScriptValue missing;
  outLink(args.size() > 0 ? args[0] : missing, args.size() > 1 ? args[1] : missing);
}

void CTzStandardDlg::outLink(const platform::ScriptValue& first,
                             const platform::ScriptValue& second) {
  HandOverToGame(ScriptValueText(second), ScriptValueText(first));
}

void CTzStandardDlg::OnNavigateComplete(int control_id, bool /*top_frame*/,
                                        const std::string& url) {
  if (control_id == IDC_BROWSER) OnNavigateComplete2Browser(url);
}

void CTzStandardDlg::OnNavigateComplete2Browser(const std::string& url) {
  // Read afresh at every event, so an edit of config.ini applies to the next navigation.
  const std::string marker =
      SettingOr(ReadLauncherSetting(kFullscreenMarkerKey), kBuiltinFullscreenMarker);
  if (url.find(marker) == std::string::npos) return;
  HandOverToGame(m_browser.get_LocationURL(), url);
}

void CTzStandardDlg::OnWebProcessGone(int control_id) {
  if (control_id == IDC_BROWSER) m_browser.Navigate(m_strLauncherUrl);
}

void CTzStandardDlg::HandOverToGame(std::string game_url, std::string extra) {
  // An overlay that has let go of its window has handed over already: a trigger fires once.
  if (GetSafeHwnd() == platform::kNoWindow) return;
  // The game window shows web pages, and local files only when the configured launcher page is
  // one itself (whatever document is on top by now): anything else would be an empty window, a
  // page's own script or a file of the user's.
  if (!IsGameAddress(game_url, m_strLauncherUrl)) {
    platform::LogLine({"not opening the game window on \"", platform::PageText{game_url},
                       "\": it is no web address the launcher page may open"});
    return;
  }
  m_browser.PostCloseRequest();
  m_browser.Detach();
  PostCloseRequest();
  Detach();
  TheApp()->SwitchToGame(std::move(game_url), std::move(extra));
}
