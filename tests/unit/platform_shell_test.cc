// The question box and the notification-area icons on the headless backend.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/api/message_box.h"
#include "platform/api/tray.h"
#include "tests/unit/headless_fixture.h"

namespace {

using platform::WindowId;
using Log = std::vector<std::string>;

class ShellTest : public HeadlessTest {};

TEST_F(ShellTest, MessageBoxReturnsTheUsersAnswerAndNoOnceTheProgramQuits) {
  struct Case {
    int answer;
    bool quit_first;
    int result;
  };
  const Case cases[] = {
      {platform::IDYES, false, platform::IDYES},
      {platform::IDNO, false, platform::IDNO},
      {platform::IDYES, true, platform::IDNO},
  };
  const WindowId owner = NewTopLevel();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << (c.quit_first ? " after quit" : ""));
    if (c.quit_first) runtime_.PostQuit(0);
    backend_.QueueAnswer(c.answer);
    EXPECT_EQ(platform::MessageBox(owner, "Leave?", "Exit"), c.result);
    const platform::headless::BoxRecord& asked = backend_.Questions().back();
    EXPECT_EQ(asked.owner, owner);
    EXPECT_EQ(asked.text, "Leave?");
    EXPECT_EQ(asked.caption, "Exit");
  }
}

TEST_F(ShellTest, QuestionWithoutAnAnswerFailsLoudly) {
  EXPECT_THROW(platform::MessageBox(NewTopLevel(), "Leave?", "Exit"), std::logic_error);
  EXPECT_EQ(runtime_.RunDepth(), 0);
}

TEST_F(ShellTest, TrayIconLivesFromAddUntilDeleteOrItsWindowsEnd) {
  Log log;
  LoggingWnd owner("owner", log);
  owner.Attach(NewTopLevel());
  const auto icon = platform::Image::FromRgba(16, 16, std::vector<std::uint8_t>(16 * 16 * 4));
  platform::NotifyIconData data;
  data.hWnd = owner.GetSafeHwnd();
  data.uID = 155;
  data.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
  data.hIcon = icon.get();
  data.szTip = "tip";

  ASSERT_TRUE(platform::Shell_NotifyIcon(platform::NotifyIconAction::kAdd, data));
  ASSERT_EQ(backend_.TrayIcons().size(), 1u);
  const platform::headless::TrayIconRecord added = backend_.TrayIcons()[0];
  EXPECT_EQ(added.owner, owner.GetSafeHwnd());
  EXPECT_EQ(added.id, 155);
  EXPECT_EQ(added.icon, (platform::Size{16, 16}));
  EXPECT_EQ(added.tooltip, "tip");
  EXPECT_TRUE(platform::IsNotifyIconShown(owner.GetSafeHwnd(), 155));
  backend_.SetTrayHostPresent(false);
  EXPECT_FALSE(platform::IsNotifyIconShown(owner.GetSafeHwnd(), 155));
  backend_.SetTrayHostPresent(true);

  backend_.ClickTrayIcon(owner.GetSafeHwnd(), 155);
  backend_.RunUntilIdle();
  EXPECT_EQ(log, (Log{"owner tray 155," + std::to_string(platform::WM_LBUTTONUP)}));

  EXPECT_TRUE(platform::Shell_NotifyIcon(platform::NotifyIconAction::kDelete, data));
  EXPECT_TRUE(backend_.TrayIcons().empty());
  EXPECT_FALSE(platform::Shell_NotifyIcon(platform::NotifyIconAction::kDelete, data));

  ASSERT_TRUE(platform::Shell_NotifyIcon(platform::NotifyIconAction::kAdd, data));
  owner.DestroyWindow();
  EXPECT_TRUE(backend_.TrayIcons().empty());
  EXPECT_FALSE(platform::IsNotifyIconShown(data.hWnd, 155));
  EXPECT_FALSE(platform::Shell_NotifyIcon(platform::NotifyIconAction::kAdd, data));
}

}  // namespace
