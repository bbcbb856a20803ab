// Owning handles for what the GTK backend gets from GLib, GIO, GTK and cairo: each lets go of
// its object the one right way when it goes, so that tear-down needs no hand-written unref,
// destroy or remove. Locals inside one function may use GLib's own g_autoptr/g_autofree instead;
// these are for members and for whatever is handed from one scope to another.
#pragma once

#include <cairo.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>
#include <utility>

namespace platform::gtk {

// --- Reference-counted and freed objects ---

// Lets go of an object by calling each of `Steps` on it in turn: whatever finishes it first
// (closes, cancels, destroys it), then the library's own function that frees it.
template <auto... Steps>
struct FreeWith {
  void operator()(auto* object) const { (Steps(object), ...); }
};

// One reference to a GObject.
template <typename T>
using Owned = std::unique_ptr<T, FreeWith<g_object_unref>>;

// A new reference to `object`, which the caller keeps as well.
template <typename T>
Owned<T> Ref(T* object) {
  return Owned<T>(static_cast<T*>(g_object_ref(object)));
}

using OwnedVariant = std::unique_ptr<GVariant, FreeWith<g_variant_unref>>;
using OwnedSurface = std::unique_ptr<cairo_surface_t, FreeWith<cairo_surface_destroy>>;
using OwnedCairo = std::unique_ptr<cairo_t, FreeWith<cairo_destroy>>;
using OwnedRegion = std::unique_ptr<cairo_region_t, FreeWith<cairo_region_destroy>>;

// A widget this code destroys when done with it: a top-level, or a widget taken out of its
// container. The handle's own reference keeps the pointer valid until then.
using OwnedWidget = std::unique_ptr<GtkWidget, FreeWith<gtk_widget_destroy, g_object_unref>>;

// Takes `widget` into an OwnedWidget: a floating reference is sunk, otherwise one is added
// beside the container's or GTK's list of top-levels.
inline OwnedWidget OwnWidget(GtkWidget* widget) {
  return OwnedWidget(GTK_WIDGET(g_object_ref_sink(widget)));
}

// --- D-Bus ---

inline void CloseConnection(GDBusConnection* connection) {
  g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
}
// A private bus connection, closed when its owner lets it go; the bus then releases its names.
using PrivateConnection =
    std::unique_ptr<GDBusConnection, FreeWith<CloseConnection, g_object_unref>>;

// A cancellable that is cancelled when it goes, so that no pending call reaches its owner.
using CancelledOnDrop =
    std::unique_ptr<GCancellable, FreeWith<g_cancellable_cancel, g_object_unref>>;

// Unexports object `id` from the connection, then drops the reference the handle held.
struct UnregisterObject {
  guint id = 0;
  void operator()(GDBusConnection* connection) const {
    g_dbus_connection_unregister_object(connection, id);
    g_object_unref(connection);
  }
};
// An object exported on a connection, unexported when it goes; it keeps the connection alive
// until then. GDBus answers calls that were already queued for it with an error instead of
// handing them to the vtable.
using ObjectRegistration = std::unique_ptr<GDBusConnection, UnregisterObject>;

// Takes `id`, as g_dbus_connection_register_object returned it on `connection`, into a handle;
// a failed registration (0) gives an empty one.
inline ObjectRegistration OwnRegistration(GDBusConnection* connection, guint id) {
  if (id == 0) return nullptr;
  return ObjectRegistration(G_DBUS_CONNECTION(g_object_ref(connection)), UnregisterObject{id});
}

// --- Ids ---

// An id that GLib handed out for something it keeps on our behalf (a main-loop source, a bus
// name owned or watched), given back through `Release` when the handle goes or is reset, after
// which GLib calls none of its callbacks. Zero is no id.
template <auto Release>
class OwnedId {
 public:
  OwnedId() = default;
  explicit OwnedId(guint id) : id_(id) {}
  ~OwnedId() { reset(); }
  OwnedId(OwnedId&& other) noexcept : id_(other.release()) {}
  OwnedId& operator=(OwnedId&& other) noexcept {
    reset(other.release());
    return *this;
  }

  explicit operator bool() const { return id_ != 0; }
  void reset(guint id = 0) {
    if (const guint old = std::exchange(id_, id); old != 0) Release(old);
  }
  // Forgets the id without giving it back. A source's callback that returns G_SOURCE_REMOVE
  // calls this first: GLib removes the source itself, and may hand its id out again.
  guint release() { return std::exchange(id_, 0); }

 private:
  guint id_ = 0;
};

using SourceId = OwnedId<g_source_remove>;
using BusNameOwnership = OwnedId<g_bus_unown_name>;
using BusNameWatch = OwnedId<g_bus_unwatch_name>;

// --- Signal handlers ---

// Disconnects handler `id` from the instance a weak reference points to, when both are still
// there, then frees the reference.
struct DisconnectHandler {
  gulong id = 0;
  void operator()(GWeakRef* instance) const {
    Owned<GObject> object(static_cast<GObject*>(g_weak_ref_get(instance)));
    if (object && id != 0 && g_signal_handler_is_connected(object.get(), id)) {
      g_signal_handler_disconnect(object.get(), id);
    }
    g_weak_ref_clear(instance);
    delete instance;
  }
};

// A signal handler, disconnected when this guard goes. The guard holds its instance weakly: it
// keeps no object alive (the object's own data may hold the guard), and it minds neither an
// instance that went first nor one whose destruction already dropped its handlers. GLib tracks a
// weak reference by its address, so it lives on the heap and moves with the guard.
class SignalConnection {
 public:
  SignalConnection() = default;
  // `destroy_data`, when given, frees `data` once the handler is gone.
  SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data,
                   GClosureNotify destroy_data = nullptr)
      : instance_(new GWeakRef,
                  DisconnectHandler{g_signal_connect_data(instance, signal, callback, data,
                                                          destroy_data, GConnectFlags(0))}) {
    g_weak_ref_init(instance_.get(), instance);
  }

 private:
  std::unique_ptr<GWeakRef, DisconnectHandler> instance_;
};

}  // namespace platform::gtk
