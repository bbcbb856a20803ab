"""End-to-end helpers for the Wayland desktop of scripts/e2e/session (E2E_WAYLAND=weston, sway or
mutter): what the program asked of the compositor (its WAYLAND_DEBUG=client log), the windows
sway shows (its IPC), input through a virtual pointer and keyboard (sway) or mutter's
remote-desktop interface, and xdg-activation tokens as each compositor hands them out.

Coordinates are the output's logical pixels, as sway reports its windows' places."""

import json
import os
import queue
import re
import subprocess
import threading
import time

from gi.repository import Gio, GLib

from kelvarin_e2e import DEFAULT_TIMEOUT, HERE, PYTHON, Helper, run, scratch_dir, wait_until
from wayland_client import (BTN_LEFT, KEYS, SEAT_KEYBOARD, SEAT_POINTER, Connection,
                            seat_capabilities)

# Start a program with this to get its protocol log in its output.
PROTOCOL_LOG_ENV = {"WAYLAND_DEBUG": "client"}

# One request of a WAYLAND_DEBUG=client log: "[  1234.567]  -> wl_surface@7.attach(...)".
_REQUEST = re.compile(r"^\[\s*[\d.]+\]\s+-> (\w+)@(\d+)\.(\w+)\((.*)\)$")
# An event that tells a surface it shows on an output, or no longer does.
_OUTPUT_CHANGE = re.compile(r"^\[\s*[\d.]+\] wl_surface@(\d+)\.(enter|leave)\(wl_output@(\d+)\)$")
# An event that gives the keyboard focus to a surface or takes it away (a surface that has gone
# shows as nil).
_KEYBOARD_FOCUS = re.compile(
    r"^\[\s*[\d.]+\] wl_keyboard@\d+\.(enter|leave)\(\d+, (?:wl_surface@)?(\w+)")


