// One program per user.
#pragma once

namespace platform {

// Makes this process the user's one running program, so that only one process ever uses the
// user's web data. Returns false when the user's program already runs: it has been asked to
// bring its main window to the front (kAnotherStart), and this start should end. Where no
// means of telling is available, returns true and the program runs as if alone.
bool ClaimProgramInstance();

// Starts, off the start path, what the program's web views will want to know before the first of
// them is made: whether the web engine's sandbox can run here, and how pages draw fastest on this
// machine. Called once, by the program's start-up, once it knows it runs alone: a start that only
// hands over to the running program never pays for it.
void PrepareWebViews();

}  // namespace platform
