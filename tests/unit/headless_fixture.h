// Unit-test helpers for code on the platform layer: a runtime on a fresh headless backend per
// test, and a window object that logs what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/api/runtime.h"
#include "platform/api/wnd.h"
#include "platform/headless/headless_backend.h"

namespace platform {
inline void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "(" << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom << ")";
}
inline void PrintTo(const Size& size, std::ostream* out) {
  *out << size.width << " x " << size.height;
}
}  // namespace platform

class HeadlessTest : public testing::Test {
 protected:
  // A top-level window, hidden, of `style` at `rect`.
  platform::WindowId NewTopLevel(std::uint32_t style = platform::WS_POPUP,
                                 platform::Rect rect = platform::Rect::FromXYWH(100, 100, 800, 600),
                                 bool layered = false) {
    platform::TopLevelSpec wanted;
    wanted.rect = rect;
    wanted.decorated = (style & platform::WS_CAPTION) == platform::WS_CAPTION;
    wanted.layered = layered;
    return runtime_.CreateTopLevel(wanted, style);
  }

  platform::Runtime runtime_{std::make_unique<platform::HeadlessBackend>()};
  platform::HeadlessBackend& backend_ = platform::HeadlessBackend::Of(runtime_);
};

// Logs "<name> <event>" for each handler reached. Closing destroys the window, as by default.
class LoggingWnd : public platform::Wnd {
 public:
  LoggingWnd(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  std::set<unsigned> keys_to_consume;

 protected:
  void OnClose() override {
    Log("close");
    Wnd::OnClose();
  }
  void OnDestroy() override { Log("destroy"); }
  void OnMove(int x, int y) override { Log("move " + Pair(x, y)); }
  void OnSize(int cx, int cy) override { Log("size " + Pair(cx, cy)); }
  void OnLButtonDown(const platform::Message& press) override {
    Log("press " + Pair(press.point.x, press.point.y));
  }
  int OnTrayNotify(int icon_id, unsigned mouse_message) override {
    Log("tray " + Pair(icon_id, static_cast<int>(mouse_message)));
    return 0;
  }
  bool PreTranslateMessage(const platform::Message& message) override {
    Log("key " + std::to_string(message.key));
    return keys_to_consume.count(message.key) != 0;
  }

 private:
  static std::string Pair(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
  void Log(const std::string& event) { log_.push_back(name_ + " " + event); }

  std::string name_;
  std::vector<std::string>& log_;
};
