/*
 * Creates dialogs from loaded templates, either as top-level windows or as layers over an existing
 * top-level, then creates controls, runs OnInitDialog and shows them. DoModal runs the runtime
 * loop until EndDialog or window destruction sets ended_, then destroys the window; CreateOverlay
 * returns at once. Init records from the template's init resource are kept so BindControl can give
 * each attached member its data.
 */
#include "platform/api/dialog.h"

#include <algorithm>
#include <ranges>

#include "platform/api/resources.h"
#include "platform/api/runtime.h"
#include "platform/api/window_metrics.h"

namespace platform {
namespace {

std::optional<ControlKind> KindOfClass(const std::string& window_class) {
  if (window_class == kButtonClass) return ControlKind::kPushButton;
  if (window_class == kImageButtonClass) return ControlKind::kImageButton;
  if (window_class == kWebBrowserClass) return ControlKind::kWebView;
  return std::nullopt;
}

// The outer rectangle of a new top-level: centred in the work area for DS_CENTER, else at the
// template's position.
Rect PlaceTopLevel(const DialogTemplate& dialog, const Rect& outer_size) {
  // Without DS_CENTER only the template's origin, converted to pixels, is used; the size always
  // comes from outer_size.
  if (!(dialog.style & DS_CENTER)) {
    const Rect placed = dialog.ToPixels(dialog.rect);
    return Rect::FromXYWH(placed.left, placed.top, outer_size.Width(), outer_size.Height());
  }
  const Rect work_area = GetWorkArea();
  // With a work area at left 0 and 1920 wide, and an outer width of 400, left is 0 + (1920 - 400)
  // / 2 = 760.
  return Rect::FromXYWH(work_area.left + (work_area.Width() - outer_size.Width()) / 2,
                        work_area.top + (work_area.Height() - outer_size.Height()) / 2,
                        outer_size.Width(), outer_size.Height());
}

}  // namespace

Dialog::Dialog(int template_id, Wnd* parent) : template_id_(template_id), parent_(parent) {}

// Returns -1 if creation fails or the loop ends by quitting; otherwise the value passed to
// EndDialog.
int Dialog::DoModal() {
  ended_ = false;
  result_ = -1;
  if (!CreateFromTemplate(kNoWindow)) return -1;
  modal_ = true;
  if (Runtime::Current().RunUntil([this] { return ended_; }) == Runtime::RunEnd::kQuit) {
    result_ = -1;
  }
  modal_ = false;
  if (m_hWnd != kNoWindow) DestroyWindow();
  return result_;
}

bool Dialog::CreateOverlay(Wnd& host) {
  if (!Runtime::Current().IsWindow(host.GetSafeHwnd())) return false;
  if (!CreateFromTemplate(host.GetSafeHwnd())) return false;
  ShowWindow(ShowCommand::kShow);
  return true;
}

void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  // A modal dialog stays shown until DoModal destroys it; a modeless or overlay dialog is only
  // hidden.
  if (!modal_ && m_hWnd != kNoWindow) ShowWindow(ShowCommand::kHide);
}

WindowId Dialog::GetDlgItem(int control_id) const {
  return Runtime::Current().FindControl(m_hWnd, control_id);
}

bool Dialog::OnInitDialog() {
  DoDataExchange();
  return true;
}

void Dialog::BindControl(int control_id, Wnd& member) {
  // Nothing is bound if attaching fails.
  if (!member.Attach(GetDlgItem(control_id))) return;
  // Of several records for one control, the last one counts.
  const auto records = init_records_ | std::views::reverse;
  const auto record = std::ranges::find(records, control_id, &ControlInitRecord::control_id);
  // Records with empty data are not delivered.
  if (record != records.end() && !record->data.empty()) {
    member.OnInitData(record->message, record->data);
  }
}

void Dialog::OnOK() {
  EndDialog(IDOK);
}

void Dialog::OnCancel() {
  EndDialog(IDCANCEL);
}

void Dialog::OnClose() {
  OnCancel();
}

