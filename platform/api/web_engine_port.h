// What the engine-neutral behaviour around one web view (RecoveringLoads, PageFailures) needs of
// the web engine: a few primitives of the view, and a source of time. Each backend implements
// them with its engine (the GTK backend with WebKitGTK, the headless one in memory); the events
// go the other way, the backend handing the engine's load, response, network and termination
// events to those classes' On* methods.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A timer that is due once; letting it go before then cancels it.
class Timer {
 public:
  virtual ~Timer() = default;
};

// The time of the behaviour's timers: the main loop's in a real backend, one a test moves by hand
// in the headless backend.
class TimerSource {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~TimerSource() = default;
  virtual Clock::time_point Now() = 0;
  // Calls `due` once, `delay` from now, unless the timer returned has gone by then. `due` may
  // let the timer go.
  [[nodiscard]] virtual std::unique_ptr<Timer> Start(std::chrono::milliseconds delay,
                                                     std::function<void()> due) = 0;
};

// Why a view's content process ended.
enum class ProcessEnd {
  kCrashed,         // it crashed or was killed
  kExceededMemory,  // it used more memory than allowed
  kEndedByProgram,  // this program ended it (TerminateContentProcess, of this view or a related
                    // one)
};

// The primitives of one web view's engine.
class WebEnginePort {
 public:
  virtual ~WebEnginePort() = default;

  // The address the view reports as its own; empty when it has none.
  virtual std::string Uri() = 0;
  virtual void LoadUri(const std::string& uri) = 0;
  // Loads the document shown again.
  virtual void Reload() = 0;
  // Shows `html` in place of the page at `uri`: the view goes on reporting `uri` as its address,
  // while the document itself runs as about:blank and can reach nothing of that site.
  virtual void LoadAlternateHtml(const std::string& html, const std::string& uri) = 0;
  // Ends the view's content process; the engine reports ProcessEnd::kEndedByProgram.
  virtual void TerminateContentProcess() = 0;
  // Whether the content process answers its input, as far as the engine knows.
  virtual bool IsResponsive() = 0;
  // The HTTP status of the top document's response; 0 when it has none.
  virtual int MainResponseStatus() = 0;
  // Reads the start (at most `limit` bytes) of the top document's response body and hands it, with
  // the document's address, to `read`, only while the view still shows that document. Nothing is
  // handed when it cannot be read, or once the port has gone.
  using BodyRead = std::function<void(const std::string& uri, std::string_view body)>;
  virtual void ReadMainResponseBody(std::size_t limit, BodyRead read) = 0;
  // Removes all stored data (cookies, storage, caches) of registrable domain `site` and of no
  // other site, then calls `done` with nothing or with why it could not; never once the port has
  // gone.
  virtual void ClearSiteData(const std::string& site,
                             std::function<void(std::optional<std::string> failure)> done) = 0;
};

}  // namespace platform
