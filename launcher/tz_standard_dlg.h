// The launcher's overlay: the launcher page in a web view, the close and minimize image
// buttons, window.external for the page, and the two triggers that hand over to the game.
#pragma once

#include <string>
#include <vector>

#include "launcher/external_callers.h"
#include "launcher/web_browser2.h"
#include "platform/api/mfc_button.h"
#include "translucent/standard_dialog.h"

class CTzStandardDlg : public CStandardDialog, public platform::AutomationObject {
 public:
  explicit CTzStandardDlg(platform::Wnd* owner);

  // Called by page script as window.external.outLink(first, second): hands over to the game
  // on the text of `second`, with the text of `first` as the extra argument.
  void outLink(const platform::ScriptValue& first, const platform::ScriptValue& second);

 protected:
  void DoDataExchange() override;
  bool OnInitDialog() override;
  // The launcher page's rules (LauncherPagePolicy).
  platform::PagePolicy PagePolicyFor(int control_id) override;
  // OK does nothing: it neither closes the launcher nor ends the overlay.
  void OnOK() override {}
  // Every page and frame gets window.external; calls count only from the top document and
  // frames of its site (MayUseExternal).
  bool IsExternalDispatchSafe() override { return true; }
  void OnCommand(int control_id) override;
  void OnNavigateComplete(int control_id, bool top_frame, const std::string& url) override;
  void OnWebProcessGone(int control_id) override;
  // window.external.outLink(tag, gameUrl).
  std::vector<platform::ExternalMethod> Methods() const override { return {{"outLink", 2}}; }
  platform::FrameRule OwnFrames() const override { return MayUseExternal; }
  void InvokeMethod(const std::string& name, const std::vector<platform::ScriptValue>& args,
                    const platform::ScriptCaller& caller) override;

  void OnBnClickedOfficialSite() {}
  void OnBnClickedClose();
  void OnBnClickedMinimize();
  // A completed navigation of the top-level document or of a frame: hands over when its URL
  // contains the configured marker.
  void OnNavigateComplete2Browser(const std::string& url);

  platform::Wnd m_btnOfficialSite;
  CWebBrowser2 m_browser;
  platform::MFCButton m_btnMinimize;
  platform::MFCButton m_btnClose;

 private:
  // Lets go of the browser and the overlay (their close requests are handled once the game
  // window runs) and hands over to the game; refuses (the launcher stays) when `game_url` is no
  // address the game window may show (IsGameAddress).
  void HandOverToGame(std::string game_url, std::string extra);

  ExternalCallerGate m_externalCallers;
  // The page opened, loaded again if the web process dies; its scheme alone decides whether the
  // game window may open local files.
  std::string m_strLauncherUrl;
};
