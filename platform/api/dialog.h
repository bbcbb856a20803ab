// Dialogs made from templates: modal runs, modeless overlays, control binding and the dialog
// keyboard rules.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/dialog_template.h"
#include "platform/api/page_policy.h"
#include "platform/api/wnd.h"

namespace platform {

class Dialog : public Wnd {
 public:
  Dialog(int template_id, Wnd* parent);

  // Creates the window from the template, runs it until EndDialog or the quit request, then
  // destroys it if this object still holds it. Returns the EndDialog result, or -1 when the
  // window could not be created or the run ended by the quit request.
  virtual int DoModal();
  // Creates the dialog modeless as a layer inside `host`'s top-level window, above its
  // content and covering it, and shows it.
  bool CreateOverlay(Wnd& host);
  void EndDialog(int result);

  WindowId GetDlgItem(int control_id) const;
  Wnd* GetParentObject() const { return parent_; }

 protected:
  // Binds the controls through DoDataExchange. Returns whether focus was left to the default.
  virtual bool OnInitDialog();
  // Called once after OnInitDialog: when the template shows the window, as soon as that is asked
  // for and before the window manager has carried it out. For work the window's first
  // appearance need not wait for, and that should not wait for the window manager either.
  virtual void OnShowing() {}
  virtual void DoDataExchange() {}
  // What the pages of the dialog's web view `control_id` may do, asked once as the view is made.
  // The engine's defaults unless the dialog says otherwise.
  virtual PagePolicy PagePolicyFor([[maybe_unused]] int control_id) { return {}; }
  // Attaches `member` to control `control_id` and hands it the template's initialisation data.
  void BindControl(int control_id, Wnd& member);
  virtual void OnOK();
  virtual void OnCancel();

  void OnClose() override;
  void OnDestroy() override;
  // Enter asks for OK and Escape for Cancel, as the original's dialog manager does.
  bool PreTranslateMessage(const Message& message) override;

  // The window shows only frames pushed with per-pixel alpha. An X11 window must get its visual
  // before it is mapped, so this is decided before creation.
  void SetLayeredContent(bool layered) { layered_content_ = layered; }

 private:
  bool CreateFromTemplate(WindowId host);
  void CreateControls(const DialogTemplate& dialog);

  int template_id_;
  Wnd* parent_;
  bool layered_content_ = false;
  // The template's control initialisation data, handed to each control as it is bound.
  std::vector<ControlInitRecord> init_records_;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = -1;
};

}  // namespace platform
