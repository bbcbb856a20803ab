// The application: runs the launcher as the main window and hands the main-window role over
// between launcher and game window.
#pragma once

#include <optional>
#include <string>

#include "game/pop_up_windows.h"
#include "platform/api/app.h"
#include "platform/api/message.h"

class CTranslucentApp : public platform::WinApp {
 public:
  // Replaces the launcher by the game window on `url` and runs it; returns only when the
  // program ends. Called from a trigger inside the launcher's run.
  void SwitchToGame(std::string url, std::string extra);
  // Replaces the game window by a fresh launcher and runs it; returns only when the program
  // ends. Called from the game window's close handler.
  void ReturnToLauncher();
  // Says once per run, in a box owned by `owner` (on stderr when none can be shown), that
  // logins were reset, when their damaged store was set aside, that logins will not be kept,
  // when the folder meant for them cannot be used, and that the cache lives in a temporary
  // folder, when the cache folder cannot be used.
  void WarnIfLoginsCannotBeKept(platform::WindowId owner);
  // Logs once, naming the key and the value, that the launcher address `url` read from
  // config.ini can show no page (it is empty, or no web address or local file), so the publisher
  // can see the mistake. The address is used as it stands; a different one is said again.
  void WarnIfLauncherAddressCannotWork(const std::string& url);
  // The pop-up windows of the launcher's and the game's pages.
  PopUpWindows& PopUps() { return pop_ups_; }

 protected:
  // Runs the first launcher, unless the user's program already runs (this start then ends with
  // status 0); always returns false, so no message loop of the application's own ever runs.
  bool InitInstance() override;
  int ExitInstance() override;

 private:
  // Runs a new launcher as the main window. If it cannot be created the program ends rather
  // than go on without any window.
  void RunLauncher();

  int exit_code_ = 0;
  bool warned_logins_not_kept_ = false;
  std::optional<std::string> warned_launcher_address_;
  PopUpWindows pop_ups_;
};

// The application object, as the platform's current application.
CTranslucentApp* TheApp();
