// One program per user.
#pragma once

namespace platform {

// Makes this process the user's one running program, so that only one process ever uses the
// user's web data. Returns false when the user's program already runs: it has been asked to
// bring its main window to the front (kAnotherStart), and this start should end. Where no
// means of telling is available, returns true and the program runs as if alone.
bool ClaimProgramInstance();

}  // namespace platform
