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
