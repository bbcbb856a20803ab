/*
 * Checks the per-site zoom and sound preferences. It covers how a zoom level steps along a fixed
 * ladder of levels, how an address maps to the site key it is stored under, and how ViewPrefs
 * keeps only non-default levels up to kMaxZoomSites. It also covers the versioned text format,
 * which parses whole or not at all, and the file layer. That layer falls back to the defaults on a
 * missing or unusable file and keeps the old file when a write fails. The file tests each run in a
 * fresh temporary folder.
 */
#include "platform/api/view_prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using platform::ViewPrefs;

// A level off the ladder moves to the next level in the asked direction, so 120 gives 125 or 110.
// Past either end it stays put going outward (10 down, 400 up) and joins the ladder going inward
// (10 up gives 30, 400 down gives 300). Direction 0 changes nothing.
TEST(ZoomStepTest, StepsThroughTheBrowserLevelsAndStopsAtEitherEnd) {
  struct Case {
    int from;
    int direction;
    int expected;
  } const cases[] = {
      {100, +1, 110}, {110, +1, 125}, {250, +1, 300}, {300, +1, 300}, {100, -1, 90},
      {67, -1, 50},   {50, -1, 30},   {30, -1, 30},   {120, +1, 125}, {120, -1, 110},
      {10, +1, 30},   {10, -1, 10},   {400, -1, 300}, {400, +1, 400}, {125, 0, 125},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::NextZoomPercent(c.from, c.direction), c.expected)
        << c.from << " by " << c.direction;
  }
}

// The key is the lowercased host without its port. File addresses all share the key file, while
// about:blank and text that is no address give no key.
TEST(ZoomSiteTest, IsTheHostWithoutPortOrCase) {
  EXPECT_EQ(platform::ZoomSiteOf("https://S1.Game.Example.com:8443/play?x=1"),
            "s1.game.example.com");
  EXPECT_EQ(platform::ZoomSiteOf("http://127.0.0.1:8000/a"), "127.0.0.1");
  EXPECT_EQ(platform::ZoomSiteOf("file:///usr/share/demo/index.html"), "file");
  EXPECT_EQ(platform::ZoomSiteOf("about:blank"), std::nullopt);
  EXPECT_EQ(platform::ZoomSiteOf("not an address"), std::nullopt);
}

TEST(ViewPrefsTest, KeepsOnlyLevelsOtherThanTheDefaultAndAtMostTheCap) {
  ViewPrefs prefs;
  prefs.SetZoom("a.example", 125);
  prefs.SetZoom("b.example", 100);
  EXPECT_EQ(prefs.ZoomFor("a.example"), 125);
  EXPECT_EQ(prefs.ZoomFor("b.example"), 100);
  // Level 100 is the default, so b.example is not stored yet still reads back as 100.
  EXPECT_EQ(prefs.zoom_by_site.size(), 1u);
  prefs.SetZoom("a.example", 100);
  EXPECT_TRUE(prefs.zoom_by_site.empty());

  for (std::size_t i = 0; i < platform::kMaxZoomSites + 5; ++i) {
    prefs.SetZoom("site" + std::to_string(i), 150);
  }
  // Adding sites past kMaxZoomSites leaves the store at exactly the cap.
  EXPECT_EQ(prefs.zoom_by_site.size(), platform::kMaxZoomSites);
  prefs.SetZoom("site0", 200);  // a kept site still changes
  EXPECT_EQ(prefs.ZoomFor("site0"), 200);
}

TEST(ViewPrefsTest, TextRoundTrips) {
  ViewPrefs prefs;
  prefs.sound_off = true;
  prefs.SetZoom("s1.game.example.com", 125);
  prefs.SetZoom("file", 30);
  const std::optional<ViewPrefs> read = platform::ParseViewPrefs(platform::FormatViewPrefs(prefs));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, prefs);
  EXPECT_EQ(platform::ParseViewPrefs(platform::FormatViewPrefs(ViewPrefs{})), ViewPrefs{});
}

