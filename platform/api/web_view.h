// A handle on one web view control, by its window: how the product reaches a view. It looks once,
// on each use, whether the window is still a web view, and gives what the view offers
// (WebViewControl): `view->Navigate(url)`, `view->SetMuted(true)`, ... A handle on no view, or on
// one that has gone, gives a view that does nothing and whose address reads as the empty string.
// Handles are plain values: copying one names the same view.
#pragma once

#include "platform/api/message.h"
#include "platform/api/web_view_backend.h"

namespace platform {

class WebView {
 public:
  WebView() = default;
  explicit WebView(WindowId view) : view_(view) {}

  WindowId id() const { return view_; }
  // The view as it stands now.
  WebViewControl* operator->() const;
  // Switches the silent answers of the view's page policy (PagePolicy::silent).
  void SetSilent(bool silent) const;

 private:
  WindowId view_ = kNoWindow;
};

// Whether the player left the sound of the game's pages off, kept across starts.
bool KeptSoundOff();
void KeepSoundOff(bool off);

}  // namespace platform
