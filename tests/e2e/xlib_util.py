#!/usr/bin/python3
"""The few X11 requests that no command-line tool makes, through libX11 with ctypes.

- Painting the root window with a solid colour that a compositing manager also shows:
  xcompmgr paints the desktop from the pixmap named by _XROOTPMAP_ID and falls back to grey
  without it, so `xsetroot -solid` alone is not enough once it runs.
- Asking who owns a selection, e.g. _NET_WM_CM_S0, which a compositing manager holds.

Run as a command by the session script:
    xlib_util.py root-colour '#3050a0'
    xlib_util.py wait-selection _NET_WM_CM_S0 [--timeout SECONDS]
"""

import argparse
import ctypes
import sys
import time

_PIXMAP_ATOM = 20  # XA_PIXMAP
_PROP_MODE_REPLACE = 0
_RETAIN_PERMANENT = 1

# libX11 with the prototypes of the calls made here; other test helpers add theirs to it.
libx11 = ctypes.CDLL("libX11.so.6")
libx11.XOpenDisplay.restype = ctypes.c_void_p
libx11.XOpenDisplay.argtypes = [ctypes.c_char_p]
libx11.XCloseDisplay.argtypes = [ctypes.c_void_p]
libx11.XDefaultRootWindow.restype = ctypes.c_ulong
libx11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
libx11.XDefaultScreen.argtypes = [ctypes.c_void_p]
libx11.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
libx11.XInternAtom.restype = ctypes.c_ulong
libx11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
libx11.XGetSelectionOwner.restype = ctypes.c_ulong
libx11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XCreatePixmap.restype = ctypes.c_ulong
libx11.XCreatePixmap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint,
                               ctypes.c_uint]
libx11.XCreateGC.restype = ctypes.c_void_p
libx11.XCreateGC.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_void_p]
libx11.XFreeGC.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
libx11.XSetForeground.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
libx11.XFillRectangle.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int,
                                ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
libx11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
libx11.XSetWindowBackgroundPixmap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
libx11.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XSetCloseDownMode.argtypes = [ctypes.c_void_p, ctypes.c_int]


class Display:
    """A connection to $DISPLAY, closed on leaving the `with` block."""

    def __enter__(self):
        self.handle = libx11.XOpenDisplay(None)
        if not self.handle:
            raise RuntimeError("cannot open the X display")
        self.root = libx11.XDefaultRootWindow(self.handle)
        return self

    def __exit__(self, *exc):
        libx11.XCloseDisplay(self.handle)

    def atom(self, name):
        return libx11.XInternAtom(self.handle, name.encode(), 0)

    def selection_owner(self, name):
        """The window that owns the selection, 0 for none."""
        return libx11.XGetSelectionOwner(self.handle, self.atom(name))

    def set_root_colour(self, rgb):
        """Fill the root window with one colour, for the bare server and for compositors.

        The 1x1 pixmap tiles the root; it outlives this connection (RetainPermanent), as
        the pixmaps of every wallpaper setter do, so that _XROOTPMAP_ID stays valid.
        """
        pixmap = libx11.XCreatePixmap(self.handle, self.root, 1, 1,
                                    libx11.XDefaultDepth(self.handle,
                                                       libx11.XDefaultScreen(self.handle)))
        gc = libx11.XCreateGC(self.handle, pixmap, 0, None)
        libx11.XSetForeground(self.handle, gc, rgb)  # a TrueColor pixel is 0xRRGGBB
        libx11.XFillRectangle(self.handle, pixmap, gc, 0, 0, 1, 1)
        libx11.XFreeGC(self.handle, gc)
        value = ctypes.c_ulong(pixmap)
        for name in ("_XROOTPMAP_ID", "ESETROOT_PMAP_ID"):
            libx11.XChangeProperty(self.handle, self.root, self.atom(name), _PIXMAP_ATOM, 32,
                                 _PROP_MODE_REPLACE, ctypes.byref(value), 1)
        libx11.XSetWindowBackgroundPixmap(self.handle, self.root, pixmap)
        libx11.XClearWindow(self.handle, self.root)
        libx11.XSetCloseDownMode(self.handle, _RETAIN_PERMANENT)


def parse_colour(text):
    """'#rrggbb' -> 0xRRGGBB."""
    if len(text) != 7 or not text.startswith("#"):
        raise ValueError(f"expected #rrggbb, got {text!r}")
    return int(text[1:], 16)


def selection_owned(name):
    with Display() as display:
        return display.selection_owner(name) != 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    colour = commands.add_parser("root-colour", help="paint the root window one colour")
    colour.add_argument("colour", help="#rrggbb")
    wait = commands.add_parser("wait-selection", help="wait until a selection has an owner")
    wait.add_argument("selection")
    wait.add_argument("--timeout", type=float, default=20.0)
    args = parser.parse_args(argv)

    if args.command == "root-colour":
        with Display() as display:
            display.set_root_colour(parse_colour(args.colour))
        return 0
    deadline = time.monotonic() + args.timeout
    while not selection_owned(args.selection):
        if time.monotonic() > deadline:
            print(f"no owner of {args.selection} after {args.timeout:g} s", file=sys.stderr)
            return 1
        time.sleep(0.05)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
