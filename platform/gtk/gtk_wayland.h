// What the GTK backend does on Wayland itself, where GDK's windowing-system-neutral calls do not
// say enough: the desktop identity of the program's surfaces and bringing a window to the front
// through xdg-activation, or through a fresh map where the compositor has none. Each does nothing
// for a display or widget that is not Wayland's, so the neutral code calls them unconditionally.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/gtk/gtk_owned.h"

namespace platform::gtk::wayland {

// Whether the widget is on a Wayland display.
bool IsWayland(GtkWidget* widget);

// Makes `app_id` (the desktop entry's id) the app id of every top-level made from now on, so that
// docks group the windows under the entry. GDK takes it from the program name on Wayland.
void UseAppId(const char* app_id);

// Tells the compositor that the top-level, an undecorated one, draws its own decorations (none),
// from when it is realized. GTK 3 asks for the compositor's frame for every window that does not
// draw GTK's title bar, an undecorated one included, through KDE's server-decoration protocol
// (sway and KWin offer it). xdg-decoration is out of reach: its object is made for the window's
// xdg_toplevel, which GTK 3 keeps to itself; a compositor that offers only that protocol decides
// for itself how to frame a window that does not negotiate.
void DrawsOwnDecorations(GtkWindow* window);

// Brings the top-level to the front: shows it and asks the compositor to activate it with
// `token`, an xdg-activation token that came with the request (another start's, a tray host's).
// Without one GDK asks the compositor for a token of its own; a compositor that finds the request
// unearned marks the window as wanting attention instead of raising it.
// A compositor without xdg-activation can neither raise nor mark a window, and xdg-shell can
// neither say whether a window is minimized nor unminimize it: there a window that `was_drawn`
// (it has been on the screen since it was last mapped, and may be minimized now) is mapped anew,
// in its state and with its transient boxes over it, and the compositor shows it as any new
// window: unminimized and in front.
void Present(GtkWindow* window, const std::string& token, bool was_drawn);

// Puts the shown top-level's first frame on the screen now instead of in the frame clock's next
// paint, which comes only once the program is back in its main loop, after the slow first calls
// of the web engine. A surface may take a buffer only after the compositor's first configure:
// this waits for it (a second at most), draws the window and commits it, with its input region
// and buffer scale, as GDK commits any frame. `drawn` says whether the window's frame has been
// drawn. While it waits only GDK's own Wayland handlers run: the events they make stay queued for
// the main loop, so no handler of the program runs. Does nothing for a window not on Wayland.
void CommitFirstFrameNow(GtkWidget* window, const std::function<bool()>& drawn);

// Keeps `leaving`, a top-level the program is done with, on the screen with its last frame until
// `arriving` (shown, not drawn yet) has committed its first frame, or a second has passed, and
// then destroys it. A compositor shows a surface only once it has a frame, so a window that went
// at once could leave the desktop for a moment with neither. On another display, or with
// `leaving` not on screen, `leaving` is destroyed at once.
void DestroyOnceShown(OwnedWidget leaving, GtkWidget* arriving);

}  // namespace platform::gtk::wayland
