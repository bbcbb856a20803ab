// What every backend promises the platform layer, whatever it stands on. The same tests run
// against the headless backend (with the unit tests) and against the GTK backend on a private
// desktop (with the end-to-end scenarios), so the unit tests' fake cannot drift from the real
// backend on what these check.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/api/runtime.h"
#include "platform/api/web_view.h"
#include "platform/api/wnd.h"
#include "tests/contract/backend_under_test.h"

namespace {

using platform::ControlKind;
using platform::Presentation;
using platform::Rect;
using platform::WindowId;

// Records the order in which windows are destroyed.
class DestroyRecorder : public platform::Wnd {
 public:
  DestroyRecorder(std::string name, std::vector<std::string>& destroyed)
      : name_(std::move(name)), destroyed_(destroyed) {}

 protected:
  void OnDestroy() override { destroyed_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& destroyed_;
};

class BackendContractTest : public testing::Test {
 protected:
  WindowId NewTopLevel(Rect rect = Rect::FromXYWH(100, 100, 320, 240)) {
    platform::TopLevelSpec wanted;
    wanted.title = "contract";
    wanted.rect = rect;
    wanted.decorated = false;
    return runtime_.CreateTopLevel(wanted, platform::WS_POPUP);
  }
  WindowId NewControl(WindowId parent, ControlKind kind, Rect rect,
                      platform::PagePolicy policy = {}) {
    platform::ControlSpec wanted;
    wanted.kind = kind;
    wanted.control_id = ++last_control_id_;
    wanted.rect = rect;
    wanted.page_policy = std::move(policy);
    return runtime_.CreateControl(parent, wanted, platform::WS_VISIBLE);
  }
  // Lets the backend work until `done` holds, ten seconds at most. A backend whose web views
  // answer at once (the headless one) is never waited for.
  template <typename Done>
  void Settle(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop of a real backend wakes up at least this often, events or not.
    const guint tick = g_timeout_add(
        50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline) backend_.WaitAndDispatch();
    g_source_remove(tick);
  }
  void Present(WindowId window, Presentation how) {
    backend_.Present(window, how);
    backend_.AwaitPresented(window);
  }

  std::unique_ptr<platform::Backend> made_ = MakeBackendUnderTest();
  platform::Backend& backend_ = *made_;  // the runtime's from here on
  platform::Runtime runtime_{std::move(made_)};
  int last_control_id_ = 0;
};

TEST_F(BackendContractTest, ATopLevelIsHiddenUntilPresentedAndHidesAgain) {
  const WindowId top = NewTopLevel();
  ASSERT_NE(top, platform::kNoWindow);
  EXPECT_FALSE(backend_.IsVisible(top));
  Present(top, Presentation::kShow);
  EXPECT_TRUE(backend_.IsVisible(top));
  Present(top, Presentation::kHide);
  EXPECT_FALSE(backend_.IsVisible(top));
  Present(top, Presentation::kRestore);
  EXPECT_TRUE(backend_.IsVisible(top));
}

TEST_F(BackendContractTest, ATopLevelsClientAreaHasTheSizeAskedFor) {
  const WindowId top = NewTopLevel(Rect::FromXYWH(50, 60, 321, 203));
  Present(top, Presentation::kShow);
  const Rect rect = backend_.GetWindowRect(top);
  EXPECT_EQ(rect.Width(), 321);
  EXPECT_EQ(rect.Height(), 203);
}

TEST_F(BackendContractTest, AControlIsPlacedInItsParentsClientCoordinates) {
  const WindowId top = NewTopLevel();
  const WindowId button =
      NewControl(top, ControlKind::kPushButton, Rect::FromXYWH(10, 20, 100, 40));
  EXPECT_EQ(backend_.GetWindowRect(button), Rect::FromXYWH(10, 20, 100, 40));
  backend_.MoveWindow(button, Rect::FromXYWH(30, 5, 60, 25));
  EXPECT_EQ(backend_.GetWindowRect(button), Rect::FromXYWH(30, 5, 60, 25));
}

TEST_F(BackendContractTest, DestroyingATopLevelReportsEveryWindowInsideItInnermostFirst) {
  std::vector<std::string> destroyed;
  DestroyRecorder top_object("top", destroyed);
  DestroyRecorder layer_object("layer", destroyed);
  DestroyRecorder button_object("button", destroyed);
  DestroyRecorder view_object("view", destroyed);
  const WindowId top = NewTopLevel();
  const WindowId layer = runtime_.CreateLayer(top);
  const WindowId button =
      NewControl(layer, ControlKind::kPushButton, Rect::FromXYWH(10, 10, 80, 30));
  const WindowId view = NewControl(top, ControlKind::kWebView, Rect::FromXYWH(0, 0, 320, 200));
  ASSERT_TRUE(top_object.Attach(top));
  ASSERT_TRUE(layer_object.Attach(layer));
  ASSERT_TRUE(button_object.Attach(button));
  ASSERT_TRUE(view_object.Attach(view));
  Present(top, Presentation::kShow);

  runtime_.DestroyWindow(top);

  for (WindowId window : {top, layer, button, view}) EXPECT_FALSE(runtime_.IsWindow(window));
  ASSERT_EQ(destroyed.size(), 4u);
  const auto position = [&](const char* name) {
    return std::find(destroyed.begin(), destroyed.end(), name) - destroyed.begin();
  };
  EXPECT_LT(position("button"), position("layer"));
  EXPECT_EQ(destroyed.back(), "top");
}

TEST_F(BackendContractTest, AnOwnedTopLevelIsAskedToCloseOnceItsOwnerHasGone) {
  const WindowId owner = NewTopLevel();
  platform::TopLevelSpec wanted;
  wanted.rect = Rect::FromXYWH(120, 120, 300, 200);
  wanted.resizable = true;
  wanted.owner = owner;
  const WindowId owned = runtime_.CreateTopLevel(wanted, platform::WS_OVERLAPPEDWINDOW);
  ASSERT_NE(owned, platform::kNoWindow);
  // A label of the owned window takes its text and mark, and keeps its place.
  const WindowId label = NewControl(owned, ControlKind::kLabel, Rect::FromXYWH(4, 0, 160, 36));
  backend_.SetTitle(label, "pay.example.com");
  backend_.SetLabelMark(label, platform::LabelMark::kSecure);
  EXPECT_EQ(backend_.GetWindowRect(label), Rect::FromXYWH(4, 0, 160, 36));
  Present(owned, Presentation::kShow);

  runtime_.DestroyWindow(owner);
  EXPECT_TRUE(runtime_.IsWindow(owned)) << "asked through the queue, not destroyed at once";
  runtime_.RunUntil([&] { return !runtime_.IsWindow(owned); });
  EXPECT_FALSE(runtime_.IsWindow(owned));
  EXPECT_FALSE(runtime_.IsWindow(label));
}

TEST_F(BackendContractTest, AWebViewReportsTheAddressItWasLastSentTo) {
  const WindowId top = NewTopLevel();
  const WindowId view = NewControl(top, ControlKind::kWebView, Rect::FromXYWH(0, 0, 320, 240));
  backend_.ControlOf(view)->Navigate("about:blank");
  EXPECT_EQ(backend_.ControlOf(view)->Uri(), "about:blank");
}

TEST_F(BackendContractTest, WebCallsOnAWindowThatIsNoWebViewDoNothing) {
  const WindowId top = NewTopLevel();
  const WindowId button = NewControl(top, ControlKind::kPushButton, Rect::FromXYWH(0, 0, 80, 30));
  EXPECT_EQ(backend_.ControlOf(button), nullptr);
  EXPECT_EQ(backend_.ControlOf(top), nullptr);
  // Through the handle the product holds.
  const platform::WebView handle(button);
  handle->Navigate("about:blank");
  handle->ExposeExternal({{"call", 1}}, {});
  handle->LeaveFullScreen();
  handle->SetMuted(true);
  handle->ShowIndicator("125%");
  EXPECT_EQ(handle->Uri(), "");
  EXPECT_EQ(platform::WebView(top)->Uri(), "");
}

// A page file of its own for each test, in a folder that goes with the test.
class PageFiles {
 public:
  PageFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "contract-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  ~PageFiles() { std::filesystem::remove_all(folder_); }
  // A file:// address of a small page named `name`.
  std::string Page(const std::string& name) {
    const std::filesystem::path path = folder_ / (name + ".html");
    std::ofstream(path) << "<!DOCTYPE html><title>" << name << "</title><p>" << name;
    return "file://" + path.string();
  }

