#include "app/translucent_app.h"

#include "app/product_texts.h"
#include "app/resource_ids.h"
#include "app/tz_translucent_dlg.h"
#include "game/tz_game_dlg.h"
#include "platform/api/instance.h"
#include "platform/api/log.h"
#include "platform/api/notice.h"
#include "platform/api/runtime.h"
#include "platform/api/web_data.h"

namespace {

// Lets go of the current main window: its close request waits in the queue and, the window
// belonging to no object any more, destroys it without any handler of the old object. The new
// window's run handles it once the new window is on screen.
void ReleaseMainWindow(platform::Wnd* main_window) {
  if (!main_window) return;
  main_window->PostCloseRequest();
  main_window->Detach();
}

}  // namespace

CTranslucentApp* TheApp() {
  return static_cast<CTranslucentApp*>(platform::AfxGetApp());
}

bool CTranslucentApp::InitInstance() {
  // A second start only brings the running program's window to the front: two programs would
  // share one cookie store and lose each other's logins.
  if (!platform::ClaimProgramInstance()) return false;
  platform::PrepareWebViews();
  RunLauncher();
  return false;
}

int CTranslucentApp::ExitInstance() {
  return exit_code_ != 0 ? exit_code_ : platform::WinApp::ExitInstance();
}

void CTranslucentApp::SwitchToGame(std::string url, std::string extra) {
  // The launcher object stays alive until the program ends; its skin need not, or every round
  // trip would keep another decoded skin of several megabytes.
  if (auto* launcher = dynamic_cast<CTranslucentDialog*>(m_pMainWnd)) launcher->ReleaseSkin();
  ReleaseMainWindow(m_pMainWnd);
  CTzGameDlg game(nullptr);
  m_pMainWnd = &game;
  game.SetLaunchParams(std::move(url), std::move(extra));
  if (game.DoModal() == -1 && !platform::Runtime::Current().QuitRequested()) {
    // The game window could not be made, and the launcher is already on its way out: bring
    // up a fresh launcher so the player is never left without a window.
    platform::LogLine({"the game window could not be created"});
    RunLauncher();
  }
}

void CTranslucentApp::ReturnToLauncher() {
  ReleaseMainWindow(m_pMainWnd);
  RunLauncher();
}

void CTranslucentApp::WarnIfLoginsCannotBeKept(platform::WindowId owner) {
  if (warned_logins_not_kept_) return;
  const std::optional<std::string> data = platform::UnusableWebDataFolder();
  const std::optional<std::string> cache = platform::UnusableWebCacheFolder();
  if (!data && !cache) return;
  warned_logins_not_kept_ = true;
  std::string text;
  if (data) text = kLoginsNotKeptBefore + *data + kLoginsNotKeptAfter;
  if (cache)
    text += (text.empty() ? "" : "\n") + (kCacheNotKeptBefore + *cache + kCacheNotKeptAfter);
  if (!platform::ShowNotice(owner, text, kProductName)) {
    platform::LogLine({text});
  }
}

void CTranslucentApp::RunLauncher() {
  CTzTranslucentDlg launcher(IDB_LAUNCHER_SKIN, kPngResourceType, nullptr);
  m_pMainWnd = &launcher;
  if (launcher.DoModal() == -1 && !platform::Runtime::Current().QuitRequested()) {
    m_pMainWnd = nullptr;
    exit_code_ = 1;
    platform::Runtime::Current().PostQuit(1);
  }
}
