"""Launcher → game → launcher round trips driven as a user drives them, and what the program's
process tree holds between them: processes, open file descriptors, X windows and memory (PSS),
read from /proc and the X server. Used by the round-trip scenarios (test_round_trips.py) and the
round-trip benchmark (bench/roundtrip).

A trip: a click on the Play button of pages/round_trips/launcher.html (which fills the page)
hands over to the game window; closing that window through the window manager and answering Yes
brings a fresh launcher, whose page then reports that its button listens."""

import dataclasses
import os
import re
import time

from kelvarin_e2e import click, find_windows, key, run, wait_until
from handover_util import descendants

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "round_trips")

LAUNCHER_TITLE = "Kelvarin"
GAME_TITLE = "Kelvarin  【F5刷新】【F11全屏】【F12最小托盘】"
PROMPT_TITLE = "退出游戏"
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
PAGE_CENTRE = (363 + 658 // 2, 308 + 426 // 2)  # of the launcher page, in the launcher window

# The X server gives each client a range of resource ids: the bits above these are the client's.
# Xvfb admits 256 clients by default, which leaves 21 bits to the ids of one client.
_CLIENT_RESOURCE_BITS = 21
_WINDOW_ID = re.compile(r"^\s*(0x[0-9a-f]+)\s", re.MULTILINE)


def config(server):
    """The config.ini keys that make the program show the round-trip launcher page."""
    game = server.url("/game.html")
    return {"client_web": server.url(f"/launcher.html?game={game}")}


@dataclasses.dataclass(frozen=True)
class Snapshot:
    """What the program's process tree holds at one moment."""
    processes: int       # the program and every process it started, as far as they run
    own_fds: int         # open file descriptors of the program's own process
    tree_fds: int        # ... of the whole tree
    x_windows: int       # X windows of the program's connection to the X server
    own_pss_kib: int     # proportional set size of the program's own process
    tree_pss_kib: int    # ... summed over the tree
    # The same without file-backed pages: the anonymous and shared memory the processes made
    # themselves. File pages (the libraries) are shared with every other program that maps
    # them, so their part of the PSS changes whenever such a program starts or ends.
    own_made_kib: int
    tree_made_kib: int

    def counts(self):
        return (self.processes, self.own_fds, self.tree_fds, self.x_windows)


def memory_kib(pid):
    """(PSS, PSS of anonymous and shared memory) of a process, in KiB."""
    with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
        fields = {line.split(":")[0]: int(line.split()[1]) for line in rollup
                  if line.startswith("Pss")}
    return fields["Pss"], fields["Pss_Anon"] + fields["Pss_Shmem"]


def fd_count(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def x_window_count(window_id):
    """The windows that exist in the X server made by the client that made `window_id`."""
    client = window_id >> _CLIENT_RESOURCE_BITS
    tree = run("xwininfo", "-root", "-tree")
    return sum(1 for match in _WINDOW_ID.finditer(tree)
               if int(match.group(1), 16) >> _CLIENT_RESOURCE_BITS == client)


class RoundTrips:
    """Drives round trips of a started program whose config() points at `server` (serving
    PAGES), with `watcher` as the tray host."""

    def __init__(self, program, server, watcher):
        self.program, self.server, self.watcher = program, server, watcher
        self.trips = 0
        self.launcher = self._wait_launcher()

    def windows(self, title=None):
        if not self.program.running():
            raise AssertionError(f"the program exited ({self.program.process.returncode}): "
                                 f"{self.program.output()}")
        return find_windows(pid=self.program.pid, title=title)

    def _wait_only_window(self, title, timeout=30):
        def only():
            windows = self.windows()
            return windows[0] if len(windows) == 1 and self.windows(title) == windows else None
        return wait_until(only, timeout, what=f"{title!r} as the program's only window")

    def _ready_reports(self):
        return sum(1 for path in self.server.paths() if path.startswith("/ready.txt"))

    def _wait_launcher(self):
        """Waits for the launcher of this trip with its page listening; returns its window."""
        launcher = self._wait_only_window(LAUNCHER_TITLE)
        wait_until(lambda: self._ready_reports() >= self.trips + 1, 30,
                   what=f"launcher page {self.trips + 1} ready")
        return launcher

    def trip(self):
        """One round trip from the current launcher to the game window and back."""
        rect = self.launcher.settled_geometry()
        click(rect.x + PAGE_CENTRE[0], rect.y + PAGE_CENTRE[1])
        game = self._wait_only_window(GAME_TITLE)
        wait_until(lambda: MAXIMIZED <= game.wm_state() and game.viewable(), 10,
                   what="the game window maximized on screen")
        self.watcher.wait_items(1)
        game.close()
        [prompt] = wait_until(lambda: self.windows(PROMPT_TITLE), 10, what="the exit prompt")
        prompt.activate()
        key("Return")
        self.trips += 1
        self.launcher = self._wait_launcher()
        self.watcher.wait_items(0)

    def snapshot(self):
        pid = self.program.pid
        tree = [pid] + descendants(pid)
        memory = [memory_kib(member) for member in tree]
        return Snapshot(processes=len(tree), own_fds=fd_count(pid),
                        tree_fds=sum(fd_count(member) for member in tree),
                        x_windows=x_window_count(self.launcher.id),
                        own_pss_kib=memory[0][0], tree_pss_kib=sum(pss for pss, _ in memory),
                        own_made_kib=memory[0][1], tree_made_kib=sum(made for _, made in memory))

    def settled_snapshot(self, quiet=1.0, timeout=15.0):
        """A snapshot once the counts have stayed the same for `quiet` seconds (a page still
        finishing its load, a helper process going), or the last one after `timeout`."""
        deadline = time.monotonic() + timeout
        last = self.snapshot()
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.2)
            current = self.snapshot()
            if current.counts() != last.counts():
                last, since = current, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return current
        return last
