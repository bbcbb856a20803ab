// The yes/no question box.
#pragma once

#include <string>

#include "platform/api/message.h"

namespace platform {

inline constexpr unsigned MB_YESNO = 0x4;

// Asks a yes/no question in a modal box owned by `owner`, Yes being the default button and
// `caption` the box's title, and runs until it is answered. Returns IDYES or IDNO; closing the
// box or the program's quit request answers IDNO.
int MessageBox(WindowId owner, const std::string& text, const std::string& caption,
               unsigned type = MB_YESNO);

}  // namespace platform
