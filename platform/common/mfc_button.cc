/*
 * An image button whose pictures are PNG resources and whose border, cursor and tooltip come from
 * tag-delimited settings in dialog init data. Every change and every move sends the whole look to
 * the runtime, which draws it; nothing is sent while the button has no window.
 */
#include "platform/api/mfc_button.h"

#include <optional>
#include <string_view>

#include "platform/api/resources.h"
#include "platform/api/runtime.h"

namespace platform {
namespace {

// Setting values meaning no border and hand cursor; any other value gives a border or the default
// cursor.
constexpr std::string_view kNoBorderStyle = "6";
constexpr std::string_view kHandCursor = "12";

// The value between <name> and </name> in the settings text.
std::optional<std::string_view> SettingValue(std::string_view text, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  // Only the first opening tag and the first closing tag after it count.
  const auto begin = text.find(open);
  if (begin == std::string_view::npos) return std::nullopt;
  const auto value_begin = begin + open.size();
  const auto end = text.find(close, value_begin);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(value_begin, end - value_begin);
}

// Type "PNG" holds the pictures, "PNG@2x" the same pictures at twice the resolution.
std::unique_ptr<Image> LoadPng(int id, std::string_view type = "PNG") {
  // Id 0 means no picture.
  if (id == 0) return nullptr;
  auto bytes = FindResource(type, id);
  if (!bytes) return nullptr;
  auto image = Image::FromPng(*bytes);
  if (image->GetLastStatus() != ImageStatus::kOk) return nullptr;
  return image;
}

}  // namespace

// The disabled picture id is not used.
bool MFCButton::SetImage(int normal_id, int hot_id, int /*disabled_id*/) {
  normal_ = LoadPng(normal_id);
  hot_ = LoadPng(hot_id);
  normal_2x_ = LoadPng(normal_id, "PNG@2x");
  hot_2x_ = LoadPng(hot_id, "PNG@2x");
  ApplyLook();
  // True unless a nonzero id failed to load as a 1x picture; missing 2x pictures never make it
  // false.
  return (normal_id == 0 || normal_) && (hot_id == 0 || hot_);
}

void MFCButton::MoveWindow(const Rect& rect, bool repaint) {
  ApplyLook();
  Wnd::MoveWindow(rect, repaint);
}

void MFCButton::OnInitData(unsigned message, std::span<const std::uint8_t> data) {
  if (message != kImageButtonSettingsMessage) return;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  // Only settings present in the text change state; absent ones keep their current values.
  if (auto style = SettingValue(text, "MFCButton_Style")) border_ = *style != kNoBorderStyle;
  if (auto cursor = SettingValue(text, "MFCButton_CursorType"))
    hand_cursor_ = *cursor == kHandCursor;
  if (auto tooltip = SettingValue(text, "MFCButton_Tooltip")) tooltip_ = std::string(*tooltip);
  ApplyLook();
}

void MFCButton::OnDestroy() {
  normal_.reset();
  hot_.reset();
  normal_2x_.reset();
  hot_2x_.reset();
}

void MFCButton::ApplyLook() {
  Runtime& runtime = Runtime::Current();
  if (!runtime.IsWindow(m_hWnd)) return;
  ImageButtonLook look;
  look.normal = normal_.get();
  // Without a hot picture the normal one is also shown on hover.
  look.hot = hot_ ? hot_.get() : normal_.get();
  // The 2x pictures serve only as a pair that matches the 1x pictures.
  const auto twice = [](const std::unique_ptr<Image>& picture, const std::unique_ptr<Image>& x2) {
    return picture && x2 && x2->GetWidth() == 2 * picture->GetWidth() &&
           x2->GetHeight() == 2 * picture->GetHeight();
  };
  // A 32×24 normal picture needs a 64×48 normal 2x. If any required pair mismatches or is missing,
  // no 2x picture is used at all.
  if (twice(normal_, normal_2x_) && (!hot_ || twice(hot_, hot_2x_))) {
    look.normal_2x = normal_2x_.get();
    look.hot_2x = hot_ ? hot_2x_.get() : normal_2x_.get();
  }
  look.border = border_;
  look.hand_cursor = hand_cursor_;
  look.transparent = m_bTransparent;
  look.tooltip = tooltip_;
  runtime.window_content().SetImageButtonLook(m_hWnd, look);
}

}  // namespace platform
