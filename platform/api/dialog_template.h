// Dialog templates and control initialisation data carried in the resources.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/api/geometry.h"

namespace platform {

// The class names a template gives its controls.
inline constexpr char kButtonClass[] = "Button";
inline constexpr char kImageButtonClass[] = "MfcButton";
inline constexpr char kWebBrowserClass[] = "{8856F961-340A-11D0-A96B-00C04FD705A2}";

struct DialogControlTemplate {
  int id = 0;
  std::string window_class;
  std::string text;
  std::uint32_t style = 0;
  Rect rect;  // dialog units
};

struct DialogTemplate {
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  Rect rect;  // dialog units
  std::string caption;
  int font_points = 8;
  std::vector<DialogControlTemplate> controls;  // in template (tab) order

  // Dialog units to pixels through the template font's base units, about 6 x 13 pixels for
  // an 8-point dialog font at 96 dpi.
  Rect ToPixels(const Rect& dialog_units) const;
};

inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000u;

// The template of dialog `id`, or nothing when it is missing or malformed.
std::optional<DialogTemplate> LoadDialogTemplate(int id);

// One record of a dialog's control initialisation data.
struct ControlInitRecord {
  int control_id = 0;
  unsigned message = 0;
  std::vector<std::uint8_t> data;
};

// Parses the records: control id (u16), message (u16), length (u32), data, ended by a u16 zero.
// A truncated or overlong record ends the parse; the records before it are kept.
std::vector<ControlInitRecord> ParseControlInitData(std::span<const std::uint8_t> bytes);

}  // namespace platform
