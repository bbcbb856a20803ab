"""End-to-end helpers for the Wayland desktop of scripts/e2e/session (E2E_WAYLAND=weston or sway):
what the program asked of the compositor (its WAYLAND_DEBUG=client log), the windows sway shows
(its IPC), and input through a virtual pointer and keyboard.

Coordinates are the output's logical pixels, as sway reports its windows' places."""

import json
import os
import re
import subprocess

from kelvarin_e2e import DEFAULT_TIMEOUT, HERE, PYTHON, Helper, run, scratch_dir, wait_until
from wayland_client import BTN_LEFT, KEYS

# Start a program with this to get its protocol log in its output.
PROTOCOL_LOG_ENV = {"WAYLAND_DEBUG": "client"}

# One request of a WAYLAND_DEBUG=client log: "[  1234.567]  -> wl_surface@7.attach(...)".
_REQUEST = re.compile(r"^\[\s*[\d.]+\]\s+-> (\w+)@(\d+)\.(\w+)\((.*)\)$")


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

def sway_windows(pid=None):
    """The windows sway manages (scratchpad and hidden ones are not in its tree), each a dict:
    app_id, name, pid, focused, fullscreen (bool), floating (bool) and content, the logical
    rectangle (x, y, width, height) of the window's own surface."""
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
                                        inner["width"], inner["height"])})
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

    def activation_token(self, app_id):
        """A fresh xdg-activation token from the compositor, as a launcher gets one."""
        return self._command(token=app_id)["token"]

    def stop(self, timeout=5.0):
        if self.process.poll() is None:
            self.process.stdin.close()
        super().stop(timeout)
