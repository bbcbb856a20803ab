"""End-to-end test helpers: the real program on a private X11 desktop.

Run inside scripts/e2e/session, which provides the desktop and these variables:
KELVARIN_E2E_TMP (scratch folder), KELVARIN_E2E_ROOT_COLOUR, KELVARIN_E2E_BROWSER_LOG and
KELVARIN_E2E_COMPOSITOR. KELVARIN_BINARY names the program under test. The helpers drive the
desktop with the usual X11 tools (xdotool, wmctrl, xprop, xwininfo, ImageMagick's import) and
start helper processes (probe windows, panels, HTTP servers, a tray host) beside the tests.

Coordinates are root (screen) coordinates unless a name says otherwise.
"""

import dataclasses
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

import xlib_util

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = sys.executable
DEFAULT_TIMEOUT = 20.0
# The start of a sanitizer's report in a program's output: UndefinedBehaviorSanitizer's
# "file:line:column: runtime error: ...", which GCC's runtime writes to stderr beside
# AddressSanitizer whatever its log_path says, and AddressSanitizer's or LeakSanitizer's own.
SANITIZER_REPORT = re.compile(
    r"^(?:\S+:\d+:\d+|<unknown>): runtime error: |^==\d+==ERROR: \w+Sanitizer", re.M)


# --- Processes and waiting ----------------------------------------------------------------------

def run(*command, timeout=10.0, check=True):
    """Runs a command and returns its standard output as text (C locale, so tools print bytes
    the same way everywhere)."""
    env = dict(os.environ, LC_ALL="C")
    result = subprocess.run([str(part) for part in command], capture_output=True, env=env,
                            timeout=timeout, check=False)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, command))} failed ({result.returncode}): "
                           f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout.decode("utf-8", errors="replace")


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, what="the condition"):
    """Calls predicate until it returns something true and returns that; raises
    AssertionError naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def scratch_dir(prefix):
    """A fresh folder under the session's scratch folder."""
    base = os.environ.get("KELVARIN_E2E_TMP") or None
    return tempfile.mkdtemp(prefix=prefix, dir=base)


class Helper:
    """A helper process started beside the test; ended by stop()."""

    def __init__(self, command, log_path, env=None):
        self.log_path = log_path
        with open(log_path, "ab") as log:
            self.process = subprocess.Popen([str(part) for part in command], stdout=log,
                                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                            env=dict(os.environ, **(env or {})))

    def running(self):
        return self.process.poll() is None

    def stop(self, timeout=5.0):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def wait_ready(self, predicate, what):
        """Waits until predicate() holds while the process runs; ends the process if not."""
        try:
            return wait_until(lambda: self.check_running(what) or predicate(), what=what)
        except BaseException:
            self.stop()
            raise

    def check_running(self, what):
        if not self.running():
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                raise AssertionError(f"{what} exited ({self.process.returncode}): {log.read()}")
        return False


# --- The program under test ---------------------------------------------------------------------

