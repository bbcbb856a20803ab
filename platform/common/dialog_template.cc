/*
 * Loads dialog templates stored as key-file resources. These hold a Dialog group with style,
 * extended style, rectangle, caption and font size, plus one group per control whose name starts
 * with "Control ". Rectangles are in dialog units scaled from the font size, and ToPixels converts
 * them with rounded integer scaling. ParseControlInitData splits a binary init resource into
 * per-control records.
 */
#include "platform/api/dialog_template.h"

#include <glib.h>

#include <cstdlib>

#include "platform/api/resources.h"

namespace platform {
namespace {

std::string ReadString(GKeyFile* file, const char* group, const char* key) {
  g_autofree gchar* value = g_key_file_get_string(file, group, key, nullptr);
  // A missing key reads as an empty string.
  return value ? value : "";
}

int ReadInt(GKeyFile* file, const char* group, const char* key) {
  // A missing or non-integer key reads as 0.
  return static_cast<int>(g_key_file_get_integer(file, group, key, nullptr));
}

std::uint32_t ReadStyle(GKeyFile* file, const char* group, const char* key) {
  // Base 0 accepts hex with 0x, octal or decimal; unparsable text gives 0.
  return static_cast<std::uint32_t>(std::strtoul(ReadString(file, group, key).c_str(), nullptr, 0));
}

Rect ReadRect(GKeyFile* file, const char* group) {
  return Rect::FromXYWH(ReadInt(file, group, "X"), ReadInt(file, group, "Y"),
                        ReadInt(file, group, "Width"), ReadInt(file, group, "Height"));
}

int MulDiv(int value, int numerator, int denominator) {
  // 64-bit so the product cannot overflow; halves round away from zero, e.g. 5 * 3 / 2 = 7.5 gives
  // 8 and -7.5 gives -8.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Little-endian; the top byte is widened first so the 24-bit shift stays unsigned.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

Rect DialogTemplate::ToPixels(const Rect& dialog_units) const {
  // At the default 8 points base_x is 6 and base_y 13, so 40 units wide is 40 * 6 / 4 = 60 pixels
  // and 16 high is 16 * 13 / 8 = 26.
  const int base_x = MulDiv(font_points, 6, 8);
  const int base_y = MulDiv(font_points, 13, 8);
  const int left = MulDiv(dialog_units.left, base_x, 4);
  const int top = MulDiv(dialog_units.top, base_y, 8);
  return Rect::FromXYWH(left, top, MulDiv(dialog_units.Width(), base_x, 4),
                        MulDiv(dialog_units.Height(), base_y, 8));
}

std::optional<DialogTemplate> LoadDialogTemplate(int id) {
  auto bytes = FindResource(RT_DIALOG, id);
  if (!bytes) return std::nullopt;
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (!g_key_file_load_from_data(file, reinterpret_cast<const gchar*>(bytes->data()), bytes->size(),
                                 G_KEY_FILE_NONE, nullptr) ||
      !g_key_file_has_group(file, "Dialog")) {
    return std::nullopt;
  }
  DialogTemplate dialog;
  dialog.style = ReadStyle(file, "Dialog", "Style");
  dialog.ex_style = ReadStyle(file, "Dialog", "ExStyle");
  dialog.rect = ReadRect(file, "Dialog");
  dialog.caption = ReadString(file, "Dialog", "Caption");
  dialog.font_points = ReadInt(file, "Dialog", "FontPoints");
  // A missing or non-positive font size falls back to 8 points.
  if (dialog.font_points <= 0) dialog.font_points = 8;

  g_auto(GStrv) groups = g_key_file_get_groups(file, nullptr);
  for (const gchar* const* group = groups; *group; ++group) {
    // Groups other than those prefixed "Control " are skipped; controls keep the file's group
    // order.
    if (!g_str_has_prefix(*group, "Control ")) continue;
    DialogControlTemplate control;
    control.id = ReadInt(file, *group, "Id");
    control.window_class = ReadString(file, *group, "Class");
    control.text = ReadString(file, *group, "Text");
    control.style = ReadStyle(file, *group, "Style");
    control.rect = ReadRect(file, *group);
    dialog.controls.push_back(std::move(control));
  }
  return dialog;
}

std::vector<ControlInitRecord> ParseControlInitData(std::span<const std::uint8_t> bytes) {
  std::vector<ControlInitRecord> records;
  std::size_t at = 0;
  // Each record is a 2-byte control id, a 2-byte message and a 4-byte length, then that many data
  // bytes, all little-endian. A zero id ends the list, and a truncated header or data stops
  // parsing, keeping the records before it.
  while (at + 2 <= bytes.size()) {
    const int control_id = bytes[at] | bytes[at + 1] << 8;
    if (control_id == 0 || at + 8 > bytes.size()) break;
    const unsigned message = bytes[at + 2] | bytes[at + 3] << 8;
    const std::uint32_t length = ReadU32(bytes, at + 4);
    at += 8;
    // Compared with the remaining bytes so that at + length cannot overflow.
    if (length > bytes.size() - at) break;
    records.push_back({control_id, message, {bytes.begin() + at, bytes.begin() + at + length}});
    at += length;
  }
  return records;
}

}  // namespace platform
