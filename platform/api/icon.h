// Icons carried in the resources.
#pragma once

#include "platform/api/image.h"

namespace platform {

// The icon `id`, decoded once and shared for the whole process (like a shared system icon);
// null when the resources hold no such icon or it cannot be decoded.
const Image* LoadIcon(int id);

}  // namespace platform
