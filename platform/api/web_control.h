// Operations on a web view control, by window. A window that is not a live web view makes
// each of them do nothing (the location reads as the empty string).
#pragma once

#include <string>

#include "platform/api/message.h"

namespace platform {

void WebControlNavigate(WindowId view, const std::string& url);
// Switches the silent answers of the view's page policy (PagePolicy::silent).
void WebControlSetSilent(WindowId view, bool silent);
std::string WebControlLocationUrl(WindowId view);

}  // namespace platform
