// The application object: brings the program up and down and holds the main-window pointer.
#pragma once

namespace platform {

class Wnd;

class WinApp {
 public:
  // Becomes the current application; one exists at a time.
  WinApp();
  virtual ~WinApp();
  WinApp(const WinApp&) = delete;
  WinApp& operator=(const WinApp&) = delete;

  // Runs the application: InitInstance, the application's message loop only when InitInstance
  // returns true, then ExitInstance. Returns the process exit code.
  int Run();

  // The window whose destruction ends the program's runs. Re-pointed at each hand-over.
  Wnd* m_pMainWnd = nullptr;

 protected:
  virtual bool InitInstance() { return true; }
  // Returns the exit code: the code the quit request carried, 0 when there was none.
  virtual int ExitInstance();
};

WinApp* AfxGetApp();
Wnd* AfxGetMainWnd();

}  // namespace platform
