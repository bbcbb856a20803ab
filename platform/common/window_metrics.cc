/*
 * Converts between client and outer window rectangles using fixed frame and caption sizes. It also
 * derives the client size a captioned window gets when it fills the work area of the current
 * runtime.
 */
#include "platform/api/window_metrics.h"

#include "platform/api/message.h"
#include "platform/api/runtime.h"

namespace platform {
namespace {
constexpr int kFixedFrame = 3;
constexpr int kSizingFrame = 8;
constexpr int kCaption = 23;
}  // namespace

Rect GetWorkArea() {
  return Runtime::Current().windows().GetWorkArea();
}

Rect AdjustWindowRect(const Rect& client, std::uint32_t style) {
  // Only a style with every WS_CAPTION bit adds a frame. For example, client {0,0,100,100} with
  // WS_THICKFRAME becomes {-8,-31,108,108}.
  if ((style & WS_CAPTION) != WS_CAPTION) return client;
  const int frame = (style & WS_THICKFRAME) ? kSizingFrame : kFixedFrame;
  return Rect{client.left - frame, client.top - frame - kCaption, client.right + frame,
              client.bottom + frame};
}

Size GetFullScreenClientSize() {
  const Rect work_area = GetWorkArea();
  // Only the caption height comes off the work area, not the frame, so a 1920x1040 work area gives
  // a 1920x1017 client.
  return Size{work_area.Width(), work_area.Height() - kCaption};
}

}  // namespace platform