void Dialog::OnDestroy() {
  // A modal run whose window is destroyed under it has nothing left to run.
  if (modal_) ended_ = true;
}

bool Dialog::PreTranslateMessage(const Message& message) {
  if (message.kind != MessageKind::kKeyDown) return false;
  if (message.key == VK_RETURN) {
    OnOK();
    return true;
  }
  if (message.key == VK_ESCAPE) {
    OnCancel();
    return true;
  }
  return false;
}

bool Dialog::CreateFromTemplate(WindowId host) {
  Runtime& runtime = Runtime::Current();
  const std::optional<DialogTemplate> dialog = LoadDialogTemplate(template_id_);
  if (!dialog) return false;
  // The window is created hidden; the template's visibility is applied after controls and
  // OnInitDialog.
  const std::uint32_t style = dialog->style & ~WS_VISIBLE;

  CreateParams params;
  WindowId window = kNoWindow;
  if (host != kNoWindow) {
    // An overlay is a layer on the host's top-level window and covers that window's whole
    // rectangle.
    const WindowId top_level = runtime.TopLevelOf(host);
    window = runtime.CreateLayer(top_level);
    const Rect covered = runtime.windows().GetWindowRect(top_level);
    params = {covered.left, covered.top, covered.Width(), covered.Height(), style};
  } else {
    // Template units become pixels for the client size; the outer frame adds decorations and is
    // positioned by PlaceTopLevel.
    const Rect client =
        dialog->ToPixels(Rect::FromXYWH(0, 0, dialog->rect.Width(), dialog->rect.Height()));
    const Rect outer = PlaceTopLevel(*dialog, AdjustWindowRect(client, dialog->style));
    TopLevelSpec request;
    request.title = dialog->caption;
    // The top-level gets the outer position but the client size, while params carry the full outer
    // rectangle for OnCreate.
    request.rect = Rect::FromXYWH(outer.left, outer.top, client.Width(), client.Height());
    request.decorated = (style & WS_CAPTION) == WS_CAPTION;
    request.resizable = (style & WS_THICKFRAME) != 0;
    request.layered = layered_content_;
    // A dialog with no parent always gets a taskbar button.
    request.taskbar_button = (dialog->ex_style & WS_EX_APPWINDOW) != 0 || parent_ == nullptr;
    window = runtime.CreateTopLevel(request, style);
    params = {outer.left, outer.top, outer.Width(), outer.Height(), style};
  }
  if (window == kNoWindow || !Attach(window)) return false;
  // OnCreate returning -1 aborts creation and destroys the window.
  if (OnCreate(params) == -1) {
    DestroyWindow();
    return false;
  }
  CreateControls(*dialog);
  OnInitDialog();
  // If OnInitDialog destroyed the window, creation counts as failed.
  if (m_hWnd == kNoWindow) return false;
  if ((dialog->style & WS_VISIBLE) && !IsWindowVisible()) {
    // OnShowing runs from the show callback when the template asks for visibility, otherwise
    // immediately.
    ShowWindow(ShowCommand::kShow, [this] { OnShowing(); });
  } else {
    OnShowing();
  }
  return m_hWnd != kNoWindow;
}

void Dialog::CreateControls(const DialogTemplate& dialog) {
  // Records are reloaded on each creation so they match this template.
  init_records_.clear();
  if (auto bytes = FindResource(RT_DLGINIT, template_id_)) {
    init_records_ = ParseControlInitData(*bytes);
  }
  for (const DialogControlTemplate& control : dialog.controls) {
    const std::optional<ControlKind> kind = KindOfClass(control.window_class);
    // Controls of any class other than button, image button and web browser are skipped.
    if (!kind) continue;
    ControlSpec request;
    request.kind = *kind;
    request.control_id = control.id;
    request.rect = dialog.ToPixels(control.rect);
    request.visible = (control.style & WS_VISIBLE) != 0;
    request.text = control.text;
    if (*kind == ControlKind::kWebView) request.page_policy = PagePolicyFor(control.id);
    Runtime::Current().CreateControl(m_hWnd, request, control.style);
  }
}

}  // namespace platform
