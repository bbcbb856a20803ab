// Where web views keep logins, cookies and other website data.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The folder meant for the web views' data, when it cannot be used (it cannot be made or
// written there); the views then keep their data for this run only. Nothing when it is usable.
std::optional<std::string> UnusableWebDataFolder();

// The folder meant for the web views' cache, when it cannot be used; a temporary folder then
// takes its place for this run. Nothing when it is usable.
std::optional<std::string> UnusableWebCacheFolder();

// Where the web views' cookie store was set aside at start because it was damaged (SQLite could
// not read it, or its integrity check failed); the views then started a fresh one, and the
// logins it held are gone. Nothing when it was sound, or there was none.
std::optional<std::string> DamagedCookieStore();

}  // namespace platform
