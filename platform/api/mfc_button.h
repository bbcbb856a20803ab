// An image button: no relief, a normal picture and a hot one while hovered, at a fixed size
// that clips its picture.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/api/image.h"
#include "platform/api/wnd.h"

namespace platform {

class MFCButton : public Wnd {
 public:
  // Pictures from PNG resources by id; 0 for none. Returns false when a picture is missing
  // or undecodable; the button then shows what it could load.
  bool SetImage(int normal_id, int hot_id = 0, int disabled_id = 0);

  // The look reaches the screen when the button is laid out, so m_bTransparent set after
  // SetImage still takes effect.
  void MoveWindow(const Rect& rect, bool repaint = true);

  // Draw the parent's background behind the picture instead of a button face.
  bool m_bTransparent = false;

 protected:
  // Applies the template's settings text: <MFCButton_Style>, <MFCButton_CursorType>, ...
  void OnInitData(unsigned message, std::span<const std::uint8_t> data) override;
  // Lets go of the pictures: a button without a window has nothing to draw, and the objects of
  // a launcher that was handed over live until the program ends.
  void OnDestroy() override;

 private:
  void ApplyLook();

  std::unique_ptr<Image> normal_;
  std::unique_ptr<Image> hot_;
  std::unique_ptr<Image> normal_2x_;  // the same pictures at twice the resolution, if any
  std::unique_ptr<Image> hot_2x_;
  bool border_ = true;
  bool hand_cursor_ = false;
  std::string tooltip_;
};

// The record kind that carries an image button's settings text.
inline constexpr unsigned kImageButtonSettingsMessage = 0x037C;

}  // namespace platform
