#include "app/launcher_settings.h"

#include <cstddef>
#include <utility>

#include "platform/api/module_path.h"
#include "platform/api/profile.h"

namespace {

constexpr std::string_view kSettingsSection = "qn";
// A value holds at most this many characters less one, as a NUL-terminated buffer would.
constexpr std::size_t kSettingBufferChars = 512;

}  // namespace

const std::string_view kBuiltinLauncherUrl = KELVARIN_DEFAULT_LAUNCHER_URL;

// No limit is put on the path's length: a long path still finds the file beside it.
std::string GetModuleDirectory() {
  const std::string path = platform::GetModuleFileName();
  return path.substr(0, path.rfind('/') + 1);
}

std::string ReadLauncherSettingFrom(const std::string& directory, std::string_view key) {
  // The directory normally ends in '/' already; the doubled separator is read as one, and a
  // directory given without its trailing '/' still works.
  return platform::GetPrivateProfileString(kSettingsSection, key, kMissingSetting,
                                           kSettingBufferChars, directory + "/config.ini");
}

std::string ReadLauncherSetting(std::string_view key) {
  // Without the executable's folder there is no config.ini to read: never guess another file.
  const std::string directory = GetModuleDirectory();
  if (directory.empty()) return std::string(kMissingSetting);
  return ReadLauncherSettingFrom(directory, key);
}

std::string SettingOr(std::string value, std::string_view builtin) {
  return value == kMissingSetting ? std::string(builtin) : std::move(value);
}
