// Wayland-only requests of the GTK backend (gtk_wayland.h).
#include "platform/gtk/gtk_wayland.h"

#include <gdk/gdkwayland.h>

namespace platform::gtk::wayland {

bool IsWayland(GtkWidget* widget) {
  return GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(widget));
}

void UseAppId(const char* app_id) {
  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) g_set_prgname(app_id);
}

void Present(GtkWindow* window, const std::string& token) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return;
  // GDK hands the display's startup notification id to the next activation and forgets it.
  if (!token.empty()) gdk_wayland_display_set_startup_notification_id(display, token.c_str());
  gtk_window_present(window);
}

}  // namespace platform::gtk::wayland
