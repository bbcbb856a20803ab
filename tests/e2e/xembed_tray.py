#!/usr/bin/python3
"""An XEmbed notification area (a _NET_SYSTEM_TRAY manager) for end-to-end tests: the tray of
older panels, into which GtkStatusIcon docks when no StatusNotifierWatcher runs.

It owns _NET_SYSTEM_TRAY_S<screen>, says so with a MANAGER message on the root window, and
docks each icon that asks into a row of SIZE x SIZE slots in an override-redirect window at
--place. Docked icons go into its save-set, so that when it ends they fall back to the root
window, as they do when a panel crashes. It writes what it shows to --state (JSON, replaced
atomically on each change):
    {"icons": [4194311, ...]}  (the docked icons' windows, in the order they docked)
The file first appears once the selection is owned, so its existence means "ready".
"""

import argparse
import ctypes
import json
import os
import select
import signal
import sys

from xlib_util import libx11

_CLIENT_MESSAGE = 33
_DESTROY_NOTIFY = 17
_STRUCTURE_NOTIFY_MASK = 1 << 17
_CW_OVERRIDE_REDIRECT = 1 << 9
_CARDINAL = 6
_PROP_MODE_REPLACE = 0
_SYSTEM_TRAY_REQUEST_DOCK = 0
_XEMBED_EMBEDDED_NOTIFY = 0


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


# An XEvent as 24 longs. A client message holds its window at 4, message type at 5, format at 6
# and data.l at 7 to 11; a DestroyNotify holds the destroyed window at 5.
XEvent = ctypes.c_long * 24

libx11.XCreateWindow.restype = ctypes.c_ulong
libx11.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
                               ctypes.POINTER(XSetWindowAttributes)]
libx11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong]
libx11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(XEvent)]
libx11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
libx11.XPending.argtypes = [ctypes.c_void_p]
libx11.XConnectionNumber.argtypes = [ctypes.c_void_p]
libx11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
libx11.XAddToSaveSet.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_int]
libx11.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                   ctypes.c_uint, ctypes.c_uint]
libx11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class Tray:
    def __init__(self, display, x, y, size, slots, state_path):
        self.display, self.size, self.state_path = display, size, state_path
        self.root = libx11.XDefaultRootWindow(display)
        screen = libx11.XDefaultScreen(display)
        self.atom = lambda name: libx11.XInternAtom(display, name.encode(), 0)
        attributes = XSetWindowAttributes(override_redirect=1)
        self.window = libx11.XCreateWindow(display, self.root, x, y, size * slots, size, 0, 0, 1,
                                           None, _CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
        for name, value in (("_NET_SYSTEM_TRAY_ORIENTATION", 0),
                            ("_NET_SYSTEM_TRAY_ICON_SIZE", size)):
            data = ctypes.c_long(value)
            libx11.XChangeProperty(display, self.window, self.atom(name), _CARDINAL, 32,
                                   _PROP_MODE_REPLACE, ctypes.byref(data), 1)
        libx11.XMapRaised(display, self.window)
        self.icons = []
        selection = self.atom(f"_NET_SYSTEM_TRAY_S{screen}")
        libx11.XSetSelectionOwner(display, selection, self.window, 0)
        self.send(self.root, "MANAGER", [0, selection, self.window, 0, 0],
                  _STRUCTURE_NOTIFY_MASK)
        libx11.XSync(display, 0)
        self.write_state()

    def send(self, window, message_type, data, mask=0):
        event = XEvent()
        event[0], event[4], event[6] = _CLIENT_MESSAGE, window, 32
        event[5] = self.atom(message_type)
        event[7:12] = data
        libx11.XSendEvent(self.display, window, 0, mask, ctypes.byref(event))

    def dock(self, icon):
        x = self.size * len(self.icons)
        libx11.XSelectInput(self.display, icon, _STRUCTURE_NOTIFY_MASK)
        libx11.XAddToSaveSet(self.display, icon)
        libx11.XReparentWindow(self.display, icon, self.window, x, 0)
        libx11.XMoveResizeWindow(self.display, icon, x, 0, self.size, self.size)
        libx11.XMapWindow(self.display, icon)
        self.send(icon, "_XEMBED", [0, _XEMBED_EMBEDDED_NOTIFY, 0, self.window, 0])
        libx11.XSync(self.display, 0)
        self.icons.append(icon)
        self.write_state()

    def handle(self, event):
        if event[0] & 0xffffffff == _CLIENT_MESSAGE and event[4] == self.window \
                and event[5] == self.atom("_NET_SYSTEM_TRAY_OPCODE") \
                and event[8] == _SYSTEM_TRAY_REQUEST_DOCK and event[9] not in self.icons:
            self.dock(event[9])
        elif event[0] & 0xffffffff == _DESTROY_NOTIFY and event[5] in self.icons:
            self.icons.remove(event[5])
            self.write_state()

    def write_state(self):
        with open(self.state_path + ".new", "w", encoding="utf-8") as new:
            json.dump({"icons": self.icons}, new)
        os.replace(self.state_path + ".new", self.state_path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--state", required=True)
    parser.add_argument("--place", default="0,0", help="X,Y of the tray on the screen")
    parser.add_argument("--size", type=int, default=32, help="the side of an icon's slot")
    parser.add_argument("--slots", type=int, default=4)
    args = parser.parse_args(argv)
    x, y = (int(part) for part in args.place.split(","))
    display = libx11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the X display")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    tray = Tray(display, x, y, args.size, args.slots, args.state)
    event = XEvent()
    while True:
        # Waits in select(), not in XNextEvent, so that SIGTERM ends the tray at once.
        select.select([libx11.XConnectionNumber(display)], [], [], 0.2)
        while libx11.XPending(display):
            libx11.XNextEvent(display, ctypes.byref(event))
            tray.handle(event)


if __name__ == "__main__":
    main(sys.argv[1:])
