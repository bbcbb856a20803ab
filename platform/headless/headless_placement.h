// The show state of a headless top-level as a window manager keeps it: normal, minimized,
// maximized or full screen, mapped or not, and the rectangle it goes back to when restored.
#pragma once

#include <optional>

#include "platform/api/backend.h"
#include "platform/api/geometry.h"

namespace platform::headless {

class Placement {
 public:
  Placement() = default;
  explicit Placement(const Rect& rect) : rect_(rect) {}

  // Applies `how`. Maximized windows fill `work_area`, full-screen ones `screen`.
  void Present(Presentation how, const Rect& work_area, const Rect& screen);
  // A requested move or resize. A maximized or full-screen window keeps its place, as under an
  // X11 window manager; the request becomes the rectangle it is restored to.
  void Move(const Rect& rect) { (restored_ ? *restored_ : rect_) = rect; }

  const Rect& rect() const { return rect_; }
  bool shown() const { return shown_; }
  bool minimized() const { return state_ == State::kMinimized; }
  bool maximized() const { return state_ == State::kMaximized; }
  bool fullscreen() const { return state_ == State::kFullScreen; }

 private:
  enum class State { kNormal, kMinimized, kMaximized, kFullScreen };
  void Zoom(State state, const Rect& rect);

  Rect rect_;
  // Set while the window is maximized or full screen, or minimized from either.
  std::optional<Rect> restored_;
  State state_ = State::kNormal;
  bool shown_ = false;
};

}  // namespace platform::headless
