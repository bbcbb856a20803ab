// The web engine's warnings on their way to stderr, held to one of each kind a minute with a
// count of the others (repeat_throttle.h). They come two ways: through GLib's log in this
// process (libsoup, WebKit, GTK), and straight to the stderr that the engine's own processes
// (the network process, which stores cookies, and the web processes) inherit from this one.
#pragma once

namespace platform::gtk {

// Sends this process's GLib log, and everything the processes it starts from now on write to
// stderr, through the throttle, while the program's own lines (LogLine) go to stderr as they
// are. Call once, before GTK starts and before any process is started.
void ThrottleEngineWarnings();

}  // namespace platform::gtk
