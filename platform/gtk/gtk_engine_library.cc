#include "platform/gtk/gtk_engine_library.h"

#include <dlfcn.h>
#include <glib.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// Generated with the stand-ins (cmake/engine_imports.cmake).
extern "C" {
extern void* kelvarin_engine_imports[];
extern const char* const kelvarin_engine_import_names[];
extern const char kelvarin_engine_library[];
extern const char kelvarin_engine_dependencies[];
}

#ifdef KELVARIN_ENGINE_LINKED_AT_START

// Linked at start (no stubs for the processor, or KELVARIN_ENGINE_STUBS off): nothing to load.
void platform::gtk::StartLoadingEngine() {}

#else

namespace platform::gtk {
namespace {

class EngineLoader;
EngineLoader& Loader();

class EngineLoader {
 public:
  void Start() {
    std::lock_guard lock(mutex_);
    if (state_ != State::kIdle) return;
    state_ = State::kLoading;
    // A program that ends meanwhile (its window closed at once, the session ending) stops the
    // loading between two libraries: none may be loaded while the exit runs the libraries'
    // destructors.
    std::atexit([] { Loader().Stop(); });
    std::thread([this] { Load(); }).detach();
  }

  void* Resolve(std::size_t index) {
    void* handle = AwaitHandle();
    std::lock_guard lock(mutex_);
    void* address = dlsym(handle, kelvarin_engine_import_names[index]);
    if (!address) {
      Fail(std::string(kelvarin_engine_library) + " has no function " +
           kelvarin_engine_import_names[index]);
    }
    kelvarin_engine_imports[index] = address;
    return address;
  }

 private:
  enum class State { kIdle, kLoading, kLoaded, kStopped };

  // The engine's own libraries one by one, the ones they need first, so that the dynamic loader
  // is held for one library at a time and a library the main thread loads or looks up meanwhile
  // (GTK's modules, Xlib's cursor library) waits for that one only. (At the main thread's
  // priority: a lower one would hold the page back for as long as anything else keeps the CPU
  // busy.) A library missing here is no failure of its own: the engine's library itself then
  // says what is missing.
  void Load() {
    // Generated with the stand-ins, each after those it needs, as strings one after another.
    for (const char* name = kelvarin_engine_dependencies; *name; name += std::strlen(name) + 1) {
      if (Stopping()) return;
      dlopen(name, RTLD_NOW | RTLD_LOCAL);
    }
    if (Stopping()) return;
    void* handle = dlopen(kelvarin_engine_library, RTLD_NOW | RTLD_LOCAL);
    const char* error = handle ? nullptr : dlerror();
    std::lock_guard lock(mutex_);
    handle_ = handle;
    if (error) error_ = error;
    state_ = State::kLoaded;
    changed_.notify_all();
  }

  // Whether the program is ending; if so, says that the loading has stopped.
  bool Stopping() {
    std::lock_guard lock(mutex_);
    if (!stop_) return false;
    state_ = State::kStopped;
    changed_.notify_all();
    return true;
  }

  // At the program's exit: waits until the loading thread has stopped between two libraries, or
  // has loaded the engine.
  void Stop() {
    std::unique_lock lock(mutex_);
    stop_ = true;
    changed_.wait(lock, [this] { return state_ != State::kLoading; });
  }

  void* AwaitHandle() {
    Start();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::kLoading; });
    if (state_ == State::kStopped) Fail("the web engine was not loaded: the program is ending");
    if (!handle_) Fail("the web engine could not be loaded: " + error_);
    return handle_;
  }

  // The program ends as the dynamic loader ends one whose library or function is missing at
  // start, with the reason on stderr: it cannot go on without the call. The line goes through
  // g_printerr, which the program sends straight to stderr (gtk_engine_log.h); LogLine's lines
  // pass through a relay that would not write it before the program is gone.
  [[noreturn]] static void Fail(const std::string& reason) {
    g_printerr("kelvarin: %s\n", reason.c_str());
    _exit(127);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kIdle;
  bool stop_ = false;
  void* handle_ = nullptr;
  std::string error_;
};

// Never destroyed: the loading thread may still run while the program's statics go.
EngineLoader& Loader() {
  static auto* loader = new EngineLoader;
  return *loader;
}

}  // namespace

void StartLoadingEngine() {
  Loader().Start();
}

}  // namespace platform::gtk

void* kelvarin_engine_resolve(std::size_t index) {
  return platform::gtk::Loader().Resolve(index);
}

#endif
