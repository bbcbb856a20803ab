"""Helpers of the launcher page scenarios: the skin as the screen should show it, the ICCCM
window state, and the program's web processes."""

import os
import re

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

from kelvarin_e2e import HERE, run, wait_until  # noqa: E402

SKIN_IMAGE = os.path.join(HERE, "..", "..", "res", "images", "skin-158.png")


class SkinModel:
    """The skin image as a compositing desktop shows it: each pixel laid over the desktop's
    colour by its alpha. Coordinates are relative to the launcher window."""

    def __init__(self, desktop_colour, path=SKIN_IMAGE):
        image = GdkPixbuf.Pixbuf.new_from_file(path)
        if not image.get_has_alpha() or image.get_n_channels() != 4:
            raise AssertionError(f"{path} has no alpha channel")
        self.pixels = image.get_pixels()
        self.stride = image.get_rowstride()
        self.desktop = desktop_colour

    def rgba(self, x, y):
        offset = y * self.stride + 4 * x
        return tuple(self.pixels[offset:offset + 4])

    def shown(self, x, y):
        *colour, alpha = self.rgba(x, y)
        return tuple(round((c * alpha + d * (255 - alpha)) / 255)
                     for c, d in zip(colour, self.desktop))


def wm_state_name(window):
    """The ICCCM WM_STATE of a window: "Normal", "Iconic", "Withdrawn" or None when unset."""
    match = re.search(r"window state:\s*(\w+)", run("xprop", "-id", window.id, "WM_STATE"))
    return match.group(1) if match else None


def wait_iconic(window, iconic, timeout=10):
    want = "Iconic" if iconic else "Normal"
    wait_until(lambda: wm_state_name(window) == want, timeout,
               what=f"WM_STATE {want} of {window}")


def _processes():
    """{pid: (parent pid, program path as bytes)} of every process that can be read."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as stat:
                # The command name, in parentheses, may hold spaces: fields follow the last ')'.
                parent = int(stat.read().rpartition(")")[2].split()[1])
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                program = cmdline.read().split(b"\0")[0]
        except (OSError, ValueError, IndexError):
            continue
        found[int(entry)] = (parent, program)
    return found


def process_chain(pid, processes=None):
    """The program paths of `pid`'s ancestors, nearest first, as far as they can be read."""
    processes = processes if processes is not None else _processes()
    chain = []
    while pid in processes:
        pid = processes[pid][0]
        if pid in processes:
            chain.append(processes[pid][1])
    return chain


def launcher_web_processes(pid):
    """Process ids of the web-content processes that the program `pid` started: its children,
    or, in the web engine's sandbox, the children of the sandbox it started."""
    processes = _processes()

    def descends_from_program(entry):
        while entry in processes:
            entry = processes[entry][0]
            if entry == pid:
                return True
        return False
    return [entry for entry, (_, program) in processes.items()
            if os.path.basename(program) == b"WebKitWebProcess" and descends_from_program(entry)]
