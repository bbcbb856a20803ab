// Wayland-only requests of the GTK backend (gtk_wayland.h).
#include "platform/gtk/gtk_wayland.h"

#include <gdk/gdkwayland.h>

#include <utility>
#include <vector>

#include "platform/api/log.h"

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

// The shown top-levels transient for `window` (its boxes: a notice, a question), in GTK's order.
std::vector<GtkWindow*> ShownTransientsOf(GtkWindow* window) {
  std::vector<GtkWindow*> transients;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    auto* toplevel = GTK_WINDOW(item->data);
    if (gtk_window_get_transient_for(toplevel) == window &&
        gtk_widget_get_mapped(GTK_WIDGET(toplevel))) {
      transients.push_back(toplevel);
    }
  }
  g_list_free(toplevels);
  return transients;
}

// Unmaps and maps the top-level: its xdg_toplevel role ends and a new one begins, which a
// compositor shows as it shows any new window. Widgets, views and content stay; the size and
// the maximized or full-screen state that GTK asks for at the map are the ones it had. Its boxes
// are mapped anew after it, so that they stay over it.
void MapAnew(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(widget));
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  const std::vector<GtkWindow*> transients = ShownTransientsOf(window);
  for (GtkWindow* transient : transients) gtk_widget_hide(GTK_WIDGET(transient));
  gtk_widget_hide(widget);
  if (state & GDK_WINDOW_STATE_FULLSCREEN) {
    gtk_window_fullscreen(window);
  } else if (state & GDK_WINDOW_STATE_MAXIMIZED) {
    gtk_window_maximize(window);
  } else {
    gtk_window_resize(window, width, height);
  }
  gtk_window_deiconify(window);
  gtk_widget_show(widget);
  for (GtkWindow* transient : transients) gtk_widget_show(GTK_WIDGET(transient));
}

}  // namespace

bool IsWayland(GtkWidget* widget) {
  return GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(widget));
}

void DrawsOwnDecorations(GtkWindow* window) {
  auto announce = +[](GtkWidget* widget, gpointer) {
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    if (GDK_IS_WAYLAND_WINDOW(gdk_window)) gdk_wayland_window_announce_csd(gdk_window);
  };
  if (gtk_widget_get_realized(GTK_WIDGET(window))) announce(GTK_WIDGET(window), nullptr);
  g_signal_connect(window, "realize", G_CALLBACK(announce), nullptr);
}

void UseAppId(const char* app_id) {
  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) g_set_prgname(app_id);
}

void Present(GtkWindow* window, const std::string& token, bool was_drawn) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return;
  if (was_drawn && gtk_widget_get_mapped(GTK_WIDGET(window)) &&
      !gdk_wayland_display_query_registry(display, "xdg_activation_v1")) {
    static bool told = false;
    if (!std::exchange(told, true)) {
      LogLine(
          {"the compositor offers no xdg-activation: a window brought to the front is mapped "
           "anew, since it may be minimized and cannot be raised or unminimized otherwise"});
    }
    MapAnew(window);
  }
  // GDK hands the display's startup notification id to the next activation and forgets it.
  if (!token.empty()) gdk_wayland_display_set_startup_notification_id(display, token.c_str());
  gtk_window_present(window);
}

void CommitFirstFrameNow(GtkWidget* window, const std::function<bool()>& drawn) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (!GDK_IS_WAYLAND_WINDOW(gdk_window) || !gtk_widget_get_mapped(window)) return;
  wl_display* display = gdk_wayland_display_get_wl_display(gdk_window_get_display(gdk_window));
  const gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
  gdk_window_invalidate_rect(gdk_window, nullptr, TRUE);
  // GDK holds a new surface's updates until the first configure has come, and paints nothing
  // before; each round trip reads what the compositor has sent.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(gdk_window, TRUE);
  while (!drawn() && g_get_monotonic_time() < deadline && wl_display_roundtrip(display) >= 0) {
    gdk_window_process_updates(gdk_window, TRUE);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!drawn()) return;  // the frame clock's next paint shows it
  // GDK commits a drawn frame in the frame clock's after-paint, and then waits for the
  // compositor's frame callback before it paints the next one.
  g_signal_emit_by_name(gdk_window_get_frame_clock(gdk_window), "after-paint");
  wl_display_flush(display);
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
