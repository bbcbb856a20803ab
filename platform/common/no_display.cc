/*
 * Builds the message given when no display opens, from the WAYLAND_DISPLAY, DISPLAY and
 * GDK_BACKEND values that CurrentDisplaySettings reads. NoDisplayText joins a Wayland part and an
 * X11 part, and each part asks Allowed whether GDK_BACKEND let GDK try its backend, so it can say
 * either that nothing answered or that nothing was tried.
 */
#include "platform/api/no_display.h"

#include <cstdlib>
#include <string_view>

#include "platform/api/log.h"

namespace platform {
namespace {

// Whether GDK_BACKEND (a comma-separated list, "*" for any) lets GDK try `backend`.
bool Allowed(const char* gdk_backend, std::string_view backend) {
  // An unset or empty GDK_BACKEND restricts nothing, so every backend counts as tried.
  if (!gdk_backend || !*gdk_backend) return true;
  std::string_view list(gdk_backend);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view entry = list.substr(0, comma);
    if (entry == backend || entry == "*") return true;
    // The last entry has no comma, so taking it empties the list and ends the loop; for
    // "x11,wayland" and "wayland", "x11" fails, then "wayland" matches.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return false;
}

std::string Quoted(const char* value) {
  return "\"" + LogPiece(PageText{value}).Written() + "\"";
}

std::string WaylandPart(const DisplaySettings& settings) {
  const bool tried = Allowed(settings.gdk_backend, "wayland");
  if (settings.wayland_display && *settings.wayland_display) {
    return tried ? "no Wayland compositor answers at WAYLAND_DISPLAY=" +
                       Quoted(settings.wayland_display)
                 : "WAYLAND_DISPLAY=" + Quoted(settings.wayland_display) + " was not tried";
  }
  return tried ? "WAYLAND_DISPLAY is not set and no compositor answers at wayland-0"
               : "WAYLAND_DISPLAY is not set";
}

std::string X11Part(const DisplaySettings& settings) {
  const bool tried = Allowed(settings.gdk_backend, "x11");
  if (settings.x11_display && *settings.x11_display) {
    return tried ? "no X server answers at DISPLAY=" + Quoted(settings.x11_display)
                 : "DISPLAY=" + Quoted(settings.x11_display) + " was not tried";
  }
  // With DISPLAY unset the text is the same whether or not x11 was allowed.
  return "DISPLAY is not set";
}

}  // namespace

std::string NoDisplayText(const DisplaySettings& settings) {
  std::string text = "cannot open a display: " + WaylandPart(settings) + "; " + X11Part(settings);
  // GDK_BACKEND is named only when it is set and non-empty.
  if (settings.gdk_backend && *settings.gdk_backend) {
    text += " (GDK_BACKEND=" + Quoted(settings.gdk_backend) + ")";
  }
  return text + ". The program needs a graphical session, Wayland or X11";
}

DisplaySettings CurrentDisplaySettings() {
  return DisplaySettings{std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                         std::getenv("GDK_BACKEND")};
}

}  // namespace platform
