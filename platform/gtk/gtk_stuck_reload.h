// Loads of one web view that must start even when its page is stuck in script (a loop that never
// returns): the reload the user asks for, and the error page's Retry. Such a page's content
// process never takes the load up; when none has started within kStuckReloadGrace, that process
// is ended and the address loaded in a fresh one. When the engine already reports the process
// unresponsive at the time of the load, it is ended at once.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {

class RecoveringLoads {
 public:
  // Watches `view`, which must outlive this object.
  explicit RecoveringLoads(WebKitWebView* view);
  RecoveringLoads(const RecoveringLoads&) = delete;
  RecoveringLoads& operator=(const RecoveringLoads&) = delete;

  // The end of the content process is reported as WEBKIT_WEB_PROCESS_TERMINATED_BY_API, which is
  // no crash.
  void Load(const std::string& uri);

 private:
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnOverdue(gpointer self);
  void EndAndLoadAgain();

  WebKitWebView* view_;
  SignalConnection load_handler_;
  SourceId overdue_;
  std::string uri_;  // the load under watch
};

}  // namespace platform::gtk