class ProtocolLog:
    """The requests in a program's WAYLAND_DEBUG=client output. The web engine's processes log
    into the same output, but make no windows, surfaces or regions of their own."""

    def __init__(self, text):
        self.lines = text.splitlines()
        self.requests = [match.groups() for match in map(_REQUEST.match, self.lines)
                         if match]

    def arguments(self, interface, request):
        """The argument texts of every `interface.request`, in order."""
        return [arguments for name, _id, method, arguments in self.requests
                if name == interface and method == request]

    def strings(self, interface, request):
        return [re.match(r'"(.*)"', arguments).group(1)
                for arguments in self.arguments(interface, request)]

    def events(self, interface, event):
        """The argument texts of every event `interface.event` the program received."""
        return [match.group(1) for match in
                (re.match(rf"^\[\s*[\d.]+\] {interface}@\d+\.{event}\((.*)\)$", line)
                 for line in self.lines) if match]

    def on_an_output(self, surface):
        """Whether the wl_surface `surface` shows on an output at the log's end (the compositor
        tells a surface each output it enters and leaves; a minimized one leaves them all)."""
        outputs = set()
        for line in self.lines:
            match = _OUTPUT_CHANGE.match(line)
            if match and match.group(1) == surface:
                (outputs.add if match.group(2) == "enter" else outputs.discard)(match.group(3))
        return bool(outputs)

    def keyboard_focus(self):
        """The id of the wl_surface that holds the keyboard focus at the log's end, or None."""
        focus = None
        for line in self.lines:
            match = _KEYBOARD_FOCUS.match(line)
            if match:
                focus = match.group(2) if match.group(1) == "enter" else None
        return focus

    def surfaces_titled(self, title):
        """The ids of the wl_surfaces whose xdg_toplevel got `title`, in order."""
        surface_of, found = {}, []
        for name, object_id, method, arguments in self.requests:
            if name == "xdg_wm_base" and method == "get_xdg_surface":
                xdg_surface, surface = re.findall(r"@(\d+)", arguments)
                surface_of[xdg_surface] = surface
            elif name == "xdg_surface" and method == "get_toplevel":
                surface_of[re.search(r"@(\d+)", arguments).group(1)] = surface_of.get(object_id)
            elif (name == "xdg_toplevel" and method == "set_title"
                  and arguments == f'"{title}"' and surface_of.get(object_id) not in found):
                found.append(surface_of.get(object_id))
        return found

    def toplevels(self):
        """Every top-level surface in the order made, each a dict: its wl_surface id
        ("surface"), titles (the set it was given), and the index among the requests of its
        first commit of a buffer ("shown") and of its top-level role's end ("gone"), None where
        the log has none."""
        surfaces, roles, toplevels = {}, {}, []
        for index, (name, object_id, method, arguments) in enumerate(self.requests):
            ids = re.findall(r"@(\d+)", arguments)
            if name == "wl_compositor" and method == "create_surface":
                surfaces[ids[0]] = {"surface": ids[0], "titles": set(), "attached": False,
                                    "shown": None, "gone": None}
            elif name == "wl_surface" and object_id in surfaces:
                surface = surfaces[object_id]
                if method == "attach":
                    surface["attached"] = bool(ids)
                elif method == "commit" and surface["attached"] and surface["shown"] is None:
                    surface["shown"] = index
                elif method == "destroy":
                    del surfaces[object_id]
            elif name == "xdg_wm_base" and method == "get_xdg_surface" and ids[1] in surfaces:
                roles[ids[0]] = surfaces[ids[1]]
            elif name == "xdg_surface" and method == "get_toplevel" and object_id in roles:
                roles[ids[0]] = roles[object_id]
                toplevels.append(roles[object_id])
            elif name == "xdg_toplevel" and object_id in roles:
                if method == "set_title":
                    roles[object_id]["titles"].add(re.match(r'"(.*)"', arguments).group(1))
                elif method == "destroy":
                    roles.pop(object_id)["gone"] = index
        return [{key: toplevel[key] for key in ("surface", "titles", "shown", "gone")}
                for toplevel in toplevels]

    def first_frame(self, surface):
        """The first buffer that the wl_surface `surface` committed, as a dict: "index" (of its
        commit among the requests), "configured" (the index of its first ack_configure),
        "buffer_size" (width, height), "buffer_scale" (1 unless set) and "input_region" (the
        region in force, as input_regions gives it; None for none set or nil). None if it has
        committed no buffer."""
        buffers, regions, xdg_surfaces = {}, {}, set()
        attached, scale, region, configured = None, 1, None, None
        for index, (name, object_id, method, arguments) in enumerate(self.requests):
            ids = re.findall(r"@(\d+)", arguments)
            if name == "wl_shm_pool" and method == "create_buffer":
                width, height = (int(part) for part in arguments.split(",")[2:4])
                buffers[ids[0]] = (width, height)
            elif name == "wl_region" and method == "add":
                regions.setdefault(object_id, []).append(
                    tuple(int(part) for part in arguments.split(",")))
            elif name == "xdg_wm_base" and method == "get_xdg_surface" and ids[1] == surface:
                xdg_surfaces.add(ids[0])
            elif (name == "xdg_surface" and method == "ack_configure"
                  and object_id in xdg_surfaces and configured is None):
                configured = index
            elif name == "wl_surface" and object_id == surface:
                if method == "attach":
                    attached = buffers.get(ids[0]) if ids else None
                elif method == "set_buffer_scale":
                    scale = int(arguments)
                elif method == "set_input_region":
                    region = regions.get(ids[0], []) if ids else None
                elif method == "commit" and attached:
                    return {"index": index, "configured": configured, "buffer_size": attached,
                            "buffer_scale": scale, "input_region": region}
        return None

    def activations(self):
        """(token, wl_surface id) of every xdg-activation the program asked for, in order."""
        return [re.match(r'"(.*)", wl_surface@(\d+)$', arguments).groups()
                for arguments in self.arguments("xdg_activation_v1", "activate")]

    def buffer_scales(self):
        return [int(arguments) for arguments in self.arguments("wl_surface", "set_buffer_scale")]

    def buffer_sizes(self):
        """(width, height) of every shared-memory buffer made."""
        sizes = []
        for arguments in self.arguments("wl_shm_pool", "create_buffer"):
            _new, _offset, width, height = (part.strip() for part in arguments.split(",")[:4])
            sizes.append((int(width), int(height)))
        return sizes

    def input_regions(self, surface=None):
        """Each set_input_region in order (of the wl_surface id `surface` only, where given):
        None for nil, else the region's rectangles [(x, y, width, height), ...] as added (no
        region in this program subtracts)."""
        regions, result = {}, []
        for name, object_id, method, arguments in self.requests:
            if name == "wl_region" and method == "add":
                regions.setdefault(object_id, []).append(
                    tuple(int(part) for part in arguments.split(",")))
            elif name == "wl_region" and method == "destroy":
                regions.pop(object_id, None)
            elif (name == "wl_surface" and method == "set_input_region"
                  and surface in (None, object_id)):
                match = re.match(r"wl_region@(\d+)", arguments)
                result.append(regions.get(match.group(1), []) if match else None)
        return result


def region_contains(region, x, y):
    return any(rx <= x < rx + width and ry <= y < ry + height
               for rx, ry, width, height in region)