// ParseViewPrefs refuses the whole text for any of these flaws. The head must be exactly version
// 1, and sound must appear once as on or off. Each zoom line must end in a newline and name a site
// without blanks, once. Its level must be an unsigned ladder level other than 100.
TEST(ViewPrefsTest, BrokenTextsAreRefusedWhole) {
  // A valid minimal text, used as the prefix of most broken cases so that each case shows one
  // flaw.
  const std::string head = "kelvarin-view-prefs 1\nsound=off\n";
  struct Case {
    const char* name;
    std::string text;
  } const cases[] = {
      {"empty", ""},
      {"another format", "kelvarin-view-prefs 2\nsound=off\n"},
      {"no sound line", "kelvarin-view-prefs 1\n"},
      {"sound twice", head + "sound=on\n"},
      {"sound neither on nor off", "kelvarin-view-prefs 1\nsound=loud\n"},
      {"cut short", head + "zoom a.example=12"},
      {"level that is no step", head + "zoom a.example=120\n"},
      {"default level", head + "zoom a.example=100\n"},
      {"level with sign", head + "zoom a.example=+125\n"},
      {"level not a number", head + "zoom a.example=big\n"},
      {"level out of range", head + "zoom a.example=99999999999999\n"},
      {"no site", head + "zoom =125\n"},
      {"no level", head + "zoom a.example\n"},
      {"blank in site", head + "zoom a example=125\n"},
      {"site twice", head + "zoom a.example=125\nzoom a.example=150\n"},
      {"unknown line", head + "volume=3\n"},
      {"blank line", head + "\n"},
      {"carriage returns", "kelvarin-view-prefs 1\r\nsound=off\r\n"},
      {"NUL bytes", head + std::string("zoom a\0b=125\n", 13)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ParseViewPrefs(c.text), std::nullopt) << c.name;
  }
  // The loop adds kMaxZoomSites + 1 zoom lines, one more than SetZoom keeps, and such a text is
  // refused.
  std::string too_many = head;
  for (std::size_t i = 0; i <= platform::kMaxZoomSites; ++i) {
    too_many += "zoom site" + std::to_string(i) + "=150\n";
  }
  EXPECT_EQ(platform::ParseViewPrefs(too_many), std::nullopt);
}

// A fresh folder for one test, removed with everything in it afterwards.
class ViewPrefsFileTest : public testing::Test {
 protected:
  ViewPrefsFileTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "view-prefs-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place and creates the folder, which is why
    // pattern is a writable string passed through data().
    dir_ = mkdtemp(pattern.data());
  }
  ~ViewPrefsFileTest() override {
    // Owner permissions are restored first. The failed-write test leaves the state folder
    // unwritable, and remove_all could not then delete the file inside it.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
  }
  // The fixture does not make the state folder; WriteViewPrefs has to create it.
  std::string path() const { return (dir_ / "state" / "view-prefs").string(); }

  std::filesystem::path dir_;
};

TEST_F(ViewPrefsFileTest, WritesAFileThatReadsBackWithItsFolderMade) {
  ViewPrefs prefs;
  prefs.sound_off = true;
  prefs.SetZoom("a.example", 250);
  ASSERT_TRUE(platform::WriteViewPrefs(path(), prefs));
  EXPECT_EQ(platform::ReadViewPrefs(path()), prefs);
  prefs.SetZoom("a.example", 100);
  ASSERT_TRUE(platform::WriteViewPrefs(path(), prefs));
  EXPECT_EQ(platform::ReadViewPrefs(path()), prefs);
  // Nothing but the file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "state"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ViewPrefsFileTest, MissingFileGivesTheDefaultsSilently) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::ReadViewPrefs(path()), ViewPrefs{});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ViewPrefsFileTest, UnusableFilesGiveTheDefaultsAndOneLogLine) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& file);
  } const cases[] = {
      {"garbage", [](const std::filesystem::path& file) { std::ofstream(file) << "\x89PNG\r\n"; }},
      {"a folder",
       [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
      {"too large",
       [](const std::filesystem::path& file) {
         std::ofstream(file) << "kelvarin-view-prefs 1\nsound=off\n" << std::string(600000, 'x');
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty state folder, since the folder case leaves a directory where
    // the file goes.
    std::filesystem::remove_all(dir_ / "state");
    std::filesystem::create_directory(dir_ / "state");
    c.make(path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ReadViewPrefs(path()), ViewPrefs{}) << c.name;
    const std::string log = testing::internal::GetCapturedStderr();
    // Exactly one newline on stderr means one log line per unusable file.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": " << log;
  }
}

TEST_F(ViewPrefsFileTest, FailedWriteLeavesTheOldFileAndSaysSo) {
  ViewPrefs prefs;
  prefs.SetZoom("a.example", 150);
  ASSERT_TRUE(platform::WriteViewPrefs(path(), prefs));
  // Root ignores the folder's permission bits, so its write would succeed and the failure could
  // not be checked.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // Read and search only: the existing file stays readable, but nothing new can be created in the
  // folder.
  std::filesystem::permissions(
      dir_ / "state", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ViewPrefs changed = prefs;
  changed.sound_off = true;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::WriteViewPrefs(path(), changed));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(platform::ReadViewPrefs(path()), prefs);
}

}  // namespace
