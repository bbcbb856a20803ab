// The web views' drawing path (platform/api/drawing_path.h), decided once per run from the
// desktop's OpenGL renderer, which a worker thread reads off the program's start path, or at once
// where the machine has no GPU device.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {

// Starts reading the desktop's OpenGL renderer on a worker thread, or decides at once without a
// GPU device; later calls do nothing.
void StartDrawingPathProbe();

// New settings on the run's drawing path, waiting a little for the probe's answer (which also
// logs the decision, once); a later answer is applied when it comes.
Owned<WebKitSettings> NewSettingsOnDrawingPath();

}  // namespace platform::gtk
