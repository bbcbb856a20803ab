// What a backend does with web views (controls of kind kWebView). Calls on windows that are no
// web view do nothing. Part of the backend interface (backend.h). What each view's pages may do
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
// for stuck in its script (WebNavigateAgain).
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

class WebViewBackend {
 public:
  virtual ~WebViewBackend() = default;

  virtual void WebNavigate(WindowId view, const std::string& url) = 0;
  // Navigates to `url` again, as a reload the user asked for. A page stuck in its script cannot
  // start the load: when none has started within kStuckReloadGrace, or at once when the engine
  // already finds the page not answering, the view's content process is ended (not counted as a
  // crash) and `url` loaded in a fresh one.
  virtual void WebNavigateAgain(WindowId view, const std::string& url) = 0;
  virtual void WebLoadHtml(WindowId view, const std::string& html, const std::string& base_uri) = 0;
  virtual std::string WebGetUri(WindowId view) = 0;
  // Gives the view's pages window.external with `methods`; their calls arrive as kExternalCall
  // messages, with the frame that made them (ScriptCaller), for the product to judge. A top
  // document that a frame `own_frames` refuses brought in is none of the page's doing: nothing
  // of it arrives (TopDocumentTrust).
  virtual void WebExposeExternal(WindowId view, const std::vector<ExternalMethod>& methods,
                                 FrameRule own_frames) = 0;
  // Takes the view's page out of full screen when it is in it; a kPageLeaveFullScreen follows.
  virtual void WebLeaveFullScreen([[maybe_unused]] WindowId view) {}
  // See UnusableWebDataFolder and UnusableWebCacheFolder.
  virtual std::optional<std::string> UnusableWebDataFolder() = 0;
  virtual std::optional<std::string> UnusableWebCacheFolder() = 0;
};

}  // namespace platform
