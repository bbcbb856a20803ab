// The wrapper of one web view control inside a dialog. It keeps no state of its own: every
// operation goes to the control it is bound to through its handle (platform::WebView), and a
// wrapper bound to nothing (before binding, or after Detach) does nothing.
#pragma once

#include <string>

#include "platform/api/wnd.h"

class CWebBrowser2 : public platform::Wnd {
 public:
  // Starts a navigation to `url` (an empty URL is passed on as it is); completion is reported
  // to the owning dialog as a completed navigation.
  void Navigate(const std::string& url);
  // Silent: the control shows no dialog of its own.
  void put_Silent(bool silent);
  // The URL of the top-level document shown, or the empty string when unbound.
  std::string get_LocationURL() const;
};