class Program:
    """A copy of the program in a folder of its own, with its own config.ini beside it.

    config: dict of the "qn" section's keys, written as UTF-8; config_bytes: the whole file
    as given; neither: no config.ini at all. The program starts with an empty working folder
    of its own, so that it can only find config.ini beside its executable.

    Every program of one session shares the session's HOME and XDG folders (and so its
    cookies); start it with env={"XDG_DATA_HOME": scratch_dir("data-")} for fresh ones.

    launch: a command (say, the link an installed package puts in bin/) to start instead of a
    copy; config.ini then goes beside the real executable it leads to.
    """

    def __init__(self, config=None, *, config_bytes=None, binary=None, launch=None):
        self.folder = scratch_dir("program-")
        if launch:
            self.executable = launch
            self.config_path = os.path.join(os.path.dirname(os.path.realpath(launch)),
                                            "config.ini")
        else:
            binary = binary or os.environ.get("KELVARIN_BINARY")
            if not binary or not os.path.isfile(binary):
                raise AssertionError(f"KELVARIN_BINARY names no file: {binary!r}")
            self.executable = os.path.join(self.folder, os.path.basename(binary))
            shutil.copy2(binary, self.executable)
            self.config_path = os.path.join(self.folder, "config.ini")
        if config is not None:
            lines = ["[qn]"] + [f"{key}={value}" for key, value in config.items()]
            config_bytes = ("\n".join(lines) + "\n").encode("utf-8")
        if config_bytes is not None:
            with open(self.config_path, "wb") as config_file:
                config_file.write(config_bytes)
        self.workdir = os.path.join(self.folder, "cwd")
        os.mkdir(self.workdir)
        self.log_path = os.path.join(self.folder, "output.log")
        self.process = None

    def start(self, env=None, wrapper=()):
        """Starts the program with the session's environment and `env` over it (a value of None
        leaves the variable out), through `wrapper` (a command that runs the program it is
        given last) if one is given."""
        environment = dict(os.environ, **(env or {}))
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen([*wrapper, self.executable], cwd=self.workdir,
                                            env={name: value for name, value in environment.items()
                                                 if value is not None},
                                            stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT)
        return self

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process is not None and self.process.poll() is None

    def output(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the process to end and returns its exit status (negative: the signal)."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program still runs after {timeout:g} s") from None

    def stop(self):
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def windows(self, title=None, title_re=None):
        """The program's managed windows, optionally by exact title or title pattern."""
        return find_windows(pid=self.pid, title=title, title_re=title_re)

    def wait_window(self, title=None, title_re=None, timeout=DEFAULT_TIMEOUT):
        """Waits until the window manager manages a window of this program that matches."""
        def found():
            if not self.running():
                raise AssertionError(f"the program exited ({self.process.returncode}) before "
                                     f"showing its window; output:\n{self.output()}")
            windows = self.windows(title, title_re)
            return windows[0] if windows else None
        return wait_until(found, timeout, what=f"a window titled {title or title_re!r}")


# --- Windows ------------------------------------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height


def _xprop_values(text):
    """The value part of one `xprop -notype NAME` line ("NAME = value"), None when unset."""
    _name, sep, value = text.partition("=")
    return value.strip() if sep else None


def _xprop_strings(value):
    """Decodes xprop's quoted strings ("a\\"b", octal escapes for bytes) as UTF-8."""
    strings = []
    for match in re.finditer(r'"((?:[^"\\]|\\.)*)"', value):
        out = bytearray()
        body = match.group(1)
        i = 0
        while i < len(body):
            if body[i] == "\\" and re.match(r"[0-7]{3}", body[i + 1:i + 4]):
                out.append(int(body[i + 1:i + 4], 8))
                i += 4
            elif body[i] == "\\" and i + 1 < len(body):
                out += body[i + 1].encode()
                i += 2
            else:
                out += body[i].encode("utf-8")
                i += 1
        strings.append(out.decode("utf-8", errors="replace"))
    return strings


def root_property(name):
    return _xprop_values(run("xprop", "-root", "-notype", name).strip())


def work_area():
    """_NET_WORKAREA of the current desktop."""
    values = [int(part) for part in root_property("_NET_WORKAREA").split(",")]
    current = root_property("_NET_CURRENT_DESKTOP")
    desktop = int(current) if current else 0
    return Rect(*values[4 * desktop:4 * desktop + 4])


def screen_size():
    match = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", run("xdpyinfo"))
    return int(match.group(1)), int(match.group(2))


def compositor_running():
    return xlib_util.selection_owned("_NET_WM_CM_S0")


