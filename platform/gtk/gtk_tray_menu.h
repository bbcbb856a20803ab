// A tray icon's menu: one GtkMenu, which the XEmbed stand-in pops up itself and which
// libdbusmenu exports over com.canonical.dbusmenu for StatusNotifier hosts (gtk_tray.cc).
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/desktop_backend.h"
#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {

class TrayMenu {
 public:
  // `chosen` gets the command of each entry the user chooses.
  explicit TrayMenu(std::function<void(int command)> chosen);
  // Stops serving the menu first, then takes it down.
  ~TrayMenu();
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // Builds the menu, or gives the entries of the one it has their new texts and check marks.
  void Set(const std::vector<TrayMenuItem>& items);
  GtkMenu* menu() const { return GTK_MENU(menu_.get()); }

  // The menu's object path, the item's Menu property.
  const std::string& path() const { return path_; }
  // Serves the menu at path() on the item's own bus connection. libdbusmenu's server exports it
  // on the process's shared session connection, and hosts ask the item's connection (the name
  // it registered), so calls to path() there are passed to the server and its signals back.
  void ServeOn(GDBusConnection* item_connection);

 private:
  // Hands the menu's entries to the library's server.
  void ExportEntries();
  static void OnActivate(GtkMenuItem* item, gpointer self);
  static void OnSharedBus(GObject* source, GAsyncResult* result, gpointer self);

  std::function<void(int)> chosen_;
  const std::string path_;
  Owned<GObject> server_;  // the library's DbusmenuServer; goes after the menu it follows
  OwnedWidget menu_;
  std::vector<TrayMenuItem> items_;
  std::vector<GtkWidget*> entries_;  // the menu's children, one for each of items_
  bool updating_ = false;            // check marks set by Set() choose nothing

  Owned<GDBusConnection> item_connection_;
  CancelledOnDrop bus_lookup_;
  guint filter_ = 0;
  guint signals_ = 0;
  Owned<GDBusConnection> shared_connection_;
};

}  // namespace platform::gtk
