// Web content in WebKit's bubblewrap sandbox.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

namespace platform::gtk {

// Starts finding out, in the background, whether the sandbox can run here; ConfineWebProcesses
// takes the answer. Call once the program knows it will show web pages.
void StartSandboxTrial();

// Runs the context's web processes in the sandbox, where the only folders of the user they may
// write are the program's own under `cache_dir` (the engine keeps its media registry there). Where
// the machine cannot provide the sandbox, the web processes run without it and stderr says why.
// Call before the context starts any web process.
void ConfineWebProcesses(WebKitWebContext* context, const std::string& cache_dir);

// Keeps what ConfineWebProcesses set up for the web engine from programs the launcher starts
// (the user's web browser).
void LeaveSandboxSettingsBehind(GAppLaunchContext* launch);

}  // namespace platform::gtk
