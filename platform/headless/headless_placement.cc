/*
 * Applies show requests to a top-level's placement. Hide and show only change the mapped flag, and
 * minimizing keeps the rectangle. Zooming saves the rectangle from before the first zoom, so that
 * restoring brings it back.
 */
#include "platform/headless/headless_placement.h"

namespace platform::headless {

void Placement::Present(Presentation how, const Rect& work_area, const Rect& screen) {
  shown_ = how != Presentation::kHide;
  switch (how) {
    case Presentation::kHide:
    case Presentation::kShow:
      return;
    case Presentation::kMinimize:
      state_ = State::kMinimized;
      return;
    case Presentation::kMaximize:
      Zoom(State::kMaximized, work_area);
      return;
    case Presentation::kFullScreen:
      Zoom(State::kFullScreen, screen);
      return;
    case Presentation::kRestore:
      if (restored_) rect_ = *restored_;
      restored_.reset();
      state_ = State::kNormal;
      return;
  }
}

void Placement::Zoom(State state, const Rect& rect) {
  // Only the first zoom saves: maximized and then full screen still restores to the normal
  // rectangle, not the maximized one.
  if (!restored_) restored_ = rect_;
  rect_ = rect;
  state_ = state;
}

}  // namespace platform::headless
