// A message box that only informs: an OK button, no question, no modal run.
#pragma once

#include <string>

#include "platform/api/message.h"

namespace platform {

// Shows `text` in a box owned by `owner` with `caption` as its title and an OK button, and
// returns at once; the box goes when the user closes it or with its owner. False when no box
// can be shown (no window of the owner's, no display).
bool ShowNotice(WindowId owner, const std::string& text, const std::string& caption);

}  // namespace platform
