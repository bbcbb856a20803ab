// One program per user (GtkBackend::ClaimInstance). Two programs at once would share one cookie
// store and lose each other's updates, so a second start asks the running program to show its
// window and ends.
//
// The program's unique name on the session bus decides which start runs: the first to own it.
// A later start calls Present on the owner and ends once the owner has answered; an owner that
// has gone meanwhile (a crash) leaves the name free, and the start claims it again. Without a
// session bus an exclusive lock on a file in the data folder decides instead, and a socket beside
// it carries the request to show the window. The kernel drops the lock with its process, so a
// crashed program never blocks the next start. When neither can be had the program starts anyway.
#include <fcntl.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/api/log.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_sandbox.h"

namespace platform::gtk {
namespace {

constexpr char kBusName[] = "io.kelvarin.Launcher";
constexpr char kObjectPath[] = "/io/kelvarin/Launcher";
constexpr char kInterface[] = "io.kelvarin.Launcher";
constexpr char kIntrospection[] = R"xml(
<node>
  <interface name="io.kelvarin.Launcher">
    <method name="Present"/>
  </interface>
</node>
)xml";
// How long a later start waits for the running program to answer: its loop may be busy for a
// moment (a page starting), never this long unless it hangs.
constexpr int kPresentTimeoutMs = 10000;
// Attempts to own the name while owners keep vanishing before they answer.
constexpr int kClaimAttempts = 3;
constexpr guint32 kRequestNamePrimaryOwner = 1;
constexpr guint32 kRequestNameAlreadyOwner = 4;

constexpr char kLockFileName[] = "instance.lock";
constexpr char kDoorbellFileName[] = "instance.socket";

// --- Session bus -----------------------------------------------------------------------------

// The session bus the program would use, or null without one. The address is only taken from
// where it is stated: starting a bus through X11 autolaunch here would delay every start.
Owned<GDBusConnection> SessionBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) {
    g_autofree gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    if (!g_file_test(socket, G_FILE_TEST_EXISTS)) return nullptr;
  }
  Owned<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // The shared connection, which every part of the process that uses the session bus gets: it
  // must not end the program when the bus goes away, as GLib's default would.
  if (bus) g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  return bus;
}

void OnPresentCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                   GVariant*, GDBusMethodInvocation* invocation, gpointer runtime) {
  static_cast<Runtime*>(runtime)->OnAnotherStart();
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

enum class Claim { kOurs, kHandedOver, kUndecided };

// Owns the name, or has its owner show its window. The object is exported first, so that a
// later start finds it as soon as the name is ours.
Claim ClaimOnBus(GDBusConnection* bus, Runtime& runtime) {
  static GDBusInterfaceInfo* const info = ParseInterfaceInfo(kIntrospection, kInterface);
  static const GDBusInterfaceVTable vtable = {OnPresentCall, nullptr, nullptr, {}};
  ObjectRegistration object =
      OwnRegistration(bus, g_dbus_connection_register_object(bus, kObjectPath, info, &vtable,
                                                             &runtime, nullptr, nullptr));
  if (!object) return Claim::kUndecided;
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!owned) break;
    guint32 result = 0;
    g_variant_get(owned, "(u)", &result);
    if (result == kRequestNamePrimaryOwner || result == kRequestNameAlreadyOwner) {
      object.release();  // exported, on a connection kept open, for the program's life
      return Claim::kOurs;
    }

    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) answer = g_dbus_connection_call_sync(
        bus, kBusName, kObjectPath, kInterface, "Present", nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kPresentTimeoutMs, nullptr, &error);
    if (answer) return Claim::kHandedOver;
    LogLine({"the running program did not answer: ", error->message});
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      // It lives but hangs; a second program beside it would still share its store.
      return Claim::kHandedOver;
    }
  }
  return Claim::kUndecided;
}

// --- Lock file -------------------------------------------------------------------------------

// Takes the lock in `folder`; returns its descriptor (kept open for the program's life), -1
// when another process holds it, -2 when no lock can be had there.
int TakeLock(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return -2;
  g_autofree gchar* path = g_build_filename(folder.c_str(), kLockFileName, nullptr);
  // Close-on-exec: a web process outliving a crash must not keep the lock.
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return -2;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  const int reason = errno;
  close(fd);
  return reason == EWOULDBLOCK ? -1 : -2;
}

bool DoorbellAddress(const std::string& folder, sockaddr_un& address) {
  g_autofree gchar* path = g_build_filename(folder.c_str(), kDoorbellFileName, nullptr);
  address = {};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path);
  return true;
}

gboolean OnDoorbell(gint fd, GIOCondition, gpointer runtime) {
  const int visitor = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (visitor >= 0) {
    close(visitor);
    static_cast<Runtime*>(runtime)->OnAnotherStart();
  }
  return G_SOURCE_CONTINUE;
}

// Listens for later starts on a socket beside the lock, for the program's life. The lock is
// ours, so a socket file found there is a crashed program's.
void InstallDoorbell(const std::string& folder, Runtime& runtime) {
  sockaddr_un address;
  if (!DoorbellAddress(folder, address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  unlink(address.sun_path);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return;
  }
  g_unix_fd_add(fd, G_IO_IN, OnDoorbell, &runtime);
}

void RingDoorbell(const std::string& folder) {
  sockaddr_un address;
  if (!DoorbellAddress(folder, address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
}

// Makes this process the user's one running program, or hands over to the one that runs.
bool ClaimInstanceFor(Runtime& runtime) {
  if (Owned<GDBusConnection> bus = SessionBus()) {
    const Claim claim = ClaimOnBus(bus.get(), runtime);
    if (claim == Claim::kOurs) {
      // The connection stays open while the name is ours; it is the process's shared one.
      bus.release();
      return true;
    }
    if (claim == Claim::kHandedOver) return false;
  }
  const std::string folder = ProgramDataFolder();
  const int lock = TakeLock(folder);
  if (lock == -1) {
    RingDoorbell(folder);
    return false;
  }
  // The descriptor stays open, and so the lock held, for the program's life.
  if (lock >= 0) InstallDoorbell(folder, runtime);
  return true;
}

}  // namespace

bool GtkBackend::ClaimInstance() {
  if (!ClaimInstanceFor(runtime())) return false;
  // The program goes on to show its page; whether the sandbox can run is found out meanwhile.
  StartSandboxTrial();
  return true;
}

}  // namespace platform::gtk
