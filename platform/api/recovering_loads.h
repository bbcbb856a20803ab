// Loads of one web view that must start even when its page is stuck in script (a loop that never
// returns): the reload the user asks for, and the error page's Retry. Such a page's content
// process never takes the load up; when none has started within kStuckReloadGrace, that process
// is ended and the address loaded in a fresh one. When the engine already reports the process
// unresponsive at the time of the load, it is ended at once.
#pragma once

#include <memory>
#include <string>

#include "platform/api/web_engine_port.h"

namespace platform {

class RecoveringLoads {
 public:
  // `engine` and `timers` must outlive this object.
  RecoveringLoads(WebEnginePort& engine, TimerSource& timers);
  RecoveringLoads(const RecoveringLoads&) = delete;
  RecoveringLoads& operator=(const RecoveringLoads&) = delete;

  void Load(const std::string& uri);
  // The engine started a load of the view (any load): the page took it up.
  void OnLoadStarted() { overdue_.reset(); }
  // Whether the content process ending now is this view's own recovery, which loads its page
  // again itself.
  bool EndingProcess() const { return ending_process_; }

 private:
  void OnOverdue();
  void EndAndLoadAgain();

  WebEnginePort& engine_;
  TimerSource& timers_;
  std::unique_ptr<Timer> overdue_;
  std::string uri_;  // the load under watch
  bool ending_process_ = false;
};

}  // namespace platform