class Window:
    """A top-level client window, by its X id."""

    def __init__(self, xid):
        self.id = xid

    def __repr__(self):
        return f"Window(0x{self.id:x})"

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    def property(self, name):
        """xprop's text of the value, None when unset."""
        return _xprop_values(run("xprop", "-id", self.id, "-notype", name).strip())

    def cardinals(self, name):
        value = self.property(name)
        return None if value is None else tuple(int(part, 0) for part in value.split(","))

    def title(self):
        for name in ("_NET_WM_NAME", "WM_NAME"):
            value = self.property(name)
            if value is not None:
                return _xprop_strings(value)[0]
        return None

    def wm_class(self):
        value = self.property("WM_CLASS")
        return None if value is None else tuple(_xprop_strings(value))

    def wm_state(self):
        """The set of _NET_WM_STATE atoms, e.g. {"_NET_WM_STATE_FULLSCREEN"}."""
        value = self.property("_NET_WM_STATE")
        return {part.strip() for part in (value or "").split(",") if part.strip()}

    def frame_extents(self):
        """(left, right, top, bottom) of the window manager's frame."""
        return self.cardinals("_NET_FRAME_EXTENTS")

    def motif_hints(self):
        """_MOTIF_WM_HINTS as (flags, functions, decorations, input_mode, status), or None."""
        return self.cardinals("_MOTIF_WM_HINTS")

    def info(self):
        return run("xwininfo", "-id", self.id)

    def geometry(self):
        """The client area in root coordinates (the frame not included)."""
        text = self.info()

        def field(label):
            return int(re.search(rf"{label}:\s+(-?\d+)", text).group(1))
        return Rect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                    field("Width"), field("Height"))

    def outer_geometry(self):
        """The window with its frame."""
        inner = self.geometry()
        left, right, top, bottom = self.frame_extents() or (0, 0, 0, 0)
        return Rect(inner.x - left, inner.y - top, inner.width + left + right,
                    inner.height + top + bottom)

    def viewable(self):
        try:
            return "Map State: IsViewable" in self.info()
        except RuntimeError:
            return False

    def exists(self):
        return self in find_windows()

    def activate(self):
        run("xdotool", "windowactivate", "--sync", self.id)

    def close(self):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW)."""
        run("wmctrl", "-i", "-c", hex(self.id))

    def settled_geometry(self, expected=None, timeout=5.0, quiet=0.3):
        """Polls the geometry until it equals `expected` or, without one, until it has stayed
        the same for `quiet` seconds; returns the last reading either way, for the caller to
        assert on."""
        deadline = time.monotonic() + timeout
        last, since = self.geometry(), time.monotonic()
        while time.monotonic() < deadline:
            if last == expected or (expected is None and time.monotonic() - since >= quiet):
                break
            time.sleep(0.05)
            current = self.geometry()
            if current != last:
                last, since = current, time.monotonic()
        return last


def _client_list():
    """wmctrl's client list, read again when a window went away while wmctrl read it (it then
    fails with BadWindow or BadDrawable; windows come and go at every hand-over)."""
    for _ in range(20):
        try:
            return run("wmctrl", "-lpx")
        except RuntimeError as error:
            if "BadWindow" not in str(error) and "BadDrawable" not in str(error):
                raise
            time.sleep(0.05)
    return run("wmctrl", "-lpx")


def find_windows(title=None, title_re=None, wm_class=None, pid=None):
    """Managed top-level windows (the window manager's client list), filtered by exact title,
    title pattern, WM_CLASS instance or class name, and _NET_WM_PID."""
    found = []
    for line in _client_list().splitlines():
        fields = line.split(None, 5)
        if len(fields) < 5:
            continue
        window_title = fields[5] if len(fields) > 5 else ""
        if pid is not None and int(fields[2]) != pid:
            continue
        if title is not None and window_title != title:
            continue
        if title_re is not None and not re.search(title_re, window_title):
            continue
        window = Window(int(fields[0], 16))
        if wm_class is not None and wm_class not in (window.wm_class() or ()):
            continue
        found.append(window)
    return found


# --- Screen -------------------------------------------------------------------------------------

class Screenshot:
    """An RGB picture of the whole screen."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"({x}, {y}) is off the {self.width}x{self.height} screen")
        offset = 3 * (y * self.width + x)
        return tuple(self.rgb[offset:offset + 3])

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[3 * self.width * y:3 * self.width * (y + 1)]
                        for y in range(self.height))

        def chunk(kind, data):
            return (len(data).to_bytes(4, "big") + kind + data
                    + zlib.crc32(kind + data).to_bytes(4, "big"))
        header = (self.width.to_bytes(4, "big") + self.height.to_bytes(4, "big")
                  + bytes([8, 2, 0, 0, 0]))
        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                      + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def _parse_ppm(data):
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match:
        raise ValueError("not a binary PPM")
    width, height, maxval = (int(group) for group in match.groups())
    body = data[match.end():]
    if maxval == 255:
        return Screenshot(width, height, body[:3 * width * height])
    if maxval == 65535:
        return Screenshot(width, height, body[:6 * width * height:2])
    raise ValueError(f"unexpected PPM maximum {maxval}")


