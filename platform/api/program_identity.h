// Who the program is to the desktop, as the product names it (OpenPlatform).
#pragma once

#include <string>

namespace platform {

struct ProgramIdentity {
  // The process's name: the X11 instance name of its windows.
  std::string program_name;
  // Its desktop entry's id (reverse-DNS): the Wayland app id and X11 class of its windows, so that
  // docks group them under the entry's icon, and its unique name on the session bus.
  std::string app_id;
};

}  // namespace platform
