// The launcher's settings: the values of section "qn" of config.ini beside the executable.
// The program never writes the file and caches nothing of it: every reading opens it again, so
// an edit takes effect at the next reading.
#pragma once

#include <string>
#include <string_view>

// What a reading returns when the file, the section or the key is missing or unreadable.
inline constexpr std::string_view kMissingSetting = "error";

// The keys the program reads.
inline constexpr std::string_view kClientWebKey = "client_web";          // the launcher page's URL
inline constexpr std::string_view kFullscreenMarkerKey = "fullscn_key";  // hand-over URL marker
inline constexpr std::string_view kServiceKey = "service_key";           // the game's service name

// The values used in place of a missing setting.
extern const std::string_view kBuiltinLauncherUrl;  // set at build time
inline constexpr std::string_view kBuiltinFullscreenMarker = "fullscn=1";
inline constexpr std::string_view kBuiltinService = "server";

// The directory of the running executable, ending in '/'.
std::string GetModuleDirectory();

// The value of `key` in section "qn" of config.ini in `directory`, cut to 511 characters, or
// kMissingSetting when the file, the section or the key is missing.
std::string ReadLauncherSettingFrom(const std::string& directory, std::string_view key);

// ReadLauncherSettingFrom the executable's directory.
std::string ReadLauncherSetting(std::string_view key);

// `builtin` when `value` is exactly kMissingSetting (with case), else `value`. A key whose value
// is literally "error" therefore counts as missing; an empty value is kept.
std::string SettingOr(std::string value, std::string_view builtin);
