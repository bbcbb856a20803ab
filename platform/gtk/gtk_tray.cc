// Notification-area icons: a StatusNotifierItem on the session bus, shown by whichever
// notification host runs a StatusNotifierWatcher, with an XEmbed icon (gtk_xembed_icon.cc) in its
// place while no watcher exists (older panels, or no session bus at all) on X11. Wayland has no
// XEmbed: there an icon that no watcher shows is not shown at all, as the owner is told.
//
// Each icon has a private bus connection of its own. Hosts look an item up by its well-known
// name at the fixed path /StatusNotifierItem, so two icons alive at once (a replaced icon is
// made before the old one goes) cannot share one connection. A private connection does not end
// the process when the bus goes away, and closing it drops the item's name at once, which tells
// the watcher that the item is gone.
//
// An icon that was shown and stops being shown (the watcher left, the bus went, the XEmbed tray
// let the stand-in go) gets a grace of kHostReturnGrace for a host to show it again, as when a
// panel restarts; after that the owner is told the icon is gone.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_tray_menu.h"
#include "platform/gtk/gtk_xembed_icon.h"

namespace platform::gtk {
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kDefaultTitle[] = "Kelvarin";
constexpr guint kHostReturnGraceMs = 2000;
// Smaller copies offered besides the icon's own size, for panels that draw small icons.
constexpr int kSmallerSizes[] = {16, 22, 24, 32};

constexpr char kItemIntrospection[] = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="ProvideXdgActivationToken">
      <arg name="token" type="s" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewIcon"/>
    <signal name="NewTitle"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
    <signal name="NewToolTip"/>
  </interface>
</node>
)xml";

// One picture of IconPixmap: width, height and ARGB32 pixels in network byte order (bytes A,
// R, G, B), straight alpha.
GVariant* PixmapEntry(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<guint8> argb;
  argb.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const guint8* p = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x, p += channels) {
      argb.insert(argb.end(), {alpha ? p[3] : guint8{255}, p[0], p[1], p[2]});
    }
  }
  GVariant* bytes =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), sizeof(guint8));
  return g_variant_new("(ii@ay)", width, height, bytes);
}

// The icon at its own size and at each smaller common panel size, aspect ratio kept.
GVariant* IconPixmaps(GdkPixbuf* icon) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  const int width = gdk_pixbuf_get_width(icon);
  const int height = gdk_pixbuf_get_height(icon);
  const int longest = std::max(width, height);
  for (int size : kSmallerSizes) {
    if (size >= longest) continue;
    Owned<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(icon, std::max(1, width * size / longest),
                                                    std::max(1, height * size / longest),
                                                    GDK_INTERP_BILINEAR));
    if (scaled) g_variant_builder_add_value(&builder, PixmapEntry(scaled.get()));
  }
  g_variant_builder_add_value(&builder, PixmapEntry(icon));
  return g_variant_builder_end(&builder);
}

// Runs in a worker thread: finding the session bus may start a bus through X11 autolaunch.
// Returns a private connection to it.
void ConnectToSessionBus(GTask* task, gpointer, gpointer, GCancellable* cancellable) {
  GError* error = nullptr;
  g_autofree gchar* address =
      g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, &error);
  GDBusConnection* connection = nullptr;
  if (address) {
    const auto flags =
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection =
        g_dbus_connection_new_for_address_sync(address, flags, nullptr, cancellable, &error);
  }
  if (connection) {
    g_task_return_pointer(task, connection, g_object_unref);
  } else {
    g_task_return_error(task, error);
  }
}

class StatusNotifierIcon : public TrayIcon {
 public:
  StatusNotifierIcon(GtkBackend& backend, WindowId owner, int icon_id, Owned<GdkPixbuf> icon,
                     const std::string& tooltip);
  ~StatusNotifierIcon() override;
  StatusNotifierIcon(const StatusNotifierIcon&) = delete;
  StatusNotifierIcon& operator=(const StatusNotifierIcon&) = delete;

  bool IsShown() const override;
  bool SetMenu(const std::vector<TrayMenuItem>& items) override;

 private:
  // What asking the watcher to show the item waits for.
  enum BusFact { kNameOwned, kWatcherRuns };

