// What a backend draws in windows and how it passes input on: the layered top-level's frame,
// image buttons' pictures, move drags and keys. Part of the backend interface (backend.h).
#pragma once

#include <memory>
#include <string>

#include "platform/api/geometry.h"
#include "platform/api/image.h"
#include "platform/api/message.h"

namespace platform {

// How an image button draws: pictures, border, cursor and tooltip.
struct ImageButtonLook {
  const Image* normal = nullptr;  // the backend copies what it keeps
  const Image* hot = nullptr;     // shown while the pointer is over the button
  // The same pictures at twice the resolution, for scaled desktops; null when there are none.
  const Image* normal_2x = nullptr;
  const Image* hot_2x = nullptr;
  bool border = false;
  bool hand_cursor = false;
  bool transparent = false;  // the parent's background shows behind the picture, not a face
  std::string tooltip;
};

class WindowContentBackend {
 public:
  virtual ~WindowContentBackend() = default;

  // Shows `frame` as the whole content of a layered top-level, placed at `origin` on screen.
  // The backend draws straight from the frame's pixels and keeps a share of it until another
  // frame replaces it, so a frame is never changed once pushed.
  virtual void PushFrame(WindowId window, Point origin, std::shared_ptr<const Frame> frame) = 0;
  virtual void SetImageButtonLook(WindowId button, const ImageButtonLook& look) = 0;
  // Starts the window manager's interactive move for the button press in `press`.
  virtual void BeginMoveDrag(WindowId window, const Message& press) = 0;
  // Delivers a key message straight to the widget that has the keyboard focus.
  virtual void DispatchKeyToFocus(const Message& key) = 0;
};

}  // namespace platform
