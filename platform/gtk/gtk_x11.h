// What the GTK backend asks of X11 itself, where GDK offers nothing of its kind: shapes in device
// pixels, waits for the window manager, a first frame painted straight onto the window, and the
// X server's present time. Each does nothing (or answers GDK_CURRENT_TIME) for a widget whose
// window is not an X11 window, so the windowing-system-neutral code calls them unconditionally.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace platform::gtk::x11 {

// Whether the widget is on an X11 display.
bool IsX11(GtkWidget* widget);

// Which of a window's two shapes SetDeviceShape cuts.
enum class ShapeKind { kInput, kBounding };

// Cuts the top-level to `shape` in device pixels, for input or for drawing, and gives the other
// kind the whole window. GDK takes shapes in logical pixels only, which on a scaled desktop would
// make whole blocks of pixels take or miss the mouse.
void SetDeviceShape(GtkWidget* window, ShapeKind kind, const cairo_region_t* shape);

// Wait, for a second at most, until the window manager has put the top-level on the screen, or
// has let go of it. The X server is asked directly, without dispatching events, so that no
// handler of the product runs in the middle of showing or hiding a window.
void AwaitOnScreen(GtkWidget* window);
void AwaitWithdrawn(GtkWidget* window);

// Runs `paint` on a cairo context drawing straight onto the top-level's X window (logical
// pixels, device scale the window's) and flushes it to the server, without waiting for GDK's
// next paint cycle.
void PaintNow(GtkWidget* window, const std::function<void(cairo_t*)>& paint);

// The X server's present time, for requests that arrive without an input event of ours.
guint32 ServerTime(GtkWidget* window);

}  // namespace platform::gtk::x11
