// Loading the skin image from the program's resources.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/api/image.h"
#include "platform/api/resources.h"

// Decodes image `id` of `type` from the executable's resources (the bundle is the only module
// there is). Never null: data that cannot be found or decoded gives an image with a failure
// status and a size of 0 x 0. Every call decodes its own copy.
std::unique_ptr<platform::Image> LoadSkinImage(std::uint16_t id, platform::ResourceType type);

// The same image decoded straight into a premultiplied frame, the only form a window draws
// from, so no straight-alpha copy is ever held; the frame is marked as drawn at `scale` device
// pixels per logical pixel. Null when it cannot be found or decoded.
std::shared_ptr<const platform::Frame> LoadSkinFrame(std::uint16_t id, platform::ResourceType type,
                                                     int scale = 1);

// Decodes that frame on another thread, for the next LoadSkinFrame of the same image and scale
// to take instead of decoding it then: the launcher's skin is decoded while GTK starts.
void DecodeSkinAhead(std::uint16_t id, platform::ResourceType type, int scale = 1);
