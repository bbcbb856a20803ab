// How overlay widgets ask their translucent dialog for a new frame.
#pragma once

#include "platform/api/image.h"

class IRenderListener {
 public:
  virtual ~IRenderListener() = default;
  // Asks for a new frame to be composed and pushed at once. The argument is not used.
  virtual void OnRenderRequest(int argument) = 0;
};

// Something drawn over the skin in every frame, in the order of the dialog's widget list. The
// frame holds frame.scale device pixels per logical pixel.
class IOverlayWidget {
 public:
  virtual ~IOverlayWidget() = default;
  virtual bool IsVisible() const = 0;
  virtual void Draw(platform::Frame& frame) = 0;
};
