// A handle on one web view control, by its window: what the product asks of a view. Each call
// looks once whether the window is still a web view; a handle on none, or on a view that has
// gone, does nothing (its address reads as the empty string). Handles are plain values: copying
// one names the same view.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/api/message.h"
#include "platform/api/web_view_backend.h"

namespace platform {

class WebView {
 public:
  WebView() = default;
  explicit WebView(WindowId view) : view_(view) {}

  WindowId id() const { return view_; }

  // Starts a top-level navigation to `url` (an empty one is passed on as it is).
  void Navigate(const std::string& url) const {
    if (WebViewBackend* web = Live()) web->WebNavigate(view_, url);
  }
  // Loads `url` again as a user's reload, which also recovers a page stuck in its script
  // (WebViewBackend::WebNavigateAgain).
  void NavigateAgain(const std::string& url) const {
    if (WebViewBackend* web = Live()) web->WebNavigateAgain(view_, url);
  }
  void LoadHtml(const std::string& html, const std::string& base_uri) const {
    if (WebViewBackend* web = Live()) web->WebLoadHtml(view_, html, base_uri);
  }
  // The address of the top-level document shown.
  std::string LocationUrl() const {
    WebViewBackend* web = Live();
    return web ? web->WebGetUri(view_) : std::string();
  }
  // Switches the silent answers of the view's page policy (PagePolicy::silent).
  void SetSilent(bool silent) const;
  // Silences the view's sound or brings it back; its page keeps playing.
  void SetMuted(bool muted) const {
    if (WebViewBackend* web = Live()) web->WebSetMuted(view_, muted);
  }
  // Shows a short text over the page for a moment.
  void ShowIndicator(const std::string& text) const {
    if (WebViewBackend* web = Live()) web->WebShowIndicator(view_, text);
  }
  // Takes the page out of full screen when it is in it.
  void LeaveFullScreen() const {
    if (WebViewBackend* web = Live()) web->WebLeaveFullScreen(view_);
  }
  // Hands the address shown to the user's default browser (WebViewBackend::WebOpenInUserBrowser).
  void OpenInUserBrowser() const {
    if (WebViewBackend* web = Live()) web->WebOpenInUserBrowser(view_);
  }
  // Gives the view's pages window.external (WebViewBackend::WebExposeExternal).
  void ExposeExternal(const std::vector<ExternalMethod>& methods, FrameRule own_frames) const {
    if (WebViewBackend* web = Live()) web->WebExposeExternal(view_, methods, std::move(own_frames));
  }

 private:
  // The backend's web views when the window is a live web view; null otherwise.
  WebViewBackend* Live() const;

  WindowId view_ = kNoWindow;
};

// Whether the player left the sound of the game's pages off, kept across starts.
bool KeptSoundOff();
void KeepSoundOff(bool off);

}  // namespace platform
