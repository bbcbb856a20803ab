#include "platform/api/instance.h"

#include "platform/api/runtime.h"

namespace platform {

bool ClaimProgramInstance() {
  return Runtime::Current().backend().ClaimInstance();
}

}  // namespace platform
