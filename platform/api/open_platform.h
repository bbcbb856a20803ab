// The program's way onto the desktop. The build links the implementation of the backend it was
// configured with (CMake's KELVARIN_BACKEND), so the product never names a backend.
#pragma once

#include <memory>

#include "platform/api/page_failure.h"
#include "platform/api/program_identity.h"
#include "platform/api/runtime.h"

namespace platform {

// Opens the desktop for the program that the desktop knows as `identity`, whose web views' error
// page says `error_page_texts`, and installs a runtime on it: the current one until it goes.
// Null when no display can be opened, said on stderr.
std::unique_ptr<Runtime> OpenPlatform(ProgramIdentity identity, ErrorPageTexts error_page_texts);

}  // namespace platform
