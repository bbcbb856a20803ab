// Screen metrics and frame sizes.
#pragma once

#include <cstdint>

#include "platform/api/geometry.h"

namespace platform {

// The part of the screen not taken by panels and docks.
Rect GetWorkArea();

// The window rectangle whose client area is `client` for a window of `style`, with the frame
// sizes of the original platform's classic theme: a 3-pixel fixed frame (8 with a sizing border)
// on each side and a 23-pixel caption.
Rect AdjustWindowRect(const Rect& client, std::uint32_t style);

// The client size of a maximized captioned window: the work area less one caption.
Size GetFullScreenClientSize();

}  // namespace platform