def screenshot():
    """The screen as shown (composited when a compositing manager runs)."""
    path = os.path.join(scratch_dir("shot-"), "screen.ppm")
    run("import", "-window", "root", "-depth", "8", f"ppm:{path}")
    with open(path, "rb") as ppm:
        return _parse_ppm(ppm.read())


def parse_colour(text):
    """'#rrggbb' -> (r, g, b)."""
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def root_colour():
    return parse_colour(os.environ.get("KELVARIN_E2E_ROOT_COLOUR", "#3050a0"))


def colour_distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


# --- Input (XTEST through xdotool) --------------------------------------------------------------

def mouse_move(x, y):
    run("xdotool", "mousemove", x, y)


def click(x, y, button=1):
    run("xdotool", "mousemove", x, y, "click", button)


def drag(start, end, button=1, steps=20, pause=0.2):
    """Presses at start, moves to end in small steps and releases there. The pauses give a
    window manager that takes over the move (_NET_WM_MOVERESIZE) time to grab the pointer."""
    (x0, y0), (x1, y1) = start, end
    run("xdotool", "mousemove", x0, y0, "mousedown", button)
    time.sleep(pause)
    for step in range(1, steps + 1):
        run("xdotool", "mousemove", round(x0 + (x1 - x0) * step / steps),
            round(y0 + (y1 - y0) * step / steps))
        time.sleep(0.02)
    time.sleep(pause)
    run("xdotool", "mouseup", button)


def key(*names):
    """Presses and releases keys (xdotool names: Return, Escape, F5, ctrl+r) in the focused
    window."""
    run("xdotool", "key", "--clearmodifiers", *names)


# --- Helper processes ---------------------------------------------------------------------------

