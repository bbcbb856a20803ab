// The tray icon's XEmbed stand-in (gtk_xembed_icon.h). GtkStatusIcon is deprecated with XEmbed
// itself, and still the one way to reach those trays.
#include "platform/gtk/gtk_xembed_icon.h"

#include <gdk/gdkx.h>

#include <utility>

#include "platform/api/message.h"

namespace platform::gtk {
namespace {

XEmbedIcon& Of(gpointer self) {
  return *static_cast<XEmbedIcon*>(self);
}

}  // namespace

XEmbedIcon::XEmbedIcon(GdkPixbuf* icon, const std::string& title, const std::string& tooltip,
                       std::function<void(unsigned)> clicked, std::function<void()> docking_changed,
                       std::function<GtkMenu*()> menu)
    : clicked_(std::move(clicked)),
      docking_changed_(std::move(docking_changed)),
      menu_(std::move(menu)) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  status_icon_.reset(gtk_status_icon_new_from_pixbuf(icon));
  gtk_status_icon_set_title(status_icon_.get(), title.c_str());
  if (!tooltip.empty()) gtk_status_icon_set_tooltip_text(status_icon_.get(), tooltip.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  // GtkStatusIcon reports its primary click on the button press; it stands for a whole click.
  handlers_.emplace_back(
      status_icon_.get(), "activate",
      G_CALLBACK(+[](GtkStatusIcon*, gpointer self) { Of(self).clicked_(WM_LBUTTONUP); }), this);
  handlers_.emplace_back(
      status_icon_.get(), "popup-menu",
      G_CALLBACK(+[](GtkStatusIcon* status_icon, guint button, guint time, gpointer self) {
        Of(self).clicked_(WM_RBUTTONUP);
        GtkMenu* menu = Of(self).menu_();
        if (!menu) return;
        // Placed by the icon, as the tray expects of its icons' menus.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_menu_popup(menu, nullptr, nullptr, gtk_status_icon_position_menu, status_icon, button,
                       time);
        G_GNUC_END_IGNORE_DEPRECATIONS
      }),
      this);
  handlers_.emplace_back(
      status_icon_.get(), "notify::embedded",
      G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { Of(self).docking_changed_(); }), this);
}

XEmbedIcon::~XEmbedIcon() {
  // Hiding it must not report back: the handlers go first.
  handlers_.clear();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_status_icon_set_visible(status_icon_.get(), FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

bool XEmbedIcon::IsAvailable() {
  return GDK_IS_X11_DISPLAY(gdk_display_get_default());
}

bool XEmbedIcon::IsDocked() const {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return gtk_status_icon_is_embedded(status_icon_.get());
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace platform::gtk
