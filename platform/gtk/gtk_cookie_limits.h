// The cookie limits (cookie_limits.h) applied to the web context's cookie store: the stored
// cookies are trimmed at start, before the engine reads them, and kept within the limits while
// pages set more.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace platform::gtk {

// Readies the engine's SQLite cookie file at `path` for the engine. Call before the engine opens
// it. A file that SQLite cannot read as a database, or whose integrity check fails, is set aside
// (renamed, with the engine's -wal, -shm and -journal companions, to `path`.damaged, replacing
// an older one) so that the engine starts a fresh store: the engine would otherwise keep none
// of the logins made from now on. Returns where it went. A sound file is trimmed to the limits,
// the least recently set cookies first. A missing file, or one the program may not open, is
// left alone.
std::optional<std::string> PrepareCookieFile(const std::string& path);

// Keeps the cookies of `cookies` within the limits from now on: whenever pages have set cookies,
// the least recently set ones past a limit are deleted. `cookies` must live as long as the
// program.
void KeepCookiesWithinLimits(WebKitCookieManager* cookies);

}  // namespace platform::gtk
