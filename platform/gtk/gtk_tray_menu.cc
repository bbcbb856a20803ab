#include "platform/gtk/gtk_tray_menu.h"

#include <libdbusmenu-glib/server.h>
#include <libdbusmenu-gtk/parser.h>

#include <algorithm>
#include <utility>

namespace platform::gtk {
namespace {

constexpr char kMenuInterface[] = "com.canonical.dbusmenu";

std::string NewMenuPath() {
  static unsigned menus_made = 0;
  return "/MenuBar/" + std::to_string(++menus_made);
}

// What the item connection's filter needs, shared with the calls on their way: the filter runs
// in GDBus's worker thread and may still run while the menu goes.
struct Route {
  std::string path;
  Owned<GDBusConnection> item_connection;
  Owned<GDBusConnection> shared_connection;
};

// A call of a host on its way to the library's server, and the call's answer on its way back.
struct ForwardedCall {
  std::shared_ptr<const Route> route;
  Owned<GDBusMessage> call;
};

void SendAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ForwardedCall> forwarded(static_cast<ForwardedCall*>(data));
  g_autoptr(GError) error = nullptr;
  Owned<GDBusMessage> reply(
      g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(source), result, &error));
  GDBusMessage* call = forwarded->call.get();
  if (g_dbus_message_get_flags(call) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) return;
  Owned<GDBusMessage> answer;
  if (!reply) {
    answer.reset(g_dbus_message_new_method_error_literal(call, "org.freedesktop.DBus.Error.Failed",
                                                         error->message));
  } else if (g_dbus_message_get_message_type(reply.get()) == G_DBUS_MESSAGE_TYPE_ERROR) {
    answer.reset(g_dbus_message_new_method_error_literal(
        call, g_dbus_message_get_error_name(reply.get()), ""));
    g_dbus_message_set_body(answer.get(), g_dbus_message_get_body(reply.get()));
  } else {
    answer.reset(g_dbus_message_new_method_reply(call));
    g_dbus_message_set_body(answer.get(), g_dbus_message_get_body(reply.get()));
  }
  g_dbus_connection_send_message(forwarded->route->item_connection.get(), answer.get(),
                                 G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
}

// In the main thread: the same call, to the server on the shared connection.
gboolean ForwardCall(gpointer data) {
  auto* forwarded = static_cast<ForwardedCall*>(data);
  GDBusMessage* call = forwarded->call.get();
  GDBusConnection* shared = forwarded->route->shared_connection.get();
  Owned<GDBusMessage> copy(g_dbus_message_new_method_call(
      g_dbus_connection_get_unique_name(shared), forwarded->route->path.c_str(),
      g_dbus_message_get_interface(call), g_dbus_message_get_member(call)));
  g_dbus_message_set_body(copy.get(), g_dbus_message_get_body(call));
  g_dbus_connection_send_message_with_reply(shared, copy.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1,
                                            nullptr, nullptr, SendAnswer, forwarded);
  return G_SOURCE_REMOVE;
}

// In GDBus's worker thread: takes the calls to the menu's path out of the item connection's
// stream and hands them to the main thread; every other message goes on as it came.
GDBusMessage* TakeMenuCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                            gpointer data) {
  const auto& route = *static_cast<std::shared_ptr<const Route>*>(data);
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
      g_strcmp0(route->path.c_str(), g_dbus_message_get_path(message)) != 0) {
    return message;
  }
  g_main_context_invoke(nullptr, ForwardCall,
                        new ForwardedCall{route, Owned<GDBusMessage>(message)});
  return nullptr;
}

// The server's signals (a new layout, new properties), given again from the item connection.
void PassSignal(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                const gchar* signal, GVariant* parameters, gpointer data) {
  const auto& route = *static_cast<std::shared_ptr<const Route>*>(data);
  g_dbus_connection_emit_signal(route->item_connection.get(), nullptr, path, interface, signal,
                                parameters, nullptr);
}

void FreeRoute(gpointer data) {
  delete static_cast<std::shared_ptr<const Route>*>(data);
}

}  // namespace