# --- sway ---------------------------------------------------------------------------------------

def _rect_of(title_bar, rect):
    """The rectangle of a sway window with its title bar (deco_rect, above rect when it has
    one) as (x, y, width, height)."""
    top = rect["y"] - title_bar["height"]
    return (rect["x"], top, rect["width"], rect["height"] + title_bar["height"])


def sway_windows(pid=None):
    """The windows sway manages (scratchpad and hidden ones are not in its tree), each a dict:
    app_id, name, pid, focused, fullscreen (bool), floating (bool), content, the logical
    rectangle (x, y, width, height) of the window's own surface, and frame: the border sway
    draws ("csd" where the window draws its own decorations) with its rectangle, the window's
    whole rectangle with sway's title bar and borders (x, y, width, height)."""
    tree = json.loads(run("swaymsg", "-r", "-t", "get_tree"))
    windows = []

    def walk(node, floating):
        if node.get("pid") is not None:
            rect, inner = node["rect"], node["window_rect"]
            windows.append({"app_id": node.get("app_id"), "name": node.get("name"),
                            "pid": node["pid"], "focused": node.get("focused", False),
                            "fullscreen": node.get("fullscreen_mode", 0) != 0,
                            "floating": floating,
                            "content": (rect["x"] + inner["x"], rect["y"] + inner["y"],
                                        inner["width"], inner["height"]),
                            "frame": (node.get("border"), _rect_of(node["deco_rect"], rect))})
        for child in node.get("nodes", []):
            walk(child, floating)
        for child in node.get("floating_nodes", []):
            walk(child, True)
    walk(tree, False)
    return [window for window in windows if pid is None or window["pid"] == pid]


def wait_sway_window(program, name=None, name_re=None, timeout=DEFAULT_TIMEOUT):
    """Waits until sway shows a window of the program whose title matches; returns it."""
    def found():
        if not program.running():
            raise AssertionError(f"the program exited ({program.process.returncode}); output:\n"
                                 f"{program.output()[-3000:]}")
        for window in sway_windows(program.pid):
            if (name is None or window["name"] == name) and (
                    name_re is None or re.search(name_re, window["name"] or "")):
                return window
        return None
    return wait_until(found, timeout, what=f"a sway window titled {name or name_re!r}")


def output_size():
    """The logical size of sway's one output."""
    rect = json.loads(run("swaymsg", "-r", "-t", "get_outputs"))[0]["rect"]
    return rect["width"], rect["height"]