class FileManager(Helper):
    """A stand-in file manager: a window from which the file `path` can be dragged (XDND)."""

    _count = 0

    def __init__(self, rect, path):
        FileManager._count += 1
        folder = scratch_dir("file-manager-")
        self.events_path = os.path.join(folder, "drags.jsonl")
        self.title = f"kelvarin-e2e-files-{os.getpid()}-{FileManager._count}"
        super().__init__([PYTHON, os.path.join(HERE, "file_manager.py"), "--title", self.title,
                          "--geometry", f"{rect.width}x{rect.height}+{rect.x}+{rect.y}",
                          "--uri", "file://" + path, "--events", self.events_path],
                         os.path.join(folder, "output.log"))
        self.window = self.wait_ready(lambda: (find_windows(title=self.title) or [None])[0],
                                      "the file manager")
        self.rect = self.window.settled_geometry(rect)

    def drags(self):
        """The events of the drags so far: "begin", then "dropped" or "refused"."""
        if not os.path.exists(self.events_path):
            return []
        with open(self.events_path, encoding="utf-8") as events:
            return [entry["event"] for entry in map(json.loads, events)]

    def drag_to(self, point):
        """Drags the file from the middle of the window to `point` (root coordinates) and drops
        it there; returns whether the target took it."""
        count = len(self.drags())
        drag((self.rect.x + self.rect.width // 2, self.rect.y + self.rect.height // 2), point,
             steps=30)
        done = wait_until(lambda: self.drags()[count:] if len(self.drags()) >= count + 2
                          else None, what="the drag to end")
        if done[0] != "begin":
            raise AssertionError(f"the drag did not start: {done}")
        return done[1] == "dropped"


class ProbeWindow(Helper):
    """An undecorated window that records the button presses it receives."""

    _count = 0

    def __init__(self, rect, colour="#c03030", below=True):
        ProbeWindow._count += 1
        folder = scratch_dir("probe-")
        self.presses_path = os.path.join(folder, "presses.jsonl")
        self.title = f"kelvarin-e2e-probe-{os.getpid()}-{ProbeWindow._count}"
        command = [PYTHON, os.path.join(HERE, "probe_window.py"), "--title", self.title,
                   "--geometry", f"{rect.width}x{rect.height}+{rect.x}+{rect.y}",
                   "--colour", colour, "--presses", self.presses_path]
        super().__init__(command + (["--below"] if below else []),
                         os.path.join(folder, "output.log"))
        self.window = self.wait_ready(lambda: (find_windows(title=self.title) or [None])[0],
                                      "the probe window")
        placed = self.window.settled_geometry(rect)
        if placed != rect:
            self.stop()
            raise AssertionError(f"the probe window is at {placed}, not at {rect}")

    def presses(self):
        """[(button, x, y), ...] in the order received."""
        if not os.path.exists(self.presses_path):
            return []
        with open(self.presses_path, encoding="utf-8") as presses:
            return [(entry["button"], entry["x"], entry["y"])
                    for entry in map(json.loads, presses)]


class Panel(Helper):
    """A dock along one edge of the screen that reserves `left`, `right`, `top` or `bottom`
    pixels of it, shrinking the work area by as much. Panels on different edges add up."""

    def __init__(self, left=0, right=0, top=0, bottom=0):
        width, height = screen_size()
        if left or right:
            rect = Rect(0 if left else width - right, 0, left or right, height)
        else:
            rect = Rect(0, 0 if top else height - bottom, width, top or bottom)
        self.area_before = work_area()
        before = self.area_before
        expected = Rect(before.x + left, before.y + top, before.width - left - right,
                        before.height - top - bottom)
        folder = scratch_dir("panel-")
        command = [PYTHON, os.path.join(HERE, "probe_window.py"),
                   "--title", os.path.basename(folder),
                   "--geometry", f"{rect.width}x{rect.height}+{rect.x}+{rect.y}",
                   "--colour", "#202020", "--strut", f"{left},{right},{top},{bottom}"]
        super().__init__(command, os.path.join(folder, "output.log"))
        self.wait_ready(lambda: work_area() == expected, f"the work area {expected}")

    def stop(self, timeout=5.0):
        """Ends the panel and waits until the work area is what it was before it."""
        if self.running():
            super().stop(timeout)
            wait_until(lambda: work_area() == self.area_before,
                       what=f"the work area {self.area_before} again")


class XEmbedTray(Helper):
    """An XEmbed notification area (see xembed_tray.py) whose row of icon slots starts at
    `place` (x, y) on the screen; stop() ends it as a crashing panel would."""

    def __init__(self, place=(0, 0)):
        folder = scratch_dir("xembed-")
        self.state_path = os.path.join(folder, "state.json")
        command = [PYTHON, os.path.join(HERE, "xembed_tray.py"), "--state", self.state_path,
                   "--place", f"{place[0]},{place[1]}"]
        super().__init__(command, os.path.join(folder, "output.log"))
        self.wait_ready(lambda: os.path.exists(self.state_path), "the XEmbed tray")

    def icons(self):
        """The docked icons' windows, in the order they docked."""
        with open(self.state_path, encoding="utf-8") as state:
            return [Window(xid) for xid in json.load(state)["icons"]]

    def wait_icons(self, count, timeout=DEFAULT_TIMEOUT):
        """Waits until exactly `count` icons are docked and returns them."""
        wait_until(lambda: len(self.icons()) == count, timeout, what=f"{count} docked icon(s)")
        return self.icons()


class HttpServer(Helper):
    """A static HTTP server on 127.0.0.1 that logs every request (see http_server.py): on a free
    port or on `port`, over HTTPS with `certificate` (a PEM file with certificate and key);
    with `header_line_limit` it refuses requests with longer header lines, with 431 or, given
    header_refusal=400, as nginx does."""

    def __init__(self, root, port=0, certificate=None, header_line_limit=None,
                 header_refusal=None):
        folder = scratch_dir("http-")
        self.log = os.path.join(folder, "requests.jsonl")
        port_file = os.path.join(folder, "port")
        command = [PYTHON, os.path.join(HERE, "http_server.py"), "--root", root,
                   "--log", self.log, "--port-file", port_file, "--port", port]
        if certificate:
            command += ["--certificate", certificate]
        if header_line_limit:
            command += ["--header-line-limit", header_line_limit]
        if header_refusal:
            command += ["--header-refusal", header_refusal]
        super().__init__(command, os.path.join(folder, "output.log"))
        self.wait_ready(lambda: os.path.exists(port_file), "the HTTP server")
        with open(port_file, encoding="utf-8") as port_text:
            self.port = int(port_text.read())
        self.origin = f"{'https' if certificate else 'http'}://127.0.0.1:{self.port}"

    def url(self, path="/"):
        return self.origin + path

    def requests(self):
        """[{"method", "path", "cookie", "host"}, ...] in the order received."""
        with open(self.log, encoding="utf-8") as log:
            return [json.loads(line) for line in log]

    def paths(self):
        return [request["path"] for request in self.requests()]


class HostProxy(Helper):
    """An HTTP proxy that gives local servers real host names (see host_proxy.py): `hosts` maps
    each name (say "launcher.example.test") to the HttpServer that serves it. A program started
    with env=proxy.env() reaches http://NAME/ for each of them; the servers see the names in
    their Host headers."""

    def __init__(self, hosts):
        folder = scratch_dir("proxy-")
        self.log = os.path.join(folder, "requests.jsonl")
        port_file = os.path.join(folder, "port")
        command = [PYTHON, os.path.join(HERE, "host_proxy.py"), "--log", self.log,
                   "--port-file", port_file]
        for name, server in hosts.items():
            command += ["--host", f"{name}={server.port}"]
        super().__init__(command, os.path.join(folder, "output.log"))
        self.wait_ready(lambda: os.path.exists(port_file), "the host proxy")
        with open(port_file, encoding="utf-8") as port_text:
            self.port = int(port_text.read())

    def env(self):
        """The environment that sends a program's HTTP requests through the proxy."""
        return {"http_proxy": f"http://127.0.0.1:{self.port}"}

    @staticmethod
    def url(host, path="/"):
        return f"http://{host}{path}"


class SessionBus:
    """A D-Bus session bus of its own, for a program whose bus a test takes away: start the
    program (and its tray host) with env=bus.env(); stop() ends the bus."""

    def __init__(self):
        self.folder = scratch_dir("bus-")
        socket = os.path.join(self.folder, "bus")
        self.address = f"unix:path={socket}"
        self.helper = Helper(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                              f"--address={self.address}"],
                             os.path.join(self.folder, "output.log"))
        self.helper.wait_ready(lambda: os.path.exists(socket), "the session bus")

    def env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def stop(self):
        self.helper.stop()


