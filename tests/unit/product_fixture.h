// A headless desktop with the program placed in a folder of its own (so each test has its own
// config.ini) and the application object, for tests of the launcher and the game window.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/resource_ids.h"
#include "app/translucent_app.h"
#include "headless_fixture.h"
#include "platform/api/dhtml_dialog.h"

class ProductTest : public HeadlessTest {
 protected:
  ProductTest() {
    char folder[] = "/tmp/kelvarin-unit-XXXXXX";
    folder_ = mkdtemp(folder);
    backend_.SetModuleFileName(folder_ + "/kelvarin");
  }
  ~ProductTest() override { std::filesystem::remove_all(folder_); }

  void WriteConfig(const std::string& text) { std::ofstream(folder_ + "/config.ini") << text; }

  platform::WindowId MainWindow() const {
    return app_.m_pMainWnd ? app_.m_pMainWnd->GetSafeHwnd() : platform::kNoWindow;
  }
  // The launcher overlay's layer inside launcher window `top`.
  platform::WindowId OverlayOf(platform::WindowId top) const {
    for (platform::WindowId child : runtime_.ChildrenOf(top)) {
      if (runtime_.KindOf(child) == platform::WindowKind::kLayer) return child;
    }
    return platform::kNoWindow;
  }
  platform::WindowId LauncherControl(int control_id) const {
    return runtime_.FindControl(OverlayOf(MainWindow()), control_id);
  }
  platform::WindowId GameBrowser() const {
    return runtime_.FindControl(MainWindow(), platform::kDHtmlBrowserControlId);
  }
  void PostClose(platform::WindowId window) {
    platform::Message close;
    close.window = window;
    close.kind = platform::MessageKind::kClose;
    runtime_.Post(close);
  }
  // Page script in the launcher calls window.external.outLink(tag, url).
  void CallOutLink(const std::string& tag, const std::string& url) {
    using Kind = platform::ScriptValue::Kind;
    backend_.RaiseExternalCall(LauncherControl(IDC_BROWSER), "outLink",
                               {{Kind::kString, tag}, {Kind::kString, url}});
  }

  std::string folder_;
  CTranslucentApp app_;
};