TrayMenu::TrayMenu(std::function<void(int)> chosen)
    : chosen_(std::move(chosen)),
      path_(NewMenuPath()),
      menu_(GTK_WIDGET(g_object_ref_sink(gtk_menu_new()))) {}

TrayMenu::~TrayMenu() {
  if (filter_) g_dbus_connection_remove_filter(item_connection_.get(), filter_);
  if (signals_) g_dbus_connection_signal_unsubscribe(shared_connection_.get(), signals_);
}

void TrayMenu::Set(const std::vector<TrayMenuItem>& items) {
  const bool same_entries =
      !entries_.empty() && items.size() == items_.size() &&
      std::equal(items.begin(), items.end(), items_.begin(), [](const auto& a, const auto& b) {
        return a.command == b.command && a.check_item == b.check_item;
      });
  if (!same_entries) {
    for (GtkWidget* entry : entries_) gtk_widget_destroy(entry);
    entries_.clear();
    for (const TrayMenuItem& item : items) {
      GtkWidget* entry = item.check_item ? gtk_check_menu_item_new_with_label(item.text.c_str())
                                         : gtk_menu_item_new_with_label(item.text.c_str());
      g_signal_connect(entry, "activate", G_CALLBACK(OnActivate), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), entry);
      entries_.push_back(entry);
    }
  }
  updating_ = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    gtk_menu_item_set_label(GTK_MENU_ITEM(entries_[i]), items[i].text.c_str());
    if (items[i].check_item) {
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entries_[i]), items[i].checked);
    }
  }
  updating_ = false;
  items_ = items;
  if (!same_entries) {
    gtk_widget_show_all(menu_.get());
    if (server_) ExportEntries();
  }
}

void TrayMenu::ExportEntries() {
  // The library follows the menu's later changes (texts, check marks) by itself.
  Owned<DbusmenuMenuitem> root(dbusmenu_gtk_parse_menu_structure(menu_.get()));
  dbusmenu_server_set_root(DBUSMENU_SERVER(server_.get()), root.get());
}

void TrayMenu::OnActivate(GtkMenuItem* item, gpointer self) {
  TrayMenu& menu = *static_cast<TrayMenu*>(self);
  if (menu.updating_) return;
  const auto entry = std::find(menu.entries_.begin(), menu.entries_.end(), GTK_WIDGET(item));
  if (entry != menu.entries_.end())
    menu.chosen_(menu.items_[entry - menu.entries_.begin()].command);
}

void TrayMenu::ServeOn(GDBusConnection* item_connection) {
  if (item_connection_) return;
  item_connection_ = Ref(item_connection);
  // Made only now that a session bus is known to be there: the library looks for it at once.
  server_.reset(G_OBJECT(dbusmenu_server_new(path_.c_str())));
  if (!entries_.empty()) ExportEntries();
  bus_lookup_.reset(g_cancellable_new());
  g_bus_get(G_BUS_TYPE_SESSION, bus_lookup_.get(), OnSharedBus, this);
}

void TrayMenu::OnSharedBus(GObject*, GAsyncResult* result, gpointer self) {
  g_autoptr(GError) error = nullptr;
  Owned<GDBusConnection> shared(g_bus_get_finish(result, &error));
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || !shared) return;
  TrayMenu& menu = *static_cast<TrayMenu*>(self);
  // As for the item's own connection: losing the bus takes the menu away, never the program.
  g_dbus_connection_set_exit_on_close(shared.get(), FALSE);
  menu.shared_connection_ = std::move(shared);
  auto route = std::make_shared<const Route>(
      Route{menu.path_, Ref(menu.item_connection_.get()), Ref(menu.shared_connection_.get())});
  menu.signals_ = g_dbus_connection_signal_subscribe(
      menu.shared_connection_.get(),
      g_dbus_connection_get_unique_name(menu.shared_connection_.get()), kMenuInterface, nullptr,
      menu.path_.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, PassSignal,
      new std::shared_ptr<const Route>(route), FreeRoute);
  menu.filter_ = g_dbus_connection_add_filter(menu.item_connection_.get(), TakeMenuCalls,
                                              new std::shared_ptr<const Route>(route), FreeRoute);
}

}  // namespace platform::gtk
