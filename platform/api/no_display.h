// The line that says why the program cannot start on this session's display.
#pragma once

#include <string>

namespace platform {

// The settings that choose a display, as the environment gives them (null when unset).
struct DisplaySettings {
  const char* wayland_display = nullptr;  // WAYLAND_DISPLAY
  const char* x11_display = nullptr;      // DISPLAY
  const char* gdk_backend = nullptr;      // GDK_BACKEND, which can leave either out
};

// Names both variables and what was tried with each: the compositor's socket (Wayland's
// default, wayland-0, where WAYLAND_DISPLAY is unset) and the X server.
std::string NoDisplayText(const DisplaySettings& settings);

// The settings of this process's environment.
DisplaySettings CurrentDisplaySettings();

}  // namespace platform
