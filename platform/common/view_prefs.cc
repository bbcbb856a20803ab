/*
 * Keeps zoom percents per site and the sound setting in a small text file. The format line comes
 * first, then exactly one sound line and one "zoom <site>=<percent>" line per site. Parsing is
 * strict: an unknown, repeated or unterminated line, a percent off the steps or at the default, or
 * too many sites rejects the whole file. ReadViewPrefs then falls back to defaults. SetZoom and
 * the parser apply the same percent rules, so the default is never stored.
 */
#include "platform/api/view_prefs.h"

#include <errno.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <charconv>
#include <iterator>

#include "platform/api/log.h"
#include "platform/api/web_address.h"

namespace platform {
namespace {

// Must be the whole first line; anything else makes the file unreadable.
constexpr std::string_view kFormatLine = "kelvarin-view-prefs 1";
constexpr std::string_view kSoundOn = "sound=on";
constexpr std::string_view kSoundOff = "sound=off";
constexpr std::string_view kZoomPrefix = "zoom ";
// Far more than kMaxZoomSites lines of the longest host names take; a larger file is not ours.
constexpr gsize kMaxFileSize = 512 * 1024;

bool IsZoomStep(int percent) {
  return std::find(std::begin(kZoomSteps), std::end(kZoomSteps), percent) != std::end(kZoomSteps);
}

// A site as ZoomSiteOf makes them: no blanks, controls or '=' that would break the line.
bool IsSiteText(std::string_view site) {
  // Rejects empty text, '=', space and every byte at or below it, and DEL. Bytes above 0x7F pass.
  return !site.empty() && std::none_of(site.begin(), site.end(), [](char c) {
    return c == '=' || static_cast<unsigned char>(c) <= ' ' || c == 0x7F;
  });
}

// One "zoom <site>=<percent>" line into `prefs`; false when it is none or repeats a site.
bool ReadZoomLine(std::string_view line, ViewPrefs& prefs) {
  // The caller has checked the prefix. The number follows the last '=', and since a site may hold
  // no '=', an extra one fails. "zoom example.org=125" gives site "example.org" and 125. The
  // number must fill the rest exactly, so a trailing blank fails.
  line.remove_prefix(kZoomPrefix.size());
  const std::size_t equals = line.rfind('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view site = line.substr(0, equals);
  const std::string_view number = line.substr(equals + 1);
  int percent = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), percent);
  if (error != std::errc() || end != number.data() + number.size()) return false;
  if (!IsSiteText(site) || !IsZoomStep(percent) || percent == kDefaultZoomPercent) return false;
  return prefs.zoom_by_site.emplace(std::string(site), percent).second;
}

}  // namespace

// Expects kZoomSteps in ascending order for the binary searches. Up gives the first step above the
// percent, and down the last step below it. Going up at or past the top step, or down at or below
// the bottom one, returns the percent unchanged. A zero direction does the same.
int NextZoomPercent(int percent, int direction) {
  if (direction > 0) {
    const auto* next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), percent);
    return next == std::end(kZoomSteps) ? std::max(percent, kZoomSteps[0]) : *next;
  }
  if (direction < 0) {
    const auto* next = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), percent);
    return next == std::begin(kZoomSteps) ? std::min(percent, std::end(kZoomSteps)[-1]) : next[-1];
  }
  return percent;
}

// Every file address shares the one key "file". Hosts come lower-cased and in ASCII form from
// ParseAddress. No host, or one with blanks, controls or '=', gives no site.
std::optional<std::string> ZoomSiteOf(std::string_view url) {
  const std::optional<AddressParts> parts = ParseAddress(url);
  if (!parts) return std::nullopt;
  if (parts->scheme == "file") return "file";
  if (parts->host.empty() || !IsSiteText(parts->host)) return std::nullopt;
  return parts->host;
}

int ViewPrefs::ZoomFor(const std::string& site) const {
  const auto found = zoom_by_site.find(site);
  return found == zoom_by_site.end() ? kDefaultZoomPercent : found->second;
}

// The default percent or an off-step value removes the site. Once kMaxZoomSites sites are kept,
// new sites are ignored, but kept ones can still change.
void ViewPrefs::SetZoom(const std::string& site, int percent) {
  if (percent == kDefaultZoomPercent || !IsZoomStep(percent)) {
    zoom_by_site.erase(site);
  } else if (zoom_by_site.count(site) || zoom_by_site.size() < kMaxZoomSites) {
    zoom_by_site[site] = percent;
  }
}

// Every line ends in '\n', which the parser requires of the last line too; zoom lines follow the
// map's order.
std::string FormatViewPrefs(const ViewPrefs& prefs) {
  std::string text(kFormatLine);
  text += '\n';
  text += prefs.sound_off ? kSoundOff : kSoundOn;
  text += '\n';
  for (const auto& [site, percent] : prefs.zoom_by_site) {
    text += kZoomPrefix;
    text += site + "=" + std::to_string(percent) + "\n";
  }
  return text;
}

std::optional<ViewPrefs> ParseViewPrefs(std::string_view text) {
  ViewPrefs prefs;
  bool format_seen = false;
  bool sound_seen = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short: not written whole
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!format_seen) {
      if (line != kFormatLine) return std::nullopt;
      format_seen = true;
    } else if (line == kSoundOn || line == kSoundOff) {
      if (sound_seen) return std::nullopt;
      sound_seen = true;
      prefs.sound_off = line == kSoundOff;
    } else if (line.starts_with(kZoomPrefix)) {
      // The size is checked after the insert, so exactly kMaxZoomSites zoom lines are taken and
      // one more rejects the file.
      if (!ReadZoomLine(line, prefs) || prefs.zoom_by_site.size() > kMaxZoomSites) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  // Empty text, or a file lacking the sound line, is rejected.
  if (!format_seen || !sound_seen) return std::nullopt;
  return prefs;
}

ViewPrefs ReadViewPrefs(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  // A missing file quietly gives the defaults; any other read error is logged first.
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      LogLine({"cannot read ", path, " (", error->message, "): zoom levels and sound are reset"});
    }
    return {};
  }
  g_autofree gchar* owned = contents;
  std::optional<ViewPrefs> prefs;
  // A file over kMaxFileSize is not parsed and is treated as damaged.
  if (length <= kMaxFileSize) prefs = ParseViewPrefs(std::string_view(contents, length));
  if (!prefs) {
    LogLine({path, " is damaged: zoom levels and sound are reset"});
    return {};
  }
  return *prefs;
}

// Makes the folder owner-only (0700) and the file owner-only (0600). A failure at either step is
// logged and returns false.
bool WriteViewPrefs(const std::string& path, const ViewPrefs& prefs) {
  g_autofree gchar* folder = g_path_get_dirname(path.c_str());
  g_autoptr(GError) error = nullptr;
  const std::string text = FormatViewPrefs(prefs);
  // g_file_set_contents writes a temporary file beside `path`, syncs it and renames it over.
  if (g_mkdir_with_parents(folder, 0700) != 0) {
    LogLine({"cannot make ", folder, ": ", g_strerror(errno)});
    return false;
  }
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    LogLine({"cannot keep zoom levels and sound in ", path, ": ", error->message});
    return false;
  }
  return true;
}

}  // namespace platform