class VirtualInput(Helper):
    """A virtual pointer and keyboard on sway (wayland_client.py); start it before the programs
    it drives, so that they have both from their start. Also hands out xdg-activation tokens."""

    def __init__(self):
        folder = scratch_dir("input-")
        with open(os.path.join(folder, "output.log"), "ab") as log:
            self.process = subprocess.Popen(
                [PYTHON, os.path.join(HERE, "wayland_client.py"), *map(str, output_size())],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log, text=True)
        self.log_path = os.path.join(folder, "output.log")
        self._answer()

    def _answer(self):
        line = self.process.stdout.readline()
        if not line:
            self.check_running("the virtual input client")
            raise AssertionError("the virtual input client ended")
        return json.loads(line)

    def _command(self, **command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        return self._answer()

    def mouse_move(self, x, y):
        self._command(move=[round(x), round(y)])

    def press(self, button=BTN_LEFT):
        self._command(press=button)

    def release(self, button=BTN_LEFT):
        self._command(release=button)

    def click(self, x, y):
        self.mouse_move(x, y)
        self.press()
        self.release()

    def drag(self, start, end, held, steps=10):
        """Moves only once held() answers true after the press: a window's move starts from the
        press once the program has seen it, and a release that comes first ends it unstarted."""
        self.mouse_move(*start)
        self.press()
        wait_until(held, what="the program to take the press")
        for step in range(1, steps + 1):
            self.mouse_move(start[0] + (end[0] - start[0]) * step / steps,
                            start[1] + (end[1] - start[1]) * step / steps)
        self.release()

    def key(self, *names):
        """Presses and releases each key (see wayland_client.KEYS)."""
        for name in names:
            self._command(key=KEYS[name])

    def chord(self, *names):
        """Presses the keys together (say "Ctrl", "equal") and releases them."""
        self._command(chord=[KEYS[name] for name in names])

    def hold(self, name, seconds):
        """Holds a key down: the program repeats it as the compositor's repeat rate says."""
        self._command(down=KEYS[name])
        time.sleep(seconds)
        self._command(up=KEYS[name])

    def activation_token(self, app_id):
        """A fresh xdg-activation token from the compositor, as a launcher gets one."""
        return self._command(token=app_id)["token"]

    def stop(self, timeout=5.0):
        if self.process.poll() is None:
            self.process.stdin.close()
        super().stop(timeout)


# --- mutter -------------------------------------------------------------------------------------

class RemoteInput:
    """A pointer and keyboard on mutter through its remote-desktop D-Bus interface, which injects
    input in a headless session without a portal. The session is the test's own: mutter ends it
    with the test's bus connection. Without a screen-cast stream the pointer moves only by
    offsets, which mutter accelerates as a mouse's: a move pushes it into the output's top left
    corner and from there near (x, y), not exactly onto it (enough for a large target)."""

    _SERVICE = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self):
        self._bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        [self._session] = self._call("/org/gnome/Mutter/RemoteDesktop", "", "CreateSession")
        self._call(self._session, ".Session", "Start")
        # mutter makes each virtual device with its first event, and only then does its seat
        # offer clients a pointer and keyboard: both come before the clients under test start,
        # so that each of those gets them from its start.
        self._notify("NotifyPointerMotionRelative", "dd", 0.0, 0.0)
        self.key("Shift")
        wait_until(self._seat_has_both, 5, what="mutter's seat with a pointer and keyboard")

    @staticmethod
    def _seat_has_both():
        connection = Connection()
        try:
            both = SEAT_POINTER | SEAT_KEYBOARD
            return seat_capabilities(connection) & both == both
        finally:
            connection.socket.close()

    def _call(self, path, interface, method, signature=None, *arguments):
        parameters = GLib.Variant(f"({signature})", arguments) if signature else None
        return self._bus.call_sync(self._SERVICE, path, self._SERVICE + interface, method,
                                   parameters, None, Gio.DBusCallFlags.NONE, 5000,
                                   None).unpack()

    def _notify(self, method, signature, *arguments):
        self._call(self._session, ".Session", method, signature, *arguments)

    def move_near(self, x, y):
        self._notify("NotifyPointerMotionRelative", "dd", -100000.0, -100000.0)
        self._notify("NotifyPointerMotionRelative", "dd", float(x), float(y))

    def click_near(self, x, y):
        self.move_near(x, y)
        self._notify("NotifyPointerButton", "ib", BTN_LEFT, True)
        self._notify("NotifyPointerButton", "ib", BTN_LEFT, False)

    def key(self, *names):
        """Presses and releases each key (see wayland_client.KEYS)."""
        for name in names:
            self._notify("NotifyKeyboardKeycode", "ub", KEYS[name], True)
            self._notify("NotifyKeyboardKeycode", "ub", KEYS[name], False)

    def stop(self):
        self._call(self._session, ".Session", "Stop")


class TokenWindow(Helper):
    """A full-screen window standing in for the desktop's launcher (token_window.py): a click on
    it earns an xdg-activation token as mutter hands them out, for the user's input only. It is
    ready once the pointer, moved near `point`, has entered it: mutter shows a new window growing
    from its centre, so a click near its corner before then would miss it."""

    def __init__(self, remote_input, point=(10, 10)):
        folder = scratch_dir("launcher-")
        self.log_path = os.path.join(folder, "output.log")
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen([PYTHON, os.path.join(HERE, "token_window.py")],
                                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                            stderr=log, text=True)
        self.remote_input, self.point = remote_input, point
        self._entered = threading.Event()
        self._tokens = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

        def entered():
            # mutter tells a window that maps under a pointer at rest nothing: the pointer moves
            # until the window has it.
            remote_input.move_near(*point)
            return self._entered.wait(0.2)
        self.wait_ready(entered, "the pointer on the launcher stand-in")

    def _read(self):
        for line in self.process.stdout:
            message = json.loads(line)
            if "token" in message:
                self._tokens.put(message["token"])
            if message.get("pointer"):
                self._entered.set()
        self._tokens.put(None)

    def activation_token(self):
        """Clicks the window and returns the token the click earned. Nothing else may lie where
        it clicks: a window being minimized lies there until it has left the output."""
        # Only a token that this click earned counts (a click may bring more than one).
        while not self._tokens.empty():
            self._tokens.get_nowait()
        self.remote_input.click_near(*self.point)
        try:
            token = self._tokens.get(timeout=5)
        except queue.Empty:
            raise AssertionError("the click on the launcher stand-in earned no token") from None
        if token is None:
            self.check_running("the launcher stand-in")
            raise AssertionError("the launcher stand-in ended")
        return token

    def stop(self, timeout=5.0):
        super().stop(timeout)
        self._reader.join(timeout)
        self.process.stdout.close()
