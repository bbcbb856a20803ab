/*
 * Builds and runs one pop-up window. Create places it over its opener's top-level window, adds the
 * bar's button and site label, then a web view related to the opener, and returns the view's id
 * while the window stays hidden. From then on the view's notifications drive it: a page ready to
 * show moves and shows the window, address and title changes update the bar label and the window
 * title, and a close request destroys it. Navigation is checked against the address the window was
 * opened on, and F5 and Ctrl+M act on the page.
 */
#include "game/tz_pop_up_dlg.h"

#include "app/page_policies.h"
#include "app/product_texts.h"
#include "app/resource_ids.h"
#include "game/game_address.h"
#include "game/pop_up_rules.h"
#include "game/pop_up_windows.h"
#include "platform/api/icon.h"
#include "platform/api/log.h"
#include "platform/api/runtime.h"
#include "platform/api/window_metrics.h"

namespace {

// The bar's controls fit a page as narrow as 300 pixels, a common size of sign-in pop-ups.
constexpr int kButtonWidth = 116;
// The label starts after the button and four gaps (116 + 16 = 132) and ends at 292, inside a
// 300-pixel page.
constexpr int kSiteLabelWidth = 160;
constexpr int kGap = 4;

platform::Runtime& Platform() {
  return platform::Runtime::Current();
}

}  // namespace

CTzPopUpDlg::CTzPopUpDlg(PopUpWindows& pop_ups) : pop_ups_(pop_ups) {}

platform::WindowId CTzPopUpDlg::Create(platform::WindowId opener, const std::string& url) {
  platform::Runtime& runtime = Platform();
  opener_window_ = runtime.TopLevelOf(opener);
  opened_on_ = url;
  // No corner or size has been asked for yet, so this first placement rests on the opener alone;
  // ShowAsAsked places the window again once the page gives them.
  const platform::Rect placed = PlacePopUp({}, {}, runtime.windows().GetWindowRect(opener_window_),
                                           platform::GetWorkArea(), kPopUpBarHeight);
  platform::TopLevelSpec frame;
  frame.rect = placed;
  frame.resizable = true;
  frame.owner = opener_window_;
  const platform::WindowId window = runtime.CreateTopLevel(frame, platform::WS_OVERLAPPEDWINDOW);
  // Failing here returns before any control exists, so nothing needs tearing down.
  if (window == platform::kNoWindow || !Attach(window)) return platform::kNoWindow;
  if (const platform::Image* icon = platform::LoadIcon(IDI_APPLICATION_ICON)) {
    SetIcon(*icon, true);
    SetIcon(*icon, false);
  }
  platform::ControlSpec button;
  button.control_id = kOpenInBrowserId;
  // Inset by kGap on each side of the bar: 36 - 2 * 4 = 28 pixels high, at x and y 4.
  button.rect = platform::Rect::FromXYWH(kGap, kGap, kButtonWidth, kPopUpBarHeight - 2 * kGap);
  button.text = kPopUpOpenInBrowser;
  runtime.CreateControl(window, button, platform::WS_VISIBLE);
  platform::ControlSpec site;
  site.kind = platform::ControlKind::kLabel;
  site.control_id = kSiteLabelId;
  site.rect =
      platform::Rect::FromXYWH(kButtonWidth + 4 * kGap, 0, kSiteLabelWidth, kPopUpBarHeight);
  runtime.CreateControl(window, site, platform::WS_VISIBLE);
  platform::ControlSpec view;
  view.kind = platform::ControlKind::kWebView;
  view.control_id = kViewId;
  view.rect = platform::Rect::FromXYWH(0, kPopUpBarHeight, placed.Width(),
                                       placed.Height() - kPopUpBarHeight);
  view.fill_parent = true;
  view.fill_parent_top = kPopUpBarHeight;
  view.page_policy = PopUpPagePolicy(
      [this](const std::string& address) { return MayPageGoTo(address); }, pop_ups_.Opener());
  view.related_view = opener;
  view_ = platform::WebView(runtime.CreateControl(window, view, platform::WS_VISIBLE));
  // Without a view the frame would be an empty window, so it is destroyed before kNoWindow is
  // returned.
  if (view_.id() == platform::kNoWindow) {
    DestroyWindow();
    return platform::kNoWindow;
  }
  // A pop-up opened while the sound is off starts silent.
  if (platform::KeptSoundOff()) MutePage(true);
  // Sets address_ and the bar before the view reports any address, so F5 and the title work from
  // the start.
  ShowAddress(url);
  return view_.id();
}

