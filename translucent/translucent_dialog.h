// A dialog whose whole look is a skin image with per-pixel alpha, with an overlay dialog kept
// exactly over it that carries the controls.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/api/dialog.h"
#include "platform/api/geometry.h"
#include "platform/api/image.h"
#include "platform/api/resources.h"
#include "translucent/render_listener.h"
#include "translucent/standard_dialog.h"

// Where creation places a window of `skin` size whose style is `style`: centred in
// `work_area` by the window size that style would give, the division truncating toward zero.
platform::Point CenteredSkinOrigin(platform::Size skin, std::uint32_t style,
                                   const platform::Rect& work_area);

class CTranslucentDialog : public platform::Dialog, public IRenderListener {
 public:
  CTranslucentDialog(int template_id, std::uint16_t skin_id, platform::ResourceType skin_type,
                     platform::Wnd* parent);
  ~CTranslucentDialog() override;

  // Composes the skin and the visible widgets into a frame and pushes it to the window.
  void RenderFrame();
  void OnRenderRequest(int argument) override;
  // Lets go of the decoded skin. For a dialog whose window has been handed over: it has
  // nothing left to draw on, and its object lives on until the program ends.
  void ReleaseSkin();

 protected:
  // The derived class's overlay, constructed with this dialog as parent but not created; or
  // null for none. This dialog creates, shows, places and finally deletes it.
  virtual CStandardDialog* CreateOverlayDialog() = 0;
  // Registers overlay widgets; called once, just before the first frame.
  virtual void InitChildWidgets() = 0;

  int OnCreate(const platform::CreateParams& params) override;
  bool OnInitDialog() override;
  // Creates the overlay's window: the skin alone makes the first frame, and the overlay's page
  // starts loading while the window manager maps the window.
  void OnShowing() override;
  void OnLButtonDown(const platform::Message& press) override;
  void OnMove(int x, int y) override;
  void OnSize(int cx, int cy) override;
  // Draws the frame anew from the artwork that suits the new scale.
  void OnScaleChanged() override;
  // Enter and Escape go straight to their target and never end the dialog.
  bool PreTranslateMessage(const platform::Message& message) override;

  // Frames are always pushed with per-pixel alpha and constant alpha 255; that is all the
  // blend parameters of the original said, so no blend record is kept. The skin is held only
  // premultiplied, as the frame the window shows while no widget draws over it; null when it
  // could not be decoded, and while the window shows the 2x skin on a scaled desktop.
  std::shared_ptr<const platform::Frame> m_pSkin;
  bool m_bDragEnabled = true;
  bool m_bCenterOnCreate = true;
  std::unique_ptr<CStandardDialog> m_pOverlay;
  std::vector<IOverlayWidget*> m_widgets;  // not owned

 private:
  platform::Size SkinSize() const;
  // The skin drawn at twice the resolution, for windows on a desktop scaled to 200 % or more
  // (the backend scales it further for higher factors); null when the resources have none
  // that matches the skin. Decoded on first use, never on a desktop at scale 1.
  const std::shared_ptr<const platform::Frame>& Skin2x();
  // The skin at its own resolution, decoded again if it was let go of.
  const std::shared_ptr<const platform::Frame>& Skin1x();

  std::uint16_t m_skinId;
  platform::Size m_skinSize;  // the skin's size in pixels, the window's; none once released
  platform::ResourceType m_skinType;
  std::shared_ptr<const platform::Frame> m_pSkin2x;
  bool m_bSkin2xLoaded = false;
};
