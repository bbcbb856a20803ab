#!/usr/bin/python3
"""A stand-in for the launcher window, to check the end-to-end harness on its own.

It shows what the launcher scenarios look for and nothing more: an undecorated 1257 x 877
window titled "Kelvarin" with per-pixel alpha, centred in the work area the way the launcher
centres itself, whose top 22 rows are fully transparent (the mouse passes through them) and
whose body is opaque with the frame of a dark panel; a left-button press on the body moves the
window; keys never close it; a close request from the window manager ends it with status 0.

When a test passes the harness with this stand-in but fails with the real program, the fault
lies in the program.
"""

import sys

import cairo
import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

WIDTH, HEIGHT = 1257, 877
ADJUSTED_WIDTH, ADJUSTED_HEIGHT = WIDTH + 6, HEIGHT + 29
TRANSPARENT_ROWS = 22
BODY = (0.45, 0.30, 0.15)
FRAME = (44 / 255, 61 / 255, 93 / 255)
FRAME_RECT = (361, 306, 662, 430)  # the panel's frame line around the page
PAGE_RECT = (363, 308, 658, 426)


def half_toward_zero(value):
    return -(-value // 2) if value < 0 else value // 2


def main():
    window = Gtk.Window(title="Kelvarin")
    window.set_decorated(False)
    window.set_resizable(False)
    window.set_app_paintable(True)
    window.set_visual(window.get_screen().get_rgba_visual())
    window.set_size_request(WIDTH, HEIGHT)
    window.set_geometry_hints(None, Gdk.Geometry(), Gdk.WindowHints.USER_POS)
    work_area = Gdk.Display.get_default().get_primary_monitor().get_workarea()
    window.move(work_area.x + half_toward_zero(work_area.width - ADJUSTED_WIDTH),
                work_area.y + half_toward_zero(work_area.height - ADJUSTED_HEIGHT))

    def on_draw(_widget, context):
        context.set_operator(cairo.OPERATOR_SOURCE)
        context.set_source_rgba(0, 0, 0, 0)
        context.paint()
        context.set_source_rgb(*BODY)
        context.rectangle(0, TRANSPARENT_ROWS, WIDTH, HEIGHT - TRANSPARENT_ROWS)
        context.fill()
        context.set_source_rgb(*FRAME)
        context.rectangle(*FRAME_RECT)
        context.fill()
        context.set_source_rgb(1, 1, 1)
        context.rectangle(*PAGE_RECT)
        context.fill()
        return True

    def apply_shapes(widget, *_args):
        body = cairo.Region(cairo.RectangleInt(0, TRANSPARENT_ROWS, WIDTH,
                                               HEIGHT - TRANSPARENT_ROWS))
        widget.input_shape_combine_region(body)
        if not widget.get_screen().is_composited():
            widget.get_window().shape_combine_region(body, 0, 0)

    def on_press(widget, event):
        if event.button == 1:
            widget.begin_move_drag(event.button, int(event.x_root), int(event.y_root),
                                   event.time)
        return True

    window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)
    window.connect("draw", on_draw)
    window.connect("map-event", apply_shapes)
    window.connect("button-press-event", on_press)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
