/*
 * Tests how launcher settings are read from a config.ini in a chosen directory. A missing file
 * gives kMissingSetting for every key. Section and key names match regardless of case, quotes and
 * spaces around the value are dropped, and values are cut to 511 characters. Each read goes back
 * to the file, so rewriting or removing it shows at once. SettingOr swaps in its fallback only for
 * the exact string "error".
 */
#include "app/launcher_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/api/module_path.h"

namespace {

// A fresh directory standing for the executable's, removed with everything in it afterwards.
class LauncherSettingsTest : public testing::Test {
 protected:
  LauncherSettingsTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-XXXXXX").string();
    // mkdtemp fills in the six X's in place and creates the directory, so the pattern must be a
    // writable buffer.
    dir_ = mkdtemp(pattern.data());
    // The trailing slash lets WriteConfig and ReadLauncherSettingFrom join the file name by plain
    // concatenation, the same shape GetModuleDirectory gives.
    dir_ += '/';
  }
  ~LauncherSettingsTest() override { std::filesystem::remove_all(dir_); }

  void WriteConfig(std::string_view text) {
    // Binary mode writes the text byte for byte with no newline translation. The temporary stream
    // is flushed and closed at the end of the statement, before any following Read.
    std::ofstream(dir_ + "config.ini", std::ios::binary) << text;
  }
  void RemoveConfig() { std::filesystem::remove(dir_ + "config.ini"); }
  std::string Read(std::string_view key) const { return ReadLauncherSettingFrom(dir_, key); }

 private:
  std::string dir_;
};

TEST_F(LauncherSettingsTest, MissingFileReadsAsMissingForEveryKey) {
  for (std::string_view key : {kClientWebKey, kFullscreenMarkerKey, kServiceKey}) {
    EXPECT_EQ(Read(key), kMissingSetting) << key;
  }
}

TEST_F(LauncherSettingsTest, ReadsSectionQnWithTheProfileRules) {
  WriteConfig(
      "[other]\nclient_web=wrong\n"
      "[QN]\n"
      "CLIENT_WEB = \"http://127.0.0.1:8000/start\"\n"
      "fullscn_key=\n"
      "service_key=" +
      std::string(600, 's') + "\n");
  // Only the [QN] section counts, so the earlier client_web=wrong is ignored. The upper-case key
  // still matches, and the quotes and spaces around '=' are stripped.
  EXPECT_EQ(Read(kClientWebKey), "http://127.0.0.1:8000/start");
  // An empty value reads as the empty string, which is different from kMissingSetting.
  EXPECT_EQ(Read(kFullscreenMarkerKey), "");
  // A 600-character value comes back as its first 511 characters.
  EXPECT_EQ(Read(kServiceKey), std::string(511, 's'));
}

TEST_F(LauncherSettingsTest, EveryReadSeesTheFileAsItIsNow) {
  WriteConfig("[qn]\nfullscn_key=first\n");
  EXPECT_EQ(Read(kFullscreenMarkerKey), "first");
  WriteConfig("[qn]\nfullscn_key=second\n");
  EXPECT_EQ(Read(kFullscreenMarkerKey), "second");
  RemoveConfig();
  EXPECT_EQ(Read(kFullscreenMarkerKey), kMissingSetting);
}

// Only a byte-exact "error" is replaced. Other letter cases, a trailing space, a longer word and
// the empty string all pass through unchanged.
TEST(SettingOrTest, OnlyTheExactSentinelIsReplaced) {
  struct Case {
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {"error", "builtin"},       {"ERROR", "ERROR"}, {"Error", "Error"},
      {"error ", "error "},       {"", ""},           {"errors", "errors"},
      {"http://h/", "http://h/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingOr(c.value, "builtin"), c.expected) << '"' << c.value << '"';
  }
}

TEST(LauncherBuiltinsTest, LauncherUrlIsAnHttpPageNamedMicro) {
  EXPECT_TRUE(kBuiltinLauncherUrl.starts_with("http://")) << kBuiltinLauncherUrl;
  EXPECT_TRUE(kBuiltinLauncherUrl.ends_with("/micro")) << kBuiltinLauncherUrl;
}

TEST(ModuleDirectoryTest, IsTheDirectoryOfTheRunningExecutable) {
  const std::filesystem::path executable = platform::GetModuleFileName();
  ASSERT_TRUE(executable.is_absolute()) << executable;
  EXPECT_TRUE(std::filesystem::is_regular_file(executable)) << executable;

  const std::string directory = GetModuleDirectory();
  ASSERT_TRUE(directory.ends_with('/')) << directory;
  // The directory followed by the executable's file name rebuilds the full path, so the directory
  // is exactly its parent plus the trailing slash.
  EXPECT_EQ(directory + executable.filename().string(), executable.string());
}

}  // namespace
