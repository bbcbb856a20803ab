// Wayland-only requests of the GTK backend (gtk_wayland.h).
#include "platform/gtk/gtk_wayland.h"

#include <gdk/gdkwayland.h>

namespace platform::gtk::wayland {
namespace {

// How long a leaving top-level waits for its successor's first frame at most.
constexpr guint kSuccessorPatienceMs = 1000;

// A top-level kept on screen by DestroyOnceShown; deleting it destroys the window.
struct Leaving {
  OwnedWidget window;
  bool arriving_drawn = false;
  SignalConnection drawn;
  SignalConnection painted;
  SignalConnection unmapped;
  SourceId deadline;
};

gboolean OnArrivingDrawn(GtkWidget*, cairo_t*, Leaving* leaving) {
  leaving->arriving_drawn = true;
  return FALSE;
}

// GDK commits a drawn frame in the frame clock's after-paint.
void OnArrivingPainted(GdkFrameClock*, Leaving* leaving) {
  if (leaving->arriving_drawn) delete leaving;
}

void OnArrivingUnmapped(GtkWidget*, Leaving* leaving) {
  delete leaving;
}

gboolean OnSuccessorLate(gpointer leaving) {
  static_cast<Leaving*>(leaving)->deadline.release();
  delete static_cast<Leaving*>(leaving);
  return G_SOURCE_REMOVE;
}

}  // namespace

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

void DestroyOnceShown(OwnedWidget leaving, GtkWidget* arriving) {
  GdkWindow* window = gtk_widget_get_window(leaving.get());
  GdkFrameClock* clock = gtk_widget_get_frame_clock(arriving);
  if (!IsWayland(leaving.get()) || !gtk_widget_get_mapped(leaving.get()) || !window || !clock) {
    return;
  }
  // Its last frame stays: nothing the window's children leave behind is painted or committed.
  gdk_window_freeze_updates(window);
  auto* kept = new Leaving();
  kept->window = std::move(leaving);
  kept->drawn = SignalConnection(arriving, "draw", G_CALLBACK(OnArrivingDrawn), kept);
  kept->painted = SignalConnection(clock, "after-paint", G_CALLBACK(OnArrivingPainted), kept);
  kept->unmapped = SignalConnection(arriving, "unmap", G_CALLBACK(OnArrivingUnmapped), kept);
  kept->deadline = SourceId(g_timeout_add(kSuccessorPatienceMs, OnSuccessorLate, kept));
}

}  // namespace platform::gtk::wayland