class TrayWatcher:
    """A StatusNotifierWatcher on the session bus (see tray_watcher.py), or on `bus` (a
    SessionBus); stop() and start() again to make it vanish and reappear."""

    def __init__(self, bus=None):
        self.folder = scratch_dir("tray-")
        self.state_path = os.path.join(self.folder, "state.json")
        self.env = bus.env() if bus else None
        self.helper = None
        self.start()

    def start(self):
        if os.path.exists(self.state_path):
            os.remove(self.state_path)
        self.helper = Helper([PYTHON, os.path.join(HERE, "tray_watcher.py"),
                              "--state", self.state_path],
                             os.path.join(self.folder, "output.log"), env=self.env)
        self.helper.wait_ready(lambda: os.path.exists(self.state_path), "the tray watcher")

    def stop(self):
        self.helper.stop()

    def state(self):
        with open(self.state_path, encoding="utf-8") as state:
            return json.load(state)

    def items(self):
        """[{"service": bus name, "path": object path}, ...] registered and still on the bus."""
        return self.state()["items"] if os.path.exists(self.state_path) else []

    def wait_items(self, count, timeout=DEFAULT_TIMEOUT):
        """Waits until exactly `count` items are registered and returns them."""
        wait_until(lambda: len(self.items()) == count, timeout,
                   what=f"{count} registered tray item(s)")
        return self.items()

    def activate(self, item, x=0, y=0, token=None):
        """A left click on the item, as a tray host delivers it; with `token`, the click's
        xdg-activation token is given to the item first, as hosts on Wayland do."""
        bus = ["--address", self.env["DBUS_SESSION_BUS_ADDRESS"]] if self.env else ["--session"]
        call = ["gdbus", "call", *bus, "--dest", item["service"], "--object-path", item["path"],
                "--method"]
        if token is not None:
            run(*call, "org.kde.StatusNotifierItem.ProvideXdgActivationToken", token)
        run(*call, "org.kde.StatusNotifierItem.Activate", x, y)


