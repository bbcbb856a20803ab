#include "platform/api/mfc_button.h"

#include <optional>
#include <string_view>

#include "platform/api/resources.h"
#include "platform/api/runtime.h"

namespace platform {
namespace {

constexpr std::string_view kNoBorderStyle = "6";
constexpr std::string_view kHandCursor = "12";

// The value between <name> and </name> in the settings text.
std::optional<std::string_view> SettingValue(std::string_view text, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const auto begin = text.find(open);
  if (begin == std::string_view::npos) return std::nullopt;
  const auto value_begin = begin + open.size();
  const auto end = text.find(close, value_begin);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(value_begin, end - value_begin);
}

std::unique_ptr<Image> LoadPng(int id) {
  if (id == 0) return nullptr;
  auto bytes = FindResource("PNG", id);
  if (!bytes) return nullptr;
  auto image = Image::FromPng(*bytes);
  if (image->GetLastStatus() != ImageStatus::kOk) return nullptr;
  return image;
}

}  // namespace

bool MFCButton::SetImage(int normal_id, int hot_id, int /*disabled_id*/) {
  normal_ = LoadPng(normal_id);
  hot_ = LoadPng(hot_id);
  ApplyLook();
  return (normal_id == 0 || normal_) && (hot_id == 0 || hot_);
}

void MFCButton::MoveWindow(const Rect& rect, bool repaint) {
  ApplyLook();
  Wnd::MoveWindow(rect, repaint);
}

void MFCButton::OnInitData(unsigned message, std::span<const std::uint8_t> data) {
  if (message != kImageButtonSettingsMessage) return;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  if (auto style = SettingValue(text, "MFCButton_Style")) border_ = *style != kNoBorderStyle;
  if (auto cursor = SettingValue(text, "MFCButton_CursorType"))
    hand_cursor_ = *cursor == kHandCursor;
  if (auto tooltip = SettingValue(text, "MFCButton_Tooltip")) tooltip_ = std::string(*tooltip);
  ApplyLook();
}

void MFCButton::ApplyLook() {
  Runtime& runtime = Runtime::Current();
  if (!runtime.IsWindow(m_hWnd)) return;
  ImageButtonLook look;
  look.normal = normal_.get();
  look.hot = hot_ ? hot_.get() : normal_.get();
  look.border = border_;
  look.hand_cursor = hand_cursor_;
  look.transparent = m_bTransparent;
  look.tooltip = tooltip_;
  runtime.backend().SetImageButtonLook(m_hWnd, look);
}

}  // namespace platform
