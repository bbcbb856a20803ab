// What a backend does with web views (controls of kind kWebView): each view is a WebViewControl.
// Part of the backend interface (backend.h). What each view's pages may do
// is its page policy (page_policy.h), which the backend reads from the runtime whenever a page
// asks (Runtime::PagePolicyOf), and from ControlSpec::page_policy for what is fixed when the view
// is made.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/message.h"
#include "platform/api/page_policy.h"

namespace platform {

// How long a reload the user asked for may wait for its load to start before the page is taken
// for stuck in its script (WebViewControl::NavigateAgain).
inline constexpr std::chrono::seconds kStuckReloadGrace{2};

// Whether a frame (its origin chain, see ScriptCaller) is of its top document's own site, by the
// rule of the product that offers window.external.
using FrameRule = std::function<bool(const ScriptCaller& frame)>;

// A method of window.external: its name (a script identifier) and how many parameters it
// declares; a call with fewer arguments sends undefined for the missing ones.
struct ExternalMethod {
  std::string name;
  std::size_t parameters = 0;
};

// One web view as its backend drives it. The product reaches it through its handle (web_view.h),
// which gives a view that has gone, or that a backend does not have, as this class itself: a
// capability a view lacks does nothing, and its address reads as the empty string.
class WebViewControl {
 public:
  virtual ~WebViewControl() = default;

  virtual void Navigate([[maybe_unused]] const std::string& url) {}
  // Navigates to `url` again, as a reload the user asked for. A page stuck in its script cannot
  // start the load: when none has started within kStuckReloadGrace, or at once when the engine
  // already finds the page not answering, the view's content process is ended (not counted as a
  // crash) and `url` loaded in a fresh one.
  virtual void NavigateAgain([[maybe_unused]] const std::string& url) {}
  virtual void LoadHtml([[maybe_unused]] const std::string& html,
                        [[maybe_unused]] const std::string& base_uri) {}
  // The address of the top-level document shown.
  virtual std::string Uri() { return std::string(); }
  // Gives the view's pages window.external with `methods`; their calls arrive as kExternalCall
  // messages, with the frame that made them (ScriptCaller), for the product to judge. A top
  // document that a frame `own_frames` refuses brought in is none of the page's doing: nothing
  // of it arrives (TopDocumentTrust).
  virtual void ExposeExternal([[maybe_unused]] const std::vector<ExternalMethod>& methods,
                              [[maybe_unused]] FrameRule own_frames) {}
  // Hands the address the view shows to the user's default browser, when it is a web address:
  // the user asked for it with a control of the program's own, so no page gesture is needed.
  virtual void OpenInUserBrowser() {}
  // Takes the view's page out of full screen when it is in it; a kPageLeaveFullScreen follows.
  virtual void LeaveFullScreen() {}
  // Silences the view's sound or brings it back. Its media keep playing either way.
  virtual void SetMuted([[maybe_unused]] bool muted) {}
  // Shows a short text over the view's page for a moment, out of the way of the page.
  virtual void ShowIndicator([[maybe_unused]] const std::string& text) {}
};

class WebViewBackend {
 public:
  virtual ~WebViewBackend() = default;

  // The web view of window `view`; null for windows that are no web view of the backend's.
  virtual WebViewControl* ControlOf(WindowId view) = 0;
  // Whether the player left the sound off (KeepSoundOff), across starts; false at first.
  virtual bool KeptSoundOff() { return false; }
  virtual void KeepSoundOff([[maybe_unused]] bool off) {}
  // See UnusableWebDataFolder, UnusableWebCacheFolder and DamagedCookieStore.
  virtual std::optional<std::string> UnusableWebDataFolder() = 0;
  virtual std::optional<std::string> UnusableWebCacheFolder() = 0;
  virtual std::optional<std::string> DamagedCookieStore() = 0;
};

}  // namespace platform
