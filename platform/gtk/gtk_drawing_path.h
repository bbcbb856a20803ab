// The web views' drawing path (platform/api/drawing_path.h), decided once per run from the
// desktop's OpenGL renderer, which a worker thread reads off the program's start path.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::gtk {

// Starts reading the desktop's OpenGL renderer on a worker thread; later calls do nothing.
void StartDrawingPathProbe();

// Gives `settings` the run's drawing path, waiting a little for the probe's answer (which also
// logs the decision, once); a later answer is applied when it comes.
void ApplyDrawingPath(WebKitSettings* settings);

}  // namespace platform::gtk