void CTzPopUpDlg::OnCommand(int control_id) {
  if (control_id == kOpenInBrowserId) view_->OpenInUserBrowser();
}

void CTzPopUpDlg::OnControlNotify(const platform::Message& message) {
  if (message.control_id != kViewId) return;
  switch (message.kind) {
    case platform::MessageKind::kPageReadyToShow:
      // The window was made hidden; it appears only when the page is ready, at the corner and size
      // the page asked for.
      ShowAsAsked(message.point, message.size);
      return;
    case platform::MessageKind::kPageCloseRequest:
      DestroyWindow();
      return;
    case platform::MessageKind::kPageTitleChanged:
      page_title_ = message.text;
      ShowTitle();
      return;
    case platform::MessageKind::kPageAddressChanged:
      ShowAddress(message.url);
      return;
    case platform::MessageKind::kWebProcessGone:
      // The page's process is gone already: a plain load starts a fresh one.
      view_->Navigate(address_);
      return;
    default:
      return;
  }
}

void CTzPopUpDlg::MutePage(bool muted) {
  view_->SetMuted(muted);
}

bool CTzPopUpDlg::PreTranslateMessage(const platform::Message& message) {
  if (message.kind != platform::MessageKind::kKeyDown) return false;
  if (message.key == platform::VK_F5) {
    // Reloads address_, the last address the view reported, not the one the window was opened on.
    view_->NavigateAgain(address_);
    return true;
  }
  if (message.key == platform::VK_M && message.control) {
    // Flips the kept state: when the sound is off now, off becomes false and the sound comes back.
    // The new state goes through pop_ups_ rather than only this view.
    const bool off = !platform::KeptSoundOff();
    pop_ups_.TurnSound(off);
    view_->ShowIndicator(off ? kSoundOffIndicator : kSoundOnIndicator);
    return true;
  }
  return false;
}

void CTzPopUpDlg::ShowAsAsked(platform::Point corner, platform::Size size) {
  platform::Runtime& runtime = Platform();
  // If the opener's window is gone, the page's corner and size are placed relative to this
  // window's own rect instead.
  const platform::WindowId over = runtime.IsWindow(opener_window_) ? opener_window_ : GetSafeHwnd();
  MoveWindow(PlacePopUp(corner, size, runtime.windows().GetWindowRect(over),
                        platform::GetWorkArea(), kPopUpBarHeight));
  ShowWindow(platform::ShowCommand::kShow);
}

void CTzPopUpDlg::ShowAddress(const std::string& url) {
  // An empty address leaves address_, the label and the title as they were.
  if (url.empty()) return;
  address_ = url;
  platform::WindowBackend& windows = Platform().windows();
  const platform::WindowId label = Platform().FindControl(GetSafeHwnd(), kSiteLabelId);
  const std::optional<ShownSite> site = SiteShownFor(url);
  if (!site) {
    windows.SetLabelMark(label, platform::LabelMark::kNone);
    windows.SetTitle(label, "");
  } else if (site->secure) {
    windows.SetLabelMark(label, platform::LabelMark::kSecure);
    windows.SetTitle(label, site->host);
  } else {
    windows.SetLabelMark(label, platform::LabelMark::kNotSecure);
    // A host of example.org shows as the not-secure text, then " | example.org".
    windows.SetTitle(label, std::string(kPopUpNotSecure) + " | " + site->host);
  }
  // While the page has no title, the title depends on address_, so it is refreshed after every
  // address change.
  ShowTitle();
}

// The page's title, or its site's host while it has none.
void CTzPopUpDlg::ShowTitle() {
  if (!page_title_.empty()) {
    SetWindowText(page_title_);
    return;
  }
  const std::optional<ShownSite> site = SiteShownFor(address_);
  SetWindowText(site ? site->host : "");
}

bool CTzPopUpDlg::MayPageGoTo(const std::string& url) {
  // Checked against opened_on_, the address the pop-up was opened for, not the one it shows now.
  if (MayGamePageGoTo(url, opened_on_)) return true;
  // Only the first refusal in this window's life is logged.
  if (!refused_navigation_logged_) {
    refused_navigation_logged_ = true;
    platform::LogLine({"ignoring a pop-up page's navigation to \"", platform::PageText{url},
                       "\": pop-up windows show web addresses only"});
  }
  return false;
}
