#include "platform/gtk/gtk_sandbox.h"

#include <gdk/gdkwayland.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <optional>

#include "platform/api/log.h"
#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {
namespace {

// WebKit starts the sandbox and its D-Bus filter from these places, and ends the whole program
// when either cannot start; so both are checked, and tried, before the sandbox is asked for.
constexpr char kBubblewrap[] = "/usr/bin/bwrap";
constexpr char kDBusProxy[] = "/usr/bin/xdg-dbus-proxy";
constexpr char kSandboxOffSwitch[] = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

// GStreamer's registry file. The sandbox lets web processes write the folder that holds it; by
// default that is the user's whole cache folder, so the registry is kept in ours instead.
constexpr char kMediaRegistryVariable[] = "GST_REGISTRY";

// A trial run of bwrap with the namespaces WebKit asks for: containers and kernels that forbid
// them make it fail. It runs while the program starts, and is waited for when the web context is
// made, so that it costs the page's start nothing.
Owned<GSubprocess> trial;
// Why the trial could not be started, when it could not.
std::optional<std::string> trial_start_failure;

// Waits for the trial run, started now if it was not started before; nothing when it succeeded.
std::optional<std::string> TrialFailure() {
  StartSandboxTrial();
  if (trial_start_failure) return trial_start_failure;
  g_autofree gchar* errors = nullptr;
  g_autoptr(GError) error = nullptr;
  const bool waited =
      g_subprocess_communicate_utf8(trial.get(), nullptr, nullptr, nullptr, &errors, &error);
  const bool succeeded = waited && g_subprocess_get_successful(trial.get());
  trial.reset();
  if (!waited) return std::string(kBubblewrap) + " cannot run: " + error->message;
  if (succeeded) return std::nullopt;
  if (errors) g_strstrip(errors);
  return std::string(kBubblewrap) +
         " fails here: " + (errors && *errors ? errors : "no reason given");
}

bool SandboxSwitchedOff() {
  return g_getenv(kSandboxOffSwitch) != nullptr;
}

// Why the sandbox cannot be used here, or nothing when it can.
std::optional<std::string> SandboxUnavailableReason() {
  if (SandboxSwitchedOff()) return std::string(kSandboxOffSwitch) + " is set";
  for (const char* program : {kBubblewrap, kDBusProxy}) {
    if (!g_file_test(program, G_FILE_TEST_IS_EXECUTABLE))
      return std::string(program) + " is missing";
  }
  // The D-Bus filter needs a session bus to connect to. The program's own connection is made
  // before this (one program per user), so asking again costs nothing.
  g_autoptr(GError) bus_error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &bus_error);
  if (!bus) return std::string("no session bus: ") + bus_error->message;
  return TrialFailure();
}

// Whether the registry's place was set here (and so is no concern of other programs).
bool media_registry_is_ours = false;

// Points GStreamer's registry into `cache_dir`, unless the user chose a place for it.
void KeepMediaRegistryIn(const std::string& cache_dir) {
  if (g_getenv(kMediaRegistryVariable)) return;
  g_autofree gchar* folder = g_build_filename(cache_dir.c_str(), "gstreamer-1.0", nullptr);
  if (g_mkdir_with_parents(folder, 0700) != 0) {
    LogLine({"cannot make ", folder, ": ", g_strerror(errno)});
    return;
  }
  g_autofree gchar* registry = g_build_filename(folder, "registry.bin", nullptr);
  media_registry_is_ours = g_setenv(kMediaRegistryVariable, registry, TRUE);
}

void OnPortalSettingsRead(GObject* bus, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) settings =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (settings) return;
  g_dbus_error_strip_remote_error(error);
  LogLine({"the desktop offers no settings portal (", PageText{error->message},
           "): web pages keep the engine's own look, and the web processes' warnings \"Failed to "
           "read portal settings\" say no more than that"});
}

// GTK in a sandboxed web process on Wayland reads the desktop's look from the settings portal
// and warns at every start where the desktop has none (sway, weston): a normal desktop.
// The same question, asked here without waiting for it, explains those warnings in one line.
void ExplainPortalWarnings() {
  if (!GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) return;  // X11 reads XSETTINGS
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  const char* const patterns[] = {"org.freedesktop.appearance", nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                         "org.freedesktop.portal.Settings", "ReadAll",
                         g_variant_new("(^as)", patterns), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, OnPortalSettingsRead, nullptr);
}

}  // namespace

void StartSandboxTrial() {
  if (trial || trial_start_failure || SandboxSwitchedOff() ||
      !g_file_test(kBubblewrap, G_FILE_TEST_IS_EXECUTABLE)) {
    return;
  }
  const char* const argv[] = {kBubblewrap,
                              "--die-with-parent",
                              "--unshare-pid",
                              "--unshare-uts",
                              "--unshare-net",
                              "--unshare-ipc",
                              "--ro-bind",
                              "/",
                              "/",
                              "--proc",
                              "/proc",
                              "--dev",
                              "/dev",
                              "true",
                              nullptr};
  g_autoptr(GError) error = nullptr;
  trial.reset(g_subprocess_newv(
      argv, GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error));
  if (!trial) trial_start_failure = std::string(kBubblewrap) + " cannot run: " + error->message;
}

void ConfineWebProcesses(WebKitWebContext* context, const std::string& cache_dir) {
  if (std::optional<std::string> reason = SandboxUnavailableReason()) {
    LogLine({"web pages run without a sandbox: ", *reason});
    return;
  }
  KeepMediaRegistryIn(cache_dir);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  ExplainPortalWarnings();
}

void LeaveSandboxSettingsBehind(GAppLaunchContext* launch) {
  if (media_registry_is_ours) g_app_launch_context_unsetenv(launch, kMediaRegistryVariable);
}

}  // namespace platform::gtk
