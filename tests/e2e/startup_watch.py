#!/usr/bin/python3
"""Records the desktop's start-up notification messages, as a launcher or task bar sees them.

A program started with DESKTOP_STARTUP_ID tells the desktop that it has finished starting by
sending "remove: ID=..." as _NET_STARTUP_INFO_BEGIN / _NET_STARTUP_INFO client messages to the
root window, 20 bytes at a time, the text ending with a NUL byte. Each complete message is
written to the log as one line of JSON: {"text": ..., "time": monotonic seconds}. The log file
is created empty once the watcher listens.

    startup_watch.py --log FILE
"""

import argparse
import ctypes
import json
import sys
import time

from xlib_util import libx11, Display

_CLIENT_MESSAGE = 33
_PROPERTY_CHANGE_MASK = 1 << 22


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _XClientMessageEvent),
                ("pad", ctypes.c_long * 24)]


libx11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
libx11.XPending.argtypes = [ctypes.c_void_p]
libx11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
libx11.XFlush.argtypes = [ctypes.c_void_p]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log", required=True)
    args = parser.parse_args(argv)

    with Display() as display:
        begin = display.atom("_NET_STARTUP_INFO_BEGIN")
        more = display.atom("_NET_STARTUP_INFO")
        libx11.XSelectInput(display.handle, display.root, _PROPERTY_CHANGE_MASK)
        libx11.XFlush(display.handle)
        with open(args.log, "w", encoding="utf-8"):
            pass
        partial = {}  # sending window -> bytes so far
        event = _XEvent()
        while True:
            if not libx11.XPending(display.handle):
                time.sleep(0.01)
                continue
            libx11.XNextEvent(display.handle, ctypes.byref(event))
            message = event.xclient
            if event.type != _CLIENT_MESSAGE or message.format != 8 or \
                    message.message_type not in (begin, more):
                continue
            chunk = ctypes.string_at(ctypes.addressof(message) +
                                     _XClientMessageEvent.data.offset, 20)
            if message.message_type == begin:
                partial[message.window] = b""
            elif message.window not in partial:
                continue  # the start of this message came before the watcher listened
            text = partial[message.window] + chunk
            if b"\0" in text:
                del partial[message.window]
                line = {"text": text.split(b"\0", 1)[0].decode("utf-8", errors="replace"),
                        "time": time.monotonic()}
                with open(args.log, "a", encoding="utf-8") as log:
                    log.write(json.dumps(line) + "\n")
            else:
                partial[message.window] = text


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
