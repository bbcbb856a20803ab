// Icons carried in the resources.
#pragma once

#include <vector>

#include "platform/api/image.h"

namespace platform {

// The icon `id` at the standard size, decoded once and shared for the whole process (like a
// shared system icon); null when the resources hold no such icon or it cannot be decoded.
const Image* LoadIcon(int id);

// Every picture of the icon group that `icon` was loaded from by LoadIcon, smallest first, so
// that a window shows the drawn picture that fits each place instead of one picture scaled;
// just `icon` for any other image. Pictures that cannot be decoded are left out.
std::vector<const Image*> IconPictures(const Image& icon);

// The executable's own icon, as the desktop shows it for windows without one of their own: the
// icon group with the lowest id. Null when the resources hold none.
const Image* LoadExecutableIcon();

}  // namespace platform
