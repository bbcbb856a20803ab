#include "platform/headless/headless_placement.h"

namespace platform::headless {

void Placement::Present(Presentation how, const Rect& work_area, const Rect& screen) {
  switch (how) {
    case Presentation::kHide:
      shown_ = false;
      return;
    case Presentation::kShow:
      shown_ = true;
      return;
    case Presentation::kMinimize:
      state_ = State::kMinimized;
      shown_ = true;
      return;
    case Presentation::kMaximize:
      Zoom(State::kMaximized, work_area);
      return;
    case Presentation::kFullScreen:
      Zoom(State::kFullScreen, screen);
      return;
    case Presentation::kRestore:
      Restore();
      return;
  }
}

void Placement::Move(const Rect& rect) {
  if (restored_) {
    restored_ = rect;
  } else {
    rect_ = rect;
  }
}

void Placement::Zoom(State state, const Rect& rect) {
  if (!restored_) restored_ = rect_;
  rect_ = rect;
  state_ = state;
  shown_ = true;
}

void Placement::Restore() {
  if (restored_) rect_ = *restored_;
  restored_.reset();
  state_ = State::kNormal;
  shown_ = true;
}

}  // namespace platform::headless
