#include "translucent/translucent_dialog.h"
#include "translucent/dialog_keys.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/api/log.h"
#include "platform/api/window_metrics.h"
#include "translucent/skin_image.h"

platform::Point CenteredSkinOrigin(platform::Size skin, std::uint32_t style,
                                   const platform::Rect& work_area) {
  const platform::Rect adjusted =
      platform::AdjustWindowRect(platform::Rect{0, 0, skin.width, skin.height}, style);
  const std::int32_t x = work_area.left + (work_area.Width() - adjusted.Width()) / 2;
  const std::int32_t y = work_area.top + (work_area.Height() - adjusted.Height()) / 2;
  return platform::Point{x, y};
}

CTranslucentDialog::CTranslucentDialog(int template_id, std::uint16_t skin_id,
                                       platform::ResourceType skin_type, platform::Wnd* parent)
    : platform::Dialog(template_id, parent),
      m_pSkin(LoadSkinFrame(skin_id, skin_type)),
      m_skinId(skin_id),
      m_skinType(skin_type) {
  if (m_pSkin) m_skinSize = platform::Size{m_pSkin->width, m_pSkin->height};
  SetLayeredContent(true);
}

CTranslucentDialog::~CTranslucentDialog() {
  m_pOverlay.reset();
  ReleaseSkin();
  m_widgets.clear();
}

const std::shared_ptr<const platform::Frame>& CTranslucentDialog::Skin2x() {
  if (!m_bSkin2xLoaded) {
    m_bSkin2xLoaded = true;
    // Images of type "PNG" have their 2x versions under "PNG@2x", with the same id.
    const auto* type = std::get_if<std::string_view>(&m_skinType);
    if (type && *type == "PNG") m_pSkin2x = LoadSkinFrame(m_skinId, "PNG@2x", 2);
    const platform::Size skin = SkinSize();
    if (m_pSkin2x && (m_pSkin2x->width != 2 * skin.width || m_pSkin2x->height != 2 * skin.height)) {
      m_pSkin2x.reset();
    }
  }
  return m_pSkin2x;
}

void CTranslucentDialog::ReleaseSkin() {
  m_pSkin.reset();
  m_pSkin2x.reset();
  m_skinSize = platform::Size{};
}

platform::Size CTranslucentDialog::SkinSize() const {
  return m_skinSize;
}

const std::shared_ptr<const platform::Frame>& CTranslucentDialog::Skin1x() {
  // Let go of while the window showed the 2x skin; decoded again for a desktop at scale 1.
  if (!m_pSkin) m_pSkin = LoadSkinFrame(m_skinId, m_skinType);
  return m_pSkin;
}

int CTranslucentDialog::OnCreate(const platform::CreateParams& params) {
  const platform::Size skin = SkinSize();
  // A skin without pixels would leave an invisible window that nobody can close or use.
  if (skin.width <= 0 || skin.height <= 0) {
    platform::LogLine({"the launcher skin image could not be decoded"});
    return -1;
  }
  platform::Point origin{params.x, params.y};
  if (m_bCenterOnCreate) origin = CenteredSkinOrigin(skin, GetStyle(), platform::GetWorkArea());
  if (platform::Dialog::OnCreate(params) == -1) return -1;

  // The overlay's window, with its web page, comes once the skin is on its way to the screen.
  m_pOverlay.reset(CreateOverlayDialog());
  ModifyStyle(platform::WS_CAPTION, platform::WS_POPUP);
  MoveWindow(platform::Rect::FromXYWH(origin.x, origin.y, skin.width, skin.height), true);
  return 0;
}

bool CTranslucentDialog::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  InitChildWidgets();
  RenderFrame();
  return true;
}

void CTranslucentDialog::OnShowing() {
  if (m_pOverlay) m_pOverlay->CreateModeless();
}

void CTranslucentDialog::RenderFrame() {
  const platform::Size skin = SkinSize();
  if (skin.width <= 0 || skin.height <= 0 || GetSafeHwnd() == platform::kNoWindow) return;
  // Layout stays in logical pixels; on a scaled desktop the frame carries device pixels, and
  // the 1x skin, not drawn there, is let go of: several megabytes for the life of the window.
  const bool sharp = GetScaleFactor() >= 2 && Skin2x();
  if (sharp) m_pSkin.reset();
  const std::shared_ptr<const platform::Frame> art = sharp ? m_pSkin2x : Skin1x();
  if (!art) return;
  // The skin is decoded premultiplied, as frames hold it, and the window shows that very frame
  // while no widget draws over it.
  const auto visible = [](const IOverlayWidget* widget) { return widget->IsVisible(); };
  if (std::none_of(m_widgets.begin(), m_widgets.end(), visible)) {
    UpdateLayeredWindow(GetWindowRect().TopLeft(), art);
    return;
  }
  // Widgets draw on a copy: the skin's frame may still be on screen.
  platform::Frame frame = *art;
  for (IOverlayWidget* widget : m_widgets) {
    if (widget->IsVisible()) widget->Draw(frame);
  }
  UpdateLayeredWindow(GetWindowRect().TopLeft(), std::move(frame));
}

void CTranslucentDialog::OnRenderRequest(int /*argument*/) {
  RenderFrame();
}

void CTranslucentDialog::OnLButtonDown(const platform::Message& press) {
  if (m_bDragEnabled) BeginInteractiveMove(press);
}

void CTranslucentDialog::OnMove(int x, int y) {
  if (m_pOverlay) m_pOverlay->SetWindowPosition(platform::Point{x, y});
}

void CTranslucentDialog::OnScaleChanged() {
  RenderFrame();
}

void CTranslucentDialog::OnSize(int cx, int cy) {
  if (m_pOverlay) m_pOverlay->SetWindowSize(platform::Size{cx, cy});
}

bool CTranslucentDialog::PreTranslateMessage(const platform::Message& message) {
  return DispatchEnterOrEscape(message) || platform::Dialog::PreTranslateMessage(message);
}
