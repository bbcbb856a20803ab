/*
 * Keeps one live application object in a process-wide pointer and aborts if a second is
 * constructed. Run calls InitInstance, runs the runtime loop only if that succeeds, and returns
 * ExitInstance's exit code.
 */
#include "platform/api/app.h"

#include <cstdlib>

#include "platform/api/log.h"
#include "platform/api/runtime.h"

namespace platform {
namespace {
WinApp* g_current_app = nullptr;
}  // namespace

WinApp::WinApp() {
  if (g_current_app) {
    LogLine({"a second application object was created"});
    std::abort();
  }
  g_current_app = this;
}

WinApp::~WinApp() {
  if (g_current_app == this) g_current_app = nullptr;
}

int WinApp::Run() {
  // The condition never ends the loop, so it runs until the runtime quits.
  if (InitInstance()) Runtime::Current().RunUntil([] { return false; });
  return ExitInstance();
}

int WinApp::ExitInstance() {
  return Runtime::Current().QuitCode();
}

WinApp* AfxGetApp() {
  return g_current_app;
}

Wnd* AfxGetMainWnd() {
  return g_current_app ? g_current_app->m_pMainWnd : nullptr;
}

}  // namespace platform