def browser_urls():
    """The URLs handed to the default web browser so far."""
    with open(os.environ["KELVARIN_E2E_BROWSER_LOG"], encoding="utf-8") as log:
        return log.read().splitlines()


# --- Test case ----------------------------------------------------------------------------------

class E2ETestCase(unittest.TestCase):
    """Starts helpers with automatic clean-up; keeps the last screenshot and the program's
    output and, when KELVARIN_E2E_ARTIFACTS names a folder, saves them there if the test
    fails. Artifacts of an earlier run are removed when the first test case class starts."""

    _artifacts_cleared = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        folder = os.environ.get("KELVARIN_E2E_ARTIFACTS")
        if folder and not E2ETestCase._artifacts_cleared:
            shutil.rmtree(folder, ignore_errors=True)
            E2ETestCase._artifacts_cleared = True

    def setUp(self):
        self._programs = []
        self._last_screenshot = None
        # Registered first, so it runs last: after every program has been stopped.
        self.addCleanup(self._fail_on_sanitizer_reports)

    def start_program(self, config=None, *, env=None, **kwargs):
        """Copies the program with its config.ini (see Program) and starts it."""
        program = Program(config, **kwargs)
        self._programs.append(program)
        self.addCleanup(program.stop)
        return program.start(env)

    def start_file_manager(self, rect, path):
        files = FileManager(rect, path)
        self.addCleanup(files.stop)
        return files

    def start_probe(self, rect, **kwargs):
        probe = ProbeWindow(rect, **kwargs)
        self.addCleanup(probe.stop)
        return probe

    def start_panel(self, **edges):
        panel = Panel(**edges)
        self.addCleanup(panel.stop)
        return panel

    def start_http_server(self, root, **kwargs):
        server = HttpServer(root, **kwargs)
        self.addCleanup(server.stop)
        return server

    def start_host_proxy(self, hosts):
        proxy = HostProxy(hosts)
        self.addCleanup(proxy.stop)
        return proxy

    def start_tray_watcher(self, bus=None):
        watcher = TrayWatcher(bus)
        self.addCleanup(watcher.stop)
        return watcher

    def start_xembed_tray(self, **kwargs):
        tray = XEmbedTray(**kwargs)
        self.addCleanup(tray.stop)
        return tray

    def start_session_bus(self):
        bus = SessionBus()
        self.addCleanup(bus.stop)
        return bus

    def screenshot(self):
        self._last_screenshot = screenshot()
        return self._last_screenshot

    def wait_for_screen(self, predicate, timeout=10.0):
        """Takes screenshots until predicate(screenshot) holds or `timeout` seconds have passed;
        returns the last one, for the test to assert on."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.screenshot()
            if predicate(shot) or time.monotonic() > deadline:
                return shot
            time.sleep(0.1)

    def assertColourNear(self, actual, expected, tolerance, msg=None):
        if colour_distance(actual, expected) > tolerance:
            self.fail(self._formatMessage(
                msg, f"colour {actual} differs from {expected} by more than {tolerance}"))

    def run(self, result=None):
        result = result if result is not None else self.defaultTestResult()
        problems = len(result.failures) + len(result.errors)
        outcome = super().run(result)
        if len(result.failures) + len(result.errors) > problems:
            self._save_artifacts()
        return outcome

    def _fail_on_sanitizer_reports(self):
        """A sanitized program that reported a fault fails the test, even when everything the
        test looked at went right."""
        for program in self._programs:
            if not os.path.exists(program.log_path):
                continue
            output = program.output()
            report = SANITIZER_REPORT.search(output)
            if report:
                self.fail(f"a sanitizer reported a fault in {program.executable}:\n"
                          f"{output[report.start():]}")

    def _save_artifacts(self):
        folder = os.environ.get("KELVARIN_E2E_ARTIFACTS")
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        stem = os.path.join(folder, self.id())
        if self._last_screenshot is not None:
            self._last_screenshot.save_png(stem + ".png")
        for number, program in enumerate(self._programs):
            if os.path.exists(program.log_path):
                shutil.copy(program.log_path, f"{stem}.program{number}.log")
