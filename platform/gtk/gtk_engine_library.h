// The web engine's libraries (WebKitGTK and its JavaScriptCore), loaded beside the launcher's
// first frame instead of before the program starts.
//
// Mapping and relocating them, with the hundred libraries they need, takes longer than all that
// comes before the launcher's first frame, and a second start, which only wakes the running
// program, needs none of it. So the program does not link them (where the build has stand-ins
// for the processor, and KELVARIN_ENGINE_STUBS is on): it links stand-ins generated at build time
// (cmake/engine_imports.cmake) for every C function they export. Each stand-in jumps
// through a table whose entries first lead to kelvarin_engine_resolve, which waits for the
// libraries, puts the function's address into the table and continues to it with the caller's
// arguments untouched; later calls go straight through.
#pragma once

#include <cstddef>

namespace platform::gtk {

// Starts loading the engine on a thread of its own, once; the first call into the engine waits
// for it (or, if nothing started it, loads it there and then). The thread holds the dynamic
// loader for one library at a time, and a library loaded or looked up meanwhile waits for it:
// call it once the program knows it will show web pages and its first window is on its way.
void StartLoadingEngine();

}  // namespace platform::gtk

// The stand-ins' way in (cmake/engine_imports.cmake): the address of import `index`. Where the
// engine cannot be loaded, or lacks the function, it says so on stderr and ends the program, as
// the dynamic loader does for a library missing at start.
extern "C" __attribute__((visibility("hidden"))) void* kelvarin_engine_resolve(std::size_t index);
