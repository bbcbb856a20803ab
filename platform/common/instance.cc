/*
 * Thin wrappers that forward single-instance claiming and web-view preparation to the current
 * runtime's desktop.
 */
#include "platform/api/instance.h"

#include "platform/api/runtime.h"

namespace platform {

bool ClaimProgramInstance() {
  return Runtime::Current().desktop().ClaimInstance();
}

void PrepareWebViews() {
  Runtime::Current().desktop().PrepareWebViews();
}

}  // namespace platform
