// A dialog that hosts web views: its own browser filling the window (when given an HTML
// resource to show first), and the host side of the web views placed by its template.
#pragma once

#include <string>
#include <vector>

#include "platform/api/dialog.h"
#include "platform/api/web_view.h"
#include "platform/api/web_view_backend.h"

namespace platform {

// An object that page script reaches as window.external.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  // The methods page script finds on window.external.
  virtual std::vector<ExternalMethod> Methods() const = 0;
  // Which frames are of the page's own site (see WebViewControl::ExposeExternal).
  virtual FrameRule OwnFrames() const = 0;
  // A call of page script, made by `caller`: the object decides whether that frame may.
  virtual void InvokeMethod(const std::string& name, const std::vector<ScriptValue>& args,
                            const ScriptCaller& caller) = 0;
};

class DHtmlDialog : public Dialog {
 public:
  // `html_resource_id` 0: no browser of the dialog's own. Its page policy is
  // PagePolicyFor(kDHtmlBrowserControlId).
  DHtmlDialog(int template_id, int html_resource_id, Wnd* parent);

  // Starts a top-level navigation of the dialog's own browser.
  void Navigate(const std::string& url) { browser_->Navigate(url); }
  // The dialog's own browser; a handle on no view before OnInitDialog made it.
  const WebView& Browser() const { return browser_; }
  // The object hosted web views hand to their pages as window.external, when the dialog
  // grants it (CanAccessExternal). Not owned. Every call reaches it with the frame that made it.
  void SetExternalDispatch(AutomationObject* object);

 protected:
  // Creates the dialog's own browser over the whole client area and shows the HTML resource.
  bool OnInitDialog() override;
  virtual bool IsExternalDispatchSafe() { return false; }
  bool CanAccessExternal() { return IsExternalDispatchSafe(); }

  // A web view inside the dialog committed a navigation of its top document or of a frame.
  virtual void OnNavigateComplete([[maybe_unused]] int control_id, [[maybe_unused]] bool top_frame,
                                  [[maybe_unused]] const std::string& url) {}
  // A web view's content process ended unexpectedly.
  virtual void OnWebProcessGone([[maybe_unused]] int control_id) {}
  // The page of a web view whose policy lets it go full screen entered it (`entered`) or left it.
  virtual void OnPageFullScreen([[maybe_unused]] int control_id, [[maybe_unused]] bool entered) {}
  void OnControlNotify(const Message& message) override;

 private:
  int html_resource_id_;
  WebView browser_;
  AutomationObject* external_ = nullptr;
};

// The id the dialog's own browser gets among its controls.
inline constexpr int kDHtmlBrowserControlId = 0xE900;

}  // namespace platform