  static StatusNotifierIcon& Of(gpointer self) { return *static_cast<StatusNotifierIcon*>(self); }
  static void OnConnected(GObject* source, GAsyncResult* result, gpointer self);
  static void OnRegistered(GObject* source, GAsyncResult* result, gpointer self);
  static void OnMethodCall(GDBusConnection* connection, const gchar* sender,
                           const gchar* object_path, const gchar* interface_name,
                           const gchar* method_name, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnGetProperty(GDBusConnection* connection, const gchar* sender,
                                 const gchar* object_path, const gchar* interface_name,
                                 const gchar* property_name, GError** error, gpointer self);
  static gboolean OnHostReturnGraceOver(gpointer self);

  void Export(PrivateConnection connection);
  void SetBusFact(BusFact fact, bool holds);
  void Unregistered();
  // Posts `kind` about this icon to its owner.
  void Post(MessageKind kind, unsigned mouse_message = 0, int command = 0);
  void ShowFallback();
  // Notes whether a host shows the icon now; an icon that stopped being shown gets its grace.
  void ShownMayHaveChanged();

  GtkBackend& backend_;
  const WindowId owner_;
  const int icon_id_;
  const std::string bus_name_;
  const std::string title_;
  const std::string tooltip_;
  Owned<GdkPixbuf> icon_;
  OwnedVariant pixmaps_;

  // Declared so that they go in this order: the watch, the name and the object before the
  // connection they live on, and every pending call cancelled before any of them.
  PrivateConnection connection_;
  std::unique_ptr<TrayMenu> menu_;  // served on the connection while it has one
  ObjectRegistration object_;
  BusNameOwnership name_;
  BusNameWatch watcher_watch_;
  CancelledOnDrop setup_;
  CancelledOnDrop registration_;

  std::bitset<2> bus_facts_;              // indexed by BusFact
  bool registered_ = false;               // the watcher accepted the item
  std::unique_ptr<XEmbedIcon> fallback_;  // while no watcher shows the item
  bool was_shown_ = false;                // a host showed the icon, and no loss was reported since
  SourceId host_return_grace_;
};

StatusNotifierIcon::StatusNotifierIcon(GtkBackend& backend, WindowId owner, int icon_id,
                                       Owned<GdkPixbuf> icon, const std::string& tooltip)
    : backend_(backend),
      owner_(owner),
      icon_id_(icon_id),
      bus_name_([] {
        static unsigned items_made = 0;
        return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
               std::to_string(++items_made);
      }()),
      title_(tooltip.empty() ? kDefaultTitle : tooltip),
      tooltip_(tooltip),
      icon_(std::move(icon)),
      pixmaps_(g_variant_ref_sink(IconPixmaps(icon_.get()))),
      setup_(g_cancellable_new()) {
  g_autoptr(GTask) task = g_task_new(nullptr, setup_.get(), OnConnected, this);
  g_task_run_in_thread(task, ConnectToSessionBus);
}

// The members remove the grace's timeout, take the XEmbed stand-in off its tray, cancel every
// pending call (which ends with G_IO_ERROR_CANCELLED and leaves `this` alone), unwatch, unown and
// unexport (after which GLib calls nothing back) and close the connection.
StatusNotifierIcon::~StatusNotifierIcon() = default;

bool StatusNotifierIcon::IsShown() const {
  return registered_ || (fallback_ && fallback_->IsDocked());
}

bool StatusNotifierIcon::SetMenu(const std::vector<TrayMenuItem>& items) {
  if (!menu_) {
    menu_ = std::make_unique<TrayMenu>(
        [this](int command) { Post(MessageKind::kTrayMenuCommand, 0, command); });
    if (object_) menu_->ServeOn(connection_.get());
  }
  menu_->Set(items);
  return true;
}

void StatusNotifierIcon::OnConnected(GObject*, GAsyncResult* result, gpointer self) {
  g_autoptr(GError) error = nullptr;
  auto* connection =
      static_cast<GDBusConnection*>(g_task_propagate_pointer(G_TASK(result), &error));
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  if (connection) {
    Of(self).Export(PrivateConnection(connection));
  } else {
    Of(self).ShowFallback();
  }
}

void StatusNotifierIcon::Export(PrivateConnection owned_connection) {
  connection_ = std::move(owned_connection);
  GDBusConnection* connection = connection_.get();
  // Losing the bus takes the item away, never the program (the default for private
  // connections, stated here because the shared one differs). GDBus then reports the name lost
  // and the watcher vanished, and the icon's grace begins.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  static GDBusInterfaceInfo* const info = ParseInterfaceInfo(kItemIntrospection, kItemInterface);
  static const GDBusInterfaceVTable vtable = {OnMethodCall, OnGetProperty, nullptr, {}};
  object_ = OwnRegistration(
      connection, g_dbus_connection_register_object(connection, kItemPath, info, &vtable, this,
                                                    nullptr, nullptr));
  if (!object_) {
    ShowFallback();
    return;
  }
  if (menu_) menu_->ServeOn(connection);
  name_.reset(g_bus_own_name_on_connection(
      connection, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      [](GDBusConnection*, const gchar*, gpointer self) { Of(self).SetBusFact(kNameOwned, true); },
      [](GDBusConnection*, const gchar*, gpointer self) { Of(self).SetBusFact(kNameOwned, false); },
      this, nullptr));
  watcher_watch_.reset(g_bus_watch_name_on_connection(
      connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        Of(self).SetBusFact(kWatcherRuns, true);
      },
      [](GDBusConnection*, const gchar*, gpointer self) {
        Of(self).SetBusFact(kWatcherRuns, false);
      },
      this, nullptr));
}

