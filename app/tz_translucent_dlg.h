// The launcher's skin window: the application's main window while a launcher is up.
#pragma once

#include "translucent/translucent_dialog.h"

class CTzTranslucentDlg : public CTranslucentDialog {
 public:
  CTzTranslucentDlg(std::uint16_t skin_id, platform::ResourceType skin_type, platform::Wnd* parent);

 protected:
  // The launcher overlay, owned by this window.
  CStandardDialog* CreateOverlayDialog() override;
  // The launcher's skin carries no widgets of its own.
  void InitChildWidgets() override {}
  // Another start of the program: the launcher comes back from the taskbar and to the front.
  void OnAnotherStart() override;
};
