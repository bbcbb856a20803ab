// One program per user (GtkBackend::ClaimInstance), and the work that only the program that runs
// starts (GtkBackend::PrepareWebViews). Two programs at once would share one cookie
// store and lose each other's updates, so a second start asks the running program to show its
// window and ends.
//
// The program's unique name on the session bus decides which start runs: the first to own it.
// A later start calls Present on the owner, with the xdg-activation token the desktop started it
// with (so that the owner may bring its window to the front), and ends once the owner has
// answered; an owner that has gone meanwhile (a crash) leaves the name free, and the start claims
// it again. Without a session bus an exclusive lock on a file in the data folder decides instead,
// and a socket beside it carries the request to show the window, and the token. The kernel drops
// the lock with its process, so a crashed program never blocks the next start. When neither can
// be had the program starts anyway.
#include <fcntl.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/api/log.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_sandbox.h"

namespace platform::gtk {
namespace {

// The program's names on the bus, all of them its app id (ProgramIdentity): the unique name it
// owns, the interface of its one object, and that object's path (the id with its dots as slashes).
struct BusNames {
  explicit BusNames(const std::string& app_id)
      : name(app_id), interface(app_id), object_path("/" + app_id) {
    std::replace(object_path.begin(), object_path.end(), '.', '/');
  }
  std::string name;
  std::string interface;
  std::string object_path;
};

// The interface of the program's object, with one method.
std::string Introspection(const std::string& interface) {
  return "<node><interface name='" + interface +
         "'><method name='Present'>"
         "<arg name='platform_data' type='a{sv}' direction='in'/>"
         "</method></interface></node>";
}
// How long a later start waits for the running program to answer: its loop may be busy for a
// moment (a page starting), never this long unless it hangs.
constexpr int kPresentTimeoutMs = 10000;
// Attempts to own the name while owners keep vanishing before they answer.
constexpr int kClaimAttempts = 3;
constexpr guint32 kRequestNamePrimaryOwner = 1;
constexpr guint32 kRequestNameAlreadyOwner = 4;

constexpr char kLockFileName[] = "instance.lock";
constexpr char kDoorbellFileName[] = "instance.socket";
// Longer tokens than any compositor makes are not passed on.
constexpr std::size_t kMaxTokenLength = 512;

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

// The request's platform data holds the later start's token under "activation-token", as in
// org.freedesktop.Application's Activate.
constexpr char kActivationTokenKey[] = "activation-token";

// Another start's request, handed to the program with its token.
void OnAnotherStart(GtkBackend& backend, std::string token) {
  backend.OfferActivationToken(std::move(token));
  backend.runtime().OnAnotherStart();
}

void OnPresentCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer backend) {
  g_autoptr(GVariant) platform_data = g_variant_get_child_value(parameters, 0);
  const char* token = "";
  g_variant_lookup(platform_data, kActivationTokenKey, "&s", &token);
  OnAnotherStart(*static_cast<GtkBackend*>(backend), token);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* PresentArguments(const std::string& token) {
  GVariantBuilder platform_data;
  g_variant_builder_init(&platform_data, G_VARIANT_TYPE_VARDICT);
  if (!token.empty()) {
    g_variant_builder_add(&platform_data, "{sv}", kActivationTokenKey,
                          g_variant_new_string(token.c_str()));
  }
  return g_variant_new("(a{sv})", &platform_data);
}

enum class Claim { kOurs, kHandedOver, kUndecided };

// Owns the name, or has its owner show its window. The object is exported first, so that a
// later start finds it as soon as the name is ours.
Claim ClaimOnBus(GDBusConnection* bus, GtkBackend& backend, const std::string& token) {
  const BusNames names(backend.identity().app_id);
  // Made once: the process claims its place once, under one identity.
  static GDBusInterfaceInfo* const info =
      ParseInterfaceInfo(Introspection(names.interface).c_str(), names.interface.c_str());
  static const GDBusInterfaceVTable vtable = {OnPresentCall, nullptr, nullptr, {}};
  ObjectRegistration object =
      OwnRegistration(bus, g_dbus_connection_register_object(bus, names.object_path.c_str(), info,
                                                             &vtable, &backend, nullptr, nullptr));
  if (!object) return Claim::kUndecided;
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", names.name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!owned) break;
    guint32 result = 0;
    g_variant_get(owned, "(u)", &result);
    if (result == kRequestNamePrimaryOwner || result == kRequestNameAlreadyOwner) {
      object.release();  // exported, on a connection kept open, for the program's life
      return Claim::kOurs;
    }

    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) answer = g_dbus_connection_call_sync(
        bus, names.name.c_str(), names.object_path.c_str(), names.interface.c_str(), "Present",
        PresentArguments(token), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kPresentTimeoutMs,
        nullptr, &error);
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

// A later start rings with its activation token, if it has one, as all it sends.
gboolean OnDoorbell(gint fd, GIOCondition, gpointer backend) {
  const int visitor = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (visitor < 0) return G_SOURCE_CONTINUE;
  // The visitor writes at once and hangs up; one that does not is not waited for long.
  const timeval patience{0, 200000};
  setsockopt(visitor, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  char token[kMaxTokenLength];
  std::size_t length = 0;
  ssize_t got = 0;
  while (length < sizeof token &&
         (got = read(visitor, token + length, sizeof token - length)) > 0) {
    length += static_cast<std::size_t>(got);
  }
  close(visitor);
  OnAnotherStart(*static_cast<GtkBackend*>(backend), std::string(token, got == 0 ? length : 0));
  return G_SOURCE_CONTINUE;
}

// Listens for later starts on a socket beside the lock, for the program's life. The lock is
// ours, so a socket file found there is a crashed program's.
void InstallDoorbell(const std::string& folder, GtkBackend& backend) {
  sockaddr_un address;
  if (!DoorbellAddress(folder, address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  unlink(address.sun_path);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return;
  }
  g_unix_fd_add(fd, G_IO_IN, OnDoorbell, &backend);
}

void RingDoorbell(const std::string& folder, const std::string& token) {
  sockaddr_un address;
  if (!DoorbellAddress(folder, address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      token.size() < kMaxTokenLength) {
    send(fd, token.data(), token.size(), MSG_NOSIGNAL);
  }
  close(fd);
}

// Makes this process the user's one running program, or hands over to the one that runs,
// passing it `token`.
bool ClaimInstanceFor(GtkBackend& backend, const std::string& token) {
  if (Owned<GDBusConnection> bus = SessionBus()) {
    const Claim claim = ClaimOnBus(bus.get(), backend, token);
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
    RingDoorbell(folder, token);
    return false;
  }
  // The descriptor stays open, and so the lock held, for the program's life.
  if (lock >= 0) InstallDoorbell(folder, backend);
  return true;
}

}  // namespace

bool GtkBackend::ClaimInstance() {
  // The token this start came with goes to the running program, if there is one; a first start
  // keeps it for its first window.
  if (!ClaimInstanceFor(*this, start_token_)) {
    start_token_.clear();
    return false;
  }
  return true;
}

// The program goes on to show its window and page. The engine loads meanwhile, from when the first
// window has been shown (GtkBackend::Present), and whether the sandbox can run is found out in
// another process. How pages draw here is found out only when the first view is made, after the
// first frame (GtkBackend::CreateWebView): reading the OpenGL renderer starts the driver, whose
// start and threads (a software rasterizer's, one a core) would take the CPU from the first frame.
void GtkBackend::PrepareWebViews() {
  engine_wanted_ = true;
  StartSandboxTrial();
}

}  // namespace platform::gtk