// The watcher is asked to show the item once the name is ours and a watcher runs; losing either
// takes the item off it.
void StatusNotifierIcon::SetBusFact(BusFact fact, bool holds) {
  bus_facts_[fact] = holds;
  if (!holds) {
    Unregistered();
  } else if (bus_facts_.all()) {
    // A registration still under way belongs to a watcher that has gone since.
    registration_.reset(g_cancellable_new());
    g_dbus_connection_call(connection_.get(), kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, registration_.get(), OnRegistered,
                           this);
  }
}

void StatusNotifierIcon::OnRegistered(GObject* source, GAsyncResult* result, gpointer self) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  StatusNotifierIcon& icon = Of(self);
  if (!reply) {
    icon.Unregistered();
    return;
  }
  icon.registered_ = true;
  icon.fallback_.reset();
  icon.ShownMayHaveChanged();
}

// No watcher shows the item (any more): the XEmbed icon stands in until one registers it.
void StatusNotifierIcon::Unregistered() {
  registration_.reset();
  registered_ = false;
  ShowFallback();
  ShownMayHaveChanged();
}

void StatusNotifierIcon::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* method_name, GVariant* parameters,
                                      GDBusMethodInvocation* invocation, gpointer self) {
  const std::string method = method_name;
  // A primary click is the left-button click of the original notification area, and a
  // context-menu request its right-button click (hosts show the item's menu, when it has one,
  // themselves). Middle
  // clicks and scrolling had no counterpart there and are answered without effect. A host on
  // Wayland gives the token of its click just before passing the click on, so that the window
  // the click brings back may come to the front.
  if (method == "ProvideXdgActivationToken") {
    const char* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    Of(self).backend_.OfferActivationToken(token);
  } else if (method == "Activate") {
    Of(self).Post(MessageKind::kTrayNotify, WM_LBUTTONUP);
  } else if (method == "ContextMenu") {
    Of(self).Post(MessageKind::kTrayNotify, WM_RBUTTONUP);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* StatusNotifierIcon::OnGetProperty(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar* property_name, GError**,
                                            gpointer self) {
  const StatusNotifierIcon& icon = Of(self);
  const std::string property = property_name;
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string("kelvarin");
  if (property == "Title") return g_variant_new_string(icon.title_.c_str());
  if (property == "Status") return g_variant_new_string("Active");
  if (property == "WindowId") return g_variant_new_int32(0);
  if (property == "IconName") return g_variant_new_string("");
  if (property == "IconPixmap") return g_variant_ref(icon.pixmaps_.get());
  if (property == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", icon.pixmaps_.get(), icon.tooltip_.c_str(), "");
  }
  if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  // The introspection data lists no other property, so GDBus asks for nothing else.
  return g_variant_new_object_path(icon.menu_ ? icon.menu_->path().c_str() : "/NO_DBUSMENU");
}

void StatusNotifierIcon::Post(MessageKind kind, unsigned mouse_message, int command) {
  Message message = Message::For(owner_, kind);
  message.tray_id = icon_id_;
  message.mouse_message = mouse_message;
  message.control_id = command;
  backend_.runtime().Post(std::move(message));
}

void StatusNotifierIcon::ShowFallback() {
  if (fallback_ || !XEmbedIcon::IsAvailable()) return;
  fallback_ = std::make_unique<XEmbedIcon>(
      icon_.get(), title_, tooltip_,
      [this](unsigned mouse_message) { Post(MessageKind::kTrayNotify, mouse_message); },
      [this] { ShownMayHaveChanged(); }, [this] { return menu_ ? menu_->menu() : nullptr; });
}

void StatusNotifierIcon::ShownMayHaveChanged() {
  if (IsShown()) {
    was_shown_ = true;
    host_return_grace_.reset();
  } else if (was_shown_ && !host_return_grace_) {
    host_return_grace_.reset(g_timeout_add(kHostReturnGraceMs, OnHostReturnGraceOver, this));
  }
}

gboolean StatusNotifierIcon::OnHostReturnGraceOver(gpointer self) {
  StatusNotifierIcon& icon = Of(self);
  icon.host_return_grace_.release();
  if (!icon.IsShown()) {
    icon.was_shown_ = false;
    icon.Post(MessageKind::kTrayIconGone);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

std::unique_ptr<TrayIcon> GtkBackend::AddTrayIcon(WindowId owner, int icon_id, const Image& icon,
                                                  const std::string& tooltip) {
  Owned<GdkPixbuf> pixbuf = PixbufFromImage(icon);
  if (!pixbuf) return nullptr;
  return std::make_unique<StatusNotifierIcon>(*this, owner, icon_id, std::move(pixbuf), tooltip);
}

}  // namespace platform::gtk
