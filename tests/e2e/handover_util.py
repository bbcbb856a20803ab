"""Helpers of the hand-over scenarios: a fast reader of which top-level windows of a process are
on screen (fast enough to sample the desktop every few milliseconds while one window replaces
another), a background sampler built on it, a TCP server that accepts connections and never
answers, and the processes a process started."""

import ctypes
import os
import socket
import threading
import time

from xlib_util import libx11 as _x11
_x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XGrabServer.argtypes = [ctypes.c_void_p]
_x11.XUngrabServer.argtypes = [ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(_XWindowAttributes)]

_IS_VIEWABLE = 2
_ANY_PROPERTY_TYPE = 0

# Windows vanish between listing them and asking about them; libX11's default error handler
# would end the process over that. The errors are counted and the answers treated as "gone".
_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x11_errors = 0


@_ERROR_HANDLER_TYPE
def _ignore_error(_display, _event):
    global _x11_errors
    _x11_errors += 1
    return 0


_x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER_TYPE]
_x11.XSetErrorHandler(_ignore_error)


class ClientWindows:
    """A connection to $DISPLAY that tells which top-level windows of a process are viewable."""

    def __init__(self):
        self.handle = _x11.XOpenDisplay(None)
        if not self.handle:
            raise RuntimeError("cannot open the X display")
        self.root = _x11.XDefaultRootWindow(self.handle)
        self.wm_pid = _x11.XInternAtom(self.handle, b"_NET_WM_PID", 0)

    def close(self):
        if self.handle:
            _x11.XCloseDisplay(self.handle)
            self.handle = None

    def _cardinals(self, window, atom):
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        count, remaining, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        errors = _x11_errors
        status = _x11.XGetWindowProperty(self.handle, window, atom, 0, 4096, 0,
                                         _ANY_PROPERTY_TYPE, ctypes.byref(actual_type),
                                         ctypes.byref(actual_format), ctypes.byref(count),
                                         ctypes.byref(remaining), ctypes.byref(data))
        if status != 0 or errors != _x11_errors or not data.value:
            return []
        try:
            if actual_format.value != 32:
                return []
            # Format-32 properties come back as C longs, whatever their size.
            return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
        finally:
            _x11.XFree(data)

    def _viewable(self, window):
        attributes = _XWindowAttributes()
        errors = _x11_errors
        status = _x11.XGetWindowAttributes(self.handle, window, ctypes.byref(attributes))
        return status != 0 and errors == _x11_errors and attributes.map_state == _IS_VIEWABLE

    def _children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        errors = _x11_errors
        status = _x11.XQueryTree(self.handle, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count))
        if status == 0 or errors != _x11_errors:
            return []
        if not children:
            return []
        try:
            return list(children[:count.value])
        finally:
            _x11.XFree(children)

    def viewable(self, pid):
        """The ids of the viewable top-level windows of `pid`: those on the root and those that
        a window manager put into its frames (no deeper than two levels below the frames), the
        window manager's client list not consulted, as it may lag behind."""
        found = set()
        # The server is grabbed while the tree is read, so that the answer is one moment's: no
        # window goes or comes between reading one part of the tree and the next.
        _x11.XGrabServer(self.handle)
        try:
            level = self._children(self.root)
            for _depth in range(3):
                below = []
                for window in level:
                    if self._cardinals(window, self.wm_pid) == [pid]:
                        if self._viewable(window):
                            found.add(window)
                    else:
                        below += self._children(window)
                level = below
        finally:
            _x11.XUngrabServer(self.handle)
            _x11.XFlush(self.handle)
        return frozenset(found)


class ViewableSampler(threading.Thread):
    """Samples, every `interval` seconds until stop(), the viewable top-level windows of a
    process; `samples` is the list of (time, frozenset of window ids) taken."""

    def __init__(self, pid, interval=0.002):
        super().__init__(daemon=True)
        self.pid, self.interval = pid, interval
        self.samples = []
        self._stopping = threading.Event()

    def run(self):
        windows = ClientWindows()
        try:
            while not self._stopping.is_set():
                self.samples.append((time.monotonic(), windows.viewable(self.pid)))
                time.sleep(self.interval)
        finally:
            windows.close()

    def stop(self):
        self._stopping.set()
        self.join()
        return self.samples


class SilentServer:
    """A TCP server on 127.0.0.1 that takes connections and never answers: a page requested
    from it stays loading for as long as the server lives."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.port = self.socket.getsockname()[1]
        self.connections = []
        self._accepting = threading.Thread(target=self._accept, daemon=True)
        self._accepting.start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            self.connections.append(connection)

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.port}{path}"

    def stop(self):
        try:
            self.socket.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.socket.close()
        for connection in self.connections:
            connection.close()


def descendants(pid):
    """The ids of the processes that `pid` started, and those that they started, as far as
    they still run."""
    found, pending = [], [pid]
    while pending:
        parent = pending.pop()
        try:
            tasks = os.listdir(f"/proc/{parent}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{parent}/task/{task}/children", encoding="ascii") as children:
                    started = [int(child) for child in children.read().split()]
            except OSError:
                continue
            found += started
            pending += started
    return found


def running(pid):
    """Whether a process runs with that id (a zombie counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as stat:
            return stat.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False
