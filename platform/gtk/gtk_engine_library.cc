#include "platform/gtk/gtk_engine_library.h"

#include <dlfcn.h>
#include <glib.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Generated with the stand-ins (cmake/engine_imports.cmake).
extern "C" {
extern void* kelvarin_engine_imports[];
extern const char* const kelvarin_engine_import_names[];
extern const char kelvarin_engine_library[];
}

#ifdef KELVARIN_ENGINE_LINKED_AT_START

// Linked at start where there are no stubs for the processor: nothing is left to load.
void platform::gtk::StartLoadingEngine() {}

#else

namespace platform::gtk {
namespace {

class EngineLoader {
 public:
  void Start() {
    std::lock_guard lock(mutex_);
    if (state_ != State::kIdle) return;
    state_ = State::kLoading;
    // Detached: a program that ends meanwhile (its window closed at once) need not wait here;
    // its exit waits for the dynamic loader, which the thread holds, and no longer.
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
  enum class State { kIdle, kLoading, kLoaded };

  void Load() {
    void* handle = dlopen(kelvarin_engine_library, RTLD_NOW | RTLD_LOCAL);
    const char* error = handle ? nullptr : dlerror();
    std::lock_guard lock(mutex_);
    handle_ = handle;
    if (error) error_ = error;
    state_ = State::kLoaded;
    loaded_.notify_all();
  }

  void* AwaitHandle() {
    Start();
    std::unique_lock lock(mutex_);
    loaded_.wait(lock, [this] { return state_ == State::kLoaded; });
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
  std::condition_variable loaded_;
  State state_ = State::kIdle;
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
