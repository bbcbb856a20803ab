// The cookie limits (cookie_limits.h) applied to the web context's cookie store: the stored
// cookies are trimmed at start, before the engine reads them, and kept within the limits while
// pages set more.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace platform::gtk {

// Trims the engine's SQLite cookie file at `path` to the limits, the least recently set cookies
// first. Call before the engine opens it; a missing or unreadable file is left alone.
void TrimCookieFile(const std::string& path);

// Keeps the cookies of `cookies` within the limits from now on: whenever pages have set cookies,
// the least recently set ones past a limit are deleted. `cookies` must live as long as the
// program.
void KeepCookiesWithinLimits(WebKitCookieManager* cookies);

}  // namespace platform::gtk