 private:
  std::filesystem::path folder_;
};

// The policy's may_show judges every load of the top document, those the host starts included,
// and a refused address never becomes the page.
TEST_F(BackendContractTest, AWebViewShowsOnlyWhatItsPolicyLetsItShow) {
  PageFiles files;
  const std::string shown = files.Page("shown");
  const std::string refused = files.Page("refused");
  const std::string refused_again = files.Page("refused-again");
  std::vector<std::string> asked;
  platform::PagePolicy policy;
  policy.may_show = [&](const std::string& url) {
    asked.push_back(url);
    return url.find("refused") == std::string::npos;
  };
  const WindowId top = NewTopLevel();
  const WindowId view =
      NewControl(top, ControlKind::kWebView, Rect::FromXYWH(0, 0, 320, 240), std::move(policy));
  Present(top, Presentation::kShow);
  const auto was_asked = [&](const std::string& url) {
    return [&asked, url] { return std::ranges::find(asked, url) != asked.end(); };
  };

  // Nothing was shown before: nothing is shown after.
  backend_.ControlOf(view)->Navigate(refused);
  Settle(was_asked(refused));
  ASSERT_TRUE(was_asked(refused)());
  Settle([&] { return backend_.ControlOf(view)->Uri().empty(); });
  EXPECT_EQ(backend_.ControlOf(view)->Uri(), "");

  backend_.ControlOf(view)->NavigateAgain(refused_again);
  Settle(was_asked(refused_again));
  ASSERT_TRUE(was_asked(refused_again)());
  Settle([&] { return backend_.ControlOf(view)->Uri().empty(); });
  EXPECT_EQ(backend_.ControlOf(view)->Uri(), "");

  backend_.ControlOf(view)->Navigate(shown);
  Settle(was_asked(shown));
  EXPECT_TRUE(was_asked(shown)());
  EXPECT_EQ(backend_.ControlOf(view)->Uri(), shown);
}

TEST_F(BackendContractTest, WindowsReportAScaleOfAtLeastOne) {
  const WindowId top = NewTopLevel();
  Present(top, Presentation::kShow);
  EXPECT_GE(backend_.GetScaleFactor(top), 1);
}

TEST_F(BackendContractTest, TheModuleIsTheRunningExecutable) {
  const std::string path = backend_.GetModuleFileName();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("kelvarin_contract_"), std::string::npos) << path;
}

}  // namespace
