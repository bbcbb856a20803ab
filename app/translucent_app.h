// The application: runs the launcher as the main window and hands the main-window role over
// between launcher and game window.
#pragma once

#include <string>

#include "platform/api/app.h"

class CTranslucentApp : public platform::WinApp {
 public:
  // Replaces the launcher by the game window on `url` and runs it; returns only when the
  // program ends. Called from a trigger inside the launcher's run.
  void SwitchToGame(std::string url, std::string extra);
  // Replaces the game window by a fresh launcher and runs it; returns only when the program
  // ends. Called from the game window's close handler.
  void ReturnToLauncher();

 protected:
  // Runs the first launcher; always returns false, so no message loop of the application's
  // own ever runs.
  bool InitInstance() override;
  int ExitInstance() override;

 private:
  // Runs a new launcher as the main window. If it cannot be created the program ends rather
  // than go on without any window.
  void RunLauncher();

  int exit_code_ = 0;
};

// The application object, as the platform's current application.
CTranslucentApp* TheApp();
