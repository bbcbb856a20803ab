/*
 * Overlay dialog: created inside its parent, Enter and Escape held back from the dialog manager,
 * parent asked to close on OK or Cancel.
 */
#include "translucent/standard_dialog.h"
#include "translucent/dialog_keys.h"

CStandardDialog::CStandardDialog(int template_id, ColorRef color_key, platform::Wnd* parent)
    : platform::DHtmlDialog(template_id, 0, parent), m_colorKey(color_key) {}

void CStandardDialog::CreateModeless() {
  // With no parent object, nothing is created.
  if (platform::Wnd* parent = GetParentObject()) CreateOverlay(*parent);
}

bool CStandardDialog::OnInitDialog() {
  return platform::Dialog::OnInitDialog();
}

void CStandardDialog::OnOK() {
  CloseParent();
  platform::Dialog::OnOK();
}

void CStandardDialog::OnCancel() {
  CloseParent();
  platform::Dialog::OnCancel();
}

bool CStandardDialog::PreTranslateMessage(const platform::Message& message) {
  // Only messages other than Enter and Escape key-downs reach the base filtering.
  return DispatchEnterOrEscape(message) || platform::Dialog::PreTranslateMessage(message);
}

void CStandardDialog::CloseParent() {
  // A parent without a live window is not asked.
  if (platform::Wnd* parent = GetParentObject(); parent && parent->GetSafeHwnd()) {
    parent->SendCloseRequest();
  }
}
