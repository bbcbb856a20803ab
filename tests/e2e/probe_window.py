#!/usr/bin/python3
"""A plain undecorated window at a given place, for end-to-end tests.

As a probe it lies beneath the program under test and appends every mouse button press it
receives to a file, one JSON object a line ({"button": 1, "x": .., "y": ..} in root
coordinates), which proves that a click passed through the program's window.

As a panel (--strut) it is a dock that reserves the given edges of the screen, so that the
window manager shrinks the work area (_NET_WORKAREA) by them.
"""

import argparse
import json
import re
import subprocess
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, Gtk  # noqa: E402


def parse_geometry(text):
    match = re.fullmatch(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", text)
    if not match:
        raise argparse.ArgumentTypeError(f"expected WxH+X+Y, got {text!r}")
    return tuple(int(part) for part in match.groups())


def parse_strut(text):
    parts = [int(part) for part in text.split(",")]
    if len(parts) != 4 or min(parts) < 0:
        raise argparse.ArgumentTypeError(f"expected LEFT,RIGHT,TOP,BOTTOM, got {text!r}")
    return parts


def set_struts(window, strut, screen_size):
    """Sets _NET_WM_STRUT and _NET_WM_STRUT_PARTIAL, each strut spanning its whole edge."""
    left, right, top, bottom = strut
    width, height = screen_size
    partial = [left, right, top, bottom,
               0, height - 1, 0, height - 1, 0, width - 1, 0, width - 1]
    xid = str(GdkX11.X11Window.get_xid(window.get_window()))
    Gdk.Display.get_default().flush()
    for name, values in (("_NET_WM_STRUT", strut), ("_NET_WM_STRUT_PARTIAL", partial)):
        subprocess.run(["xprop", "-id", xid, "-f", name, "32c", "-set", name,
                        ",".join(str(value) for value in values)], check=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--geometry", type=parse_geometry, required=True, help="WxH+X+Y")
    parser.add_argument("--title", required=True)
    parser.add_argument("--colour", default="#c03030")
    parser.add_argument("--presses", help="file to which each button press is appended")
    parser.add_argument("--below", action="store_true", help="keep below other windows")
    parser.add_argument("--strut", type=parse_strut, help="LEFT,RIGHT,TOP,BOTTOM: be a panel")
    args = parser.parse_args(argv)

    width, height, x, y = args.geometry
    window = Gtk.Window(title=args.title)
    window.set_decorated(False)
    window.set_resizable(False)
    window.set_default_size(width, height)
    window.set_size_request(width, height)
    window.move(x, y)
    window.set_keep_below(args.below)
    window.set_accept_focus(False)
    window.set_focus_on_map(False)
    if args.strut:
        window.set_type_hint(Gdk.WindowTypeHint.DOCK)
    css = Gtk.CssProvider()
    css.load_from_data(f"window {{ background-color: {args.colour}; }}".encode())
    window.get_style_context().add_provider(css, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)

    def on_press(_widget, event):
        if args.presses:
            with open(args.presses, "a", encoding="utf-8") as presses:
                presses.write(json.dumps({"button": event.button, "x": round(event.x_root),
                                          "y": round(event.y_root)}) + "\n")
        return True

    window.connect("button-press-event", on_press)
    window.connect("destroy", Gtk.main_quit)
    window.realize()
    if args.strut:
        screen = window.get_screen()
        set_struts(window, args.strut, (screen.get_width(), screen.get_height()))
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
