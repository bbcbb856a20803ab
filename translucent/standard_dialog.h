// The overlay that a translucent dialog lays over itself: a modeless dialog carrying the
// controls a per-pixel-alpha window cannot show.
#pragma once

#include <cstdint>

#include "platform/api/dhtml_dialog.h"

// A colour as 0x00BBGGRR.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<ColorRef>(r) | static_cast<ColorRef>(g) << 8 | static_cast<ColorRef>(b) << 16;
}

class CStandardDialog : public platform::DHtmlDialog {
 public:
  CStandardDialog(int template_id, ColorRef color_key, platform::Wnd* parent);

  // Creates the overlay from its template inside its parent's window, and shows it.
  void CreateModeless();

 protected:
  // Plain dialog initialisation: no browser of the dialog's own, no page.
  bool OnInitDialog() override;
  // Both ask the parent (the translucent dialog) to close first.
  void OnOK() override;
  void OnCancel() override;
  // Enter and Escape typed in the overlay's controls (the page's login form, say) go straight
  // to them: the dialog manager never turns them into OK or Cancel, which would swallow the
  // page's Enter and close the whole launcher on Escape without asking.
  bool PreTranslateMessage(const platform::Message& message) override;

  // The overlay is a layer whose background is transparent, so nothing is painted in the key
  // colour; the key is kept for what it names: the colour the overlay treats as see-through.
  ColorRef m_colorKey;

 private:
  void CloseParent();
};
