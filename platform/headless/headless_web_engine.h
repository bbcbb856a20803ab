// The engine port (web_engine_port.h) of the headless backend: a web view's engine in memory, and
// timers on a clock that a test moves by hand, so that unit tests run the real behaviour around a
// view (RecoveringLoads, PageFailures) without a web engine or a display. What a real engine
// would answer later (a response body read, a site's data cleared) waits until the test finishes
// it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/web_engine_port.h"

namespace platform::headless {

// Must outlive the timers it starts.
class ManualTimers : public TimerSource {
 public:
  Clock::time_point Now() override { return now_; }
  std::unique_ptr<Timer> Start(std::chrono::milliseconds delay, std::function<void()> due) override;
  // Moves the clock on by `by`, running each timer that falls due on the way when it does, in the
  // order of their times (of their starts for the same time).
  void Advance(std::chrono::milliseconds by);
  // How many timers wait.
  std::size_t Pending() const { return pending_.size(); }

 private:
  class ManualTimer;
  using Key = std::pair<Clock::time_point, std::uint64_t>;

  Clock::time_point now_{};
  std::uint64_t started_ = 0;
  std::map<Key, std::function<void()>> pending_;
};

class HeadlessWebEngine : public WebEnginePort {
 public:
  // The view's address: what LoadUri and LoadAlternateHtml asked for last.
  std::string Uri() override { return uri_; }
  void LoadUri(const std::string& uri) override;
  void Reload() override { ++reloads_; }
  void LoadAlternateHtml(const std::string& html, const std::string& uri) override;
  // Ends the content process and reports it to `on_process_ended` at once, as the engine does.
  void TerminateContentProcess() override;
  bool IsResponsive() override { return responsive_; }
  int MainResponseStatus() override { return status_; }
  void ReadMainResponseBody(std::size_t limit, BodyRead read) override;
  void ClearSiteData(const std::string& site,
                     std::function<void(std::optional<std::string> failure)> done) override;

  // What the page does.
  void SetUri(std::string uri) { uri_ = std::move(uri); }
  void SetResponsive(bool responsive) { responsive_ = responsive; }
  // The response of the document shown: its status and body.
  void SetResponse(int status, std::string body);
  // Where the end of the content process is reported.
  void OnProcessEnded(std::function<void(ProcessEnd)> report) { on_process_ended_ = report; }
  // Hands the body to the reads that wait; false when none waits.
  bool FinishBodyReads();
  // Ends the clearing that waits, with `failure` or none; false when none waits.
  bool FinishSiteClearing(std::optional<std::string> failure = std::nullopt);

  // What the engine was asked.
  const std::vector<std::string>& loads() const { return loads_; }
  int reloads() const { return reloads_; }
  int terminations() const { return terminations_; }
  // The alternate HTML shown last and its address; empty before any.
  const std::string& alternate_html() const { return alternate_html_; }
  const std::string& alternate_uri() const { return alternate_uri_; }
  int alternate_loads() const { return alternate_loads_; }
  // The sites whose data was asked to be cleared.
  const std::vector<std::string>& cleared_sites() const { return cleared_sites_; }

 private:
  std::string uri_;
  bool responsive_ = true;
  int status_ = 0;
  std::string body_;
  std::function<void(ProcessEnd)> on_process_ended_;
  std::vector<std::pair<std::size_t, BodyRead>> body_reads_;
  std::function<void(std::optional<std::string>)> clearing_;
  std::vector<std::string> loads_;
  int reloads_ = 0;
  int terminations_ = 0;
  std::string alternate_html_;
  std::string alternate_uri_;
  int alternate_loads_ = 0;
  std::vector<std::string> cleared_sites_;
};

}  // namespace platform::headless
