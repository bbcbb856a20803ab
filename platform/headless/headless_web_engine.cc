/*
 * Implements the in-memory engine and timers on a hand-moved clock. Waiting timers sit in a map
 * keyed by due time and start order, so a map walk is already the firing order, and dropping a
 * Timer handle erases its entry. The engine answers each call from fields the test sets and logs
 * each request in counters and lists. Body reads and site clearing are parked until the test calls
 * FinishBodyReads or FinishSiteClearing.
 */
#include "platform/headless/headless_web_engine.h"

#include <string_view>
#include <utility>

namespace platform::headless {

class ManualTimers::ManualTimer : public Timer {
 public:
  ManualTimer(ManualTimers& timers, Key key) : timers_(timers), key_(key) {}
  // The handle's only job is cancelling. Erasing a key that already fired and left the map removes
  // nothing.
  ~ManualTimer() override { timers_.pending_.erase(key_); }

 private:
  ManualTimers& timers_;
  Key key_;
};

std::unique_ptr<Timer> ManualTimers::Start(std::chrono::milliseconds delay,
                                           std::function<void()> due) {
  // The start counter breaks ties and keeps keys unique. Two 100 ms timers started at time 0 get
  // keys (100, 0) and (100, 1), so the first started runs first.
  const Key key{now_ + delay, started_++};
  pending_.emplace(key, std::move(due));
  return std::make_unique<ManualTimer>(*this, key);
}

void ManualTimers::Advance(std::chrono::milliseconds by) {
  const Clock::time_point until = now_ + by;
  // begin() is read again on each pass, so a timer a callback starts with a due time inside
  // `until` also runs in this same Advance.
  while (!pending_.empty() && pending_.begin()->first.first <= until) {
    now_ = pending_.begin()->first.first;
    // Out of the table first: the timer may go, or start others, while it runs.
    const std::function<void()> due = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
    due();
  }
  // The clock lands exactly on `until`, even when no timer was due or the last one fell due
  // earlier.
  now_ = until;
}

void HeadlessWebEngine::LoadUri(const std::string& uri) {
  loads_.push_back(uri);
  uri_ = uri;
}

void HeadlessWebEngine::LoadAlternateHtml(const std::string& html, const std::string& uri) {
  alternate_html_ = html;
  alternate_uri_ = uri;
  ++alternate_loads_;
  uri_ = uri;
}

void HeadlessWebEngine::TerminateContentProcess() {
  ++terminations_;
  // Nothing is reported while no listener has been set through OnProcessEnded.
  if (on_process_ended_) on_process_ended_(ProcessEnd::kEndedByProgram);
}

void HeadlessWebEngine::SetResponse(int status, std::string body) {
  status_ = status;
  body_ = std::move(body);
}

void HeadlessWebEngine::ReadMainResponseBody(std::size_t limit, BodyRead read) {
  body_reads_.emplace_back(limit, std::move(read));
}

void HeadlessWebEngine::ClearSiteData(
    const std::string& site, std::function<void(std::optional<std::string> failure)> done) {
  cleared_sites_.push_back(site);
  // Only one clearing waits at a time: a second call before FinishSiteClearing replaces the
  // earlier callback.
  clearing_ = std::move(done);
}

bool HeadlessWebEngine::FinishBodyReads() {
  // The list is emptied before any callback runs, so a read started from inside a callback waits
  // for the next FinishBodyReads. A limit past the body's size hands over the whole body.
  auto reads = std::exchange(body_reads_, {});
  for (auto& [limit, read] : reads) read(uri_, std::string_view(body_).substr(0, limit));
  return !reads.empty();
}

bool HeadlessWebEngine::FinishSiteClearing(std::optional<std::string> failure) {
  // Taking the callback out first lets `done` start a new clearing without it being wiped
  // afterwards.
  auto done = std::exchange(clearing_, nullptr);
  if (done) done(std::move(failure));
  return static_cast<bool>(done);
}

}  // namespace platform::headless
