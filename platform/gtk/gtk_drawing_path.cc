#include "platform/gtk/gtk_drawing_path.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/drawing_path.h"
#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {
namespace {

// The EGL display the probe reads from: Mesa's surfaceless platform where there is one (no
// window system involved), otherwise the default display.
EGLDisplay OpenDisplay() {
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  return EGL_NO_DISPLAY;
}

// GL_RENDERER of an OpenGL ES context on the desktop's EGL, or nothing when no context can be
// made. The display is left initialized: the engine may share it, and EGL does not count
// initializations.
std::optional<std::string> ReadRenderer() {
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API)) return std::nullopt;
  const EGLint config_wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglChooseConfig(display, config_wanted, &config, 1, &configs) || configs < 1) {
    return std::nullopt;
  }
  const EGLint context_wanted[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_wanted);
  if (context == EGL_NO_CONTEXT) return std::nullopt;
  const EGLint surface_wanted[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, surface_wanted);
  std::optional<std::string> renderer;
  if (surface != EGL_NO_SURFACE && eglMakeCurrent(display, surface, surface, context)) {
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
      renderer = name;
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
  eglDestroyContext(display, context);
  eglReleaseThread();
  return renderer;
}

// How long a view's settings wait for the probe's answer. The probe runs while the engine starts
// in the main thread, which takes longer, so the answer is usually there: the first web process
// then starts on the chosen path instead of switching to it under a loading page. A driver that
// takes longer is not waited for; its answer is applied when it comes.
constexpr gint64 kLongestWaitUs = 200 * G_TIME_SPAN_MILLISECOND;

// The probe's answer, handed from its thread to the main thread. Never freed: the thread may
// still run when the program ends.
struct Answer {
  std::mutex lock;
  std::condition_variable given_changed;
  bool given = false;
  std::optional<std::string> renderer;
};

Answer& TheAnswer() {
  static Answer* const answer = new Answer;
  return *answer;
}

// The main thread's view of the probe. Touched on the main thread only.
struct Decision {
  bool started = false;
  bool engine_has_settings = false;  // the engine has made its first settings
  std::optional<DrawingPath> path;
  std::vector<Owned<WebKitSettings>> waiting;  // settings made before the answer
};

Decision& TheDecision() {
  static Decision decision;
  return decision;
}

// The engine's switch for the non-composited path. Set when it makes its first settings, it
// spares the main thread the engine's own check of OpenGL, which starts the driver (an EGL
// display and a GTK GL context) only to learn what is known already.
constexpr char kCompositingOffSwitch[] = "WEBKIT_DISABLE_COMPOSITING_MODE";

// With a GPU the engine's own default stays, so nothing changes on such desktops; without one
// the non-composited path is chosen.
void Apply(WebKitSettings* settings, DrawingPath path) {
  if (path == DrawingPath::kNonComposited) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

// Decides the drawing path once the probe has answered, waiting up to `wait_us` for it; true
// when the path is known.
bool Decide(gint64 wait_us) {
  Decision& decision = TheDecision();
  if (decision.path) return true;
  std::optional<std::string> renderer;
  {
    Answer& answer = TheAnswer();
    std::unique_lock<std::mutex> held(answer.lock);
    if (!answer.given_changed.wait_for(held, std::chrono::microseconds(wait_us),
                                       [&answer] { return answer.given; })) {
      return false;
    }
    renderer = answer.renderer;
  }
  LogDrawingPath(renderer);
  decision.path = ChooseDrawingPath(renderer);
  for (const Owned<WebKitSettings>& settings : decision.waiting) {
    Apply(settings.get(), *decision.path);
  }
  decision.waiting.clear();
  return true;
}

// On the main thread, after the probe answered: for settings that stopped waiting for it.
gboolean OnProbeAnswered(gpointer) {
  Decide(0);
  return G_SOURCE_REMOVE;
}

gpointer Probe(gpointer) {
  std::optional<std::string> renderer = ReadRenderer();
  {
    Answer& answer = TheAnswer();
    std::lock_guard<std::mutex> held(answer.lock);
    answer.renderer = std::move(renderer);
    answer.given = true;
  }
  TheAnswer().given_changed.notify_all();
  g_idle_add(OnProbeAnswered, nullptr);
  // The driver's start-up freed most of what it took, in this thread's own malloc arena: given
  // back to the system, it does not stay in the program's memory for the rest of the run.
  malloc_trim(0);
  return nullptr;
}

}  // namespace

void StartDrawingPathProbe() {
  Decision& decision = TheDecision();
  if (decision.started) return;
  decision.started = true;
  // Without a GPU device OpenGL can only draw on the CPU: no driver is started to say so.
  if (!HasGpuDevice("/dev")) {
    LogNoGpuDevice();
    decision.path = DrawingPath::kNonComposited;
    return;
  }
  g_thread_unref(g_thread_new("kelvarin-gl-probe", Probe, nullptr));
}

Owned<WebKitSettings> NewSettingsOnDrawingPath() {
  StartDrawingPathProbe();
  Decision& decision = TheDecision();
  // Told as it makes its first settings, where it reads the switch once, and taken back after:
  // neither its web processes nor the programs the launcher starts inherit it.
  const bool tell_engine = !std::exchange(decision.engine_has_settings, true) && Decide(0) &&
                           *decision.path == DrawingPath::kNonComposited &&
                           !g_getenv(kCompositingOffSwitch);
  if (tell_engine) g_setenv(kCompositingOffSwitch, "1", TRUE);
  Owned<WebKitSettings> settings(webkit_settings_new());
  if (tell_engine) g_unsetenv(kCompositingOffSwitch);
  if (Decide(kLongestWaitUs)) {
    Apply(settings.get(), *decision.path);
  } else {
    decision.waiting.push_back(Ref(settings.get()));
  }
  return settings;
}

}  // namespace platform::gtk
