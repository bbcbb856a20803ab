// The tray icon's XEmbed stand-in: a GtkStatusIcon, which docks in the notification area of older
// panels, shown while no StatusNotifierWatcher shows the item (gtk_tray.cc). XEmbed is X11's own.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {

class XEmbedIcon {
 public:
  // `clicked` gets the original platform's mouse message of a click (WM_LBUTTONUP for the primary
  // one, WM_RBUTTONUP for a context-menu request); `docking_changed` is called whenever a tray
  // docks the icon or lets it go. A context-menu request pops up the icon's `menu` when it has
  // one then.
  XEmbedIcon(GdkPixbuf* icon, const std::string& title, const std::string& tooltip,
             std::function<void(unsigned mouse_message)> clicked,
             std::function<void()> docking_changed, std::function<GtkMenu*()> menu);
  // Takes the icon off the tray without reporting it.
  ~XEmbedIcon();
  XEmbedIcon(const XEmbedIcon&) = delete;
  XEmbedIcon& operator=(const XEmbedIcon&) = delete;

  // Whether the display has XEmbed trays at all: X11's do, Wayland's do not.
  static bool IsAvailable();

  // Whether a tray has docked the icon.
  bool IsDocked() const;

 private:
  std::function<void(unsigned)> clicked_;
  std::function<void()> docking_changed_;
  std::function<GtkMenu*()> menu_;
  Owned<GtkStatusIcon> status_icon_;
  std::vector<SignalConnection> handlers_;
};

}  // namespace platform::gtk
