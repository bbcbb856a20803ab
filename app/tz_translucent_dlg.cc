/*
 * Launcher skin window: CTranslucentDialog on the launcher's dialog resource, supplying its
 * overlay dialog and answering a second program start.
 */
#include "app/tz_translucent_dlg.h"

#include "app/resource_ids.h"
#include "launcher/tz_standard_dlg.h"

CTzTranslucentDlg::CTzTranslucentDlg(std::uint16_t skin_id, platform::ResourceType skin_type,
                                     platform::Wnd* parent)
    : CTranslucentDialog(IDD_TRANSLUCENT_DIALOG, skin_id, skin_type, parent) {}

CStandardDialog* CTzTranslucentDlg::CreateOverlayDialog() {
  return new CTzStandardDlg(this);
}

// Restore first, so a minimized launcher comes back before it is raised.
void CTzTranslucentDlg::OnAnotherStart() {
  ShowWindow(platform::ShowCommand::kRestore);
  BringWindowToTop();
}
