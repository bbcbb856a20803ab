#include "platform/gtk/gtk_sandbox.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <optional>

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

// Why the sandbox cannot be used here, or nothing when it can.
std::optional<std::string> SandboxUnavailableReason() {
  if (g_getenv(kSandboxOffSwitch)) return std::string(kSandboxOffSwitch) + " is set";
  for (const char* program : {kBubblewrap, kDBusProxy}) {
    if (!g_file_test(program, G_FILE_TEST_IS_EXECUTABLE))
      return std::string(program) + " is missing";
  }
  // The D-Bus filter needs a session bus to connect to. The program's own connection is made
  // before this (one program per user), so asking again costs nothing.
  g_autoptr(GError) bus_error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &bus_error);
  if (!bus) return std::string("no session bus: ") + bus_error->message;
  // A trial run with the namespaces WebKit asks for: containers and kernels that forbid them
  // make it fail.
  const char* trial[] = {kBubblewrap,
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
  g_autofree gchar* errors = nullptr;
  gint status = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(trial), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                    nullptr, nullptr, nullptr, &errors, &status, &error)) {
    return std::string(kBubblewrap) + " cannot run: " + error->message;
  }
  if (!g_spawn_check_wait_status(status, nullptr)) {
    g_strstrip(errors);
    return std::string(kBubblewrap) + " fails here: " + (*errors ? errors : "no reason given");
  }
  return std::nullopt;
}

// Whether the registry's place was set here (and so is no concern of other programs).
bool media_registry_is_ours = false;

// Points GStreamer's registry into `cache_dir`, unless the user chose a place for it.
void KeepMediaRegistryIn(const std::string& cache_dir) {
  if (g_getenv(kMediaRegistryVariable)) return;
  g_autofree gchar* folder = g_build_filename(cache_dir.c_str(), "gstreamer-1.0", nullptr);
  if (g_mkdir_with_parents(folder, 0700) != 0) {
    g_printerr("kelvarin: cannot make %s: %s\n", folder, g_strerror(errno));
    return;
  }
  g_autofree gchar* registry = g_build_filename(folder, "registry.bin", nullptr);
  media_registry_is_ours = g_setenv(kMediaRegistryVariable, registry, TRUE);
}

}  // namespace

void ConfineWebProcesses(WebKitWebContext* context, const std::string& cache_dir) {
  if (std::optional<std::string> reason = SandboxUnavailableReason()) {
    g_printerr("kelvarin: web pages run without a sandbox: %s\n", reason->c_str());
    return;
  }
  KeepMediaRegistryIn(cache_dir);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

void LeaveSandboxSettingsBehind(GAppLaunchContext* launch) {
  if (media_registry_is_ours) g_app_launch_context_unsetenv(launch, kMediaRegistryVariable);
}

}  // namespace platform::gtk
