// X11-only requests of the GTK backend (gtk_x11.h).
#include "platform/gtk/gtk_x11.h"

#include <vector>

#include <X11/extensions/shape.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include "platform/gtk/gtk_owned.h"

namespace platform::gtk::x11 {
namespace {

// Runs `request` on the widget's X window, once it has one, with X errors trapped: a window
// going meanwhile is no error of ours.
template <typename Request>
void OnXWindow(GtkWidget* widget, Request request) {
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return;
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  gdk_x11_display_error_trap_push(display);
  request(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window));
  gdk_x11_display_error_trap_pop_ignored(display);
}

void WaitForWindowManager(GtkWidget* widget, bool (*done)(Display*, Window)) {
  OnXWindow(widget, [done](Display* display, Window xid) {
    const gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
    while (!done(display, xid) && g_get_monotonic_time() < deadline) g_usleep(1000);
  });
}

// Showing a window takes effect at once on the original platform, and the product relies on
// it: a hand-over lets the old main window go right after showing the new one, and the screen
// must never be left without either.
bool IsOnScreen(Display* display, Window xid) {
  XWindowAttributes attributes{};
  return !XGetWindowAttributes(display, xid, &attributes) || attributes.map_state == IsViewable;
}

// Hiding likewise: a window shown again before the window manager has let go of it would have
// the states it asks for (maximized, full screen) wiped by the window manager's own clean-up.
bool IsWithdrawn(Display* display, Window xid) {
  const Atom wm_state = XInternAtom(display, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, xid, wm_state, 0, 1, False, wm_state, &type, &format, &count,
                         &remaining, &data) != Success) {
    return true;
  }
  const bool withdrawn = type == None || count == 0 || format != 32 ||
                         *reinterpret_cast<long*>(data) == WithdrawnState;
  if (data) XFree(data);
  return withdrawn;
}

}  // namespace

bool IsX11(GtkWidget* widget) {
  return GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget));
}

void SetDeviceShape(GtkWidget* window, ShapeKind kind, const cairo_region_t* shape) {
  std::vector<XRectangle> rects(cairo_region_num_rectangles(shape));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(shape, static_cast<int>(i), &r);
    rects[i] = {static_cast<short>(r.x), static_cast<short>(r.y),
                static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)};
  }
  const int cut = kind == ShapeKind::kInput ? ShapeInput : ShapeBounding;
  const int whole = kind == ShapeKind::kInput ? ShapeBounding : ShapeInput;
  OnXWindow(window, [&](Display* display, Window xid) {
    XShapeCombineMask(display, xid, whole, 0, 0, None, ShapeSet);
    XShapeCombineRectangles(display, xid, cut, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, Unsorted);
  });
}

void AwaitOnScreen(GtkWidget* window) {
  WaitForWindowManager(window, IsOnScreen);
}

void AwaitWithdrawn(GtkWidget* window) {
  WaitForWindowManager(window, IsWithdrawn);
}

void PaintNow(GtkWidget* window, const std::function<void(cairo_t*)>& paint) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  OnXWindow(window, [&](Display* display, Window xid) {
    // Made and let go of inside the trap, as the surface's clean-up talks to the X server too.
    const int scale = gdk_window_get_scale_factor(gdk_window);
    OwnedSurface target(cairo_xlib_surface_create(
        display, xid, GDK_VISUAL_XVISUAL(gdk_window_get_visual(gdk_window)),
        gdk_window_get_width(gdk_window) * scale, gdk_window_get_height(gdk_window) * scale));
    cairo_surface_set_device_scale(target.get(), scale, scale);
    paint(OwnedCairo(cairo_create(target.get())).get());
    target.reset();
    XFlush(display);
  });
}

guint32 ServerTime(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  return gdk_window && GDK_IS_X11_WINDOW(gdk_window) ? gdk_x11_get_server_time(gdk_window)
                                                     : GDK_CURRENT_TIME;
}

}  // namespace platform::gtk::x11
