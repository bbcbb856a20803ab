"""One program per user: a second start brings the running program's window to the front and
ends with status 0, leaving nothing of its own behind; a start after the first was killed runs
at once. Both through the session bus and, without one, through the lock in the data folder."""

import os
import re
import signal
import uuid

from kelvarin_e2e import E2ETestCase, find_windows, run, wait_until
from test_game_keys import HIDDEN, WINDOWED, GameWindowTestCase

HERE = os.path.dirname(os.path.abspath(__file__))
LAUNCHER_PAGES = os.path.join(HERE, "pages", "launcher")
LAUNCHER_TITLE = "Kelvarin"
# A bus address that leads nowhere: the program finds no session bus (and so runs its pages
# without the web engine's sandbox, whose bus filter would have nothing to connect to).
NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/kelvarin-e2e-bus"}


def processes_marked(mark):
    """Pids of the processes whose environment carries KELVARIN_E2E_START=`mark`: a program
    and every process it started."""
    wanted = f"KELVARIN_E2E_START={mark}".encode()
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as environ:
                if wanted in environ.read().split(b"\0"):
                    pids.append(int(name))
        except OSError:
            continue
    return pids


def active_window():
    """The window the window manager has made active (_NET_ACTIVE_WINDOW), or None."""
    match = re.search(r"window id # (0x[0-9a-f]+)",
                      run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False))
    return int(match.group(1), 16) if match else None


class SecondStartMixin:
    def start_marked(self, config, env=None):
        """Starts a copy of the program whose processes can be told apart from the others."""
        mark = uuid.uuid4().hex
        program = self.start_program(config, env=dict(env or {}, KELVARIN_E2E_START=mark))
        program.mark = mark
        return program

    def start_again(self, config, env=None):
        """A second start: it must end with status 0 without a window or process of its own."""
        second = self.start_marked(config, env)
        self.assertEqual(second.wait_exit(timeout=15), 0, second.output())
        self.assertEqual(processes_marked(second.mark), [], "processes of the second start")
        self.assertEqual(find_windows(pid=second.pid), [])
        return second


class SingleProgramTest(SecondStartMixin, E2ETestCase):
    env = None

    def open_launcher(self):
        self.server = self.start_http_server(LAUNCHER_PAGES)
        self.config = {"client_web": self.server.url("/colour.html")}
        self.first = self.start_marked(self.config, self.env)
        self.launcher = self.first.wait_window(title=LAUNCHER_TITLE)
        wait_until(lambda: "/colour.html" in self.server.paths(), what="the launcher page")

    def test_second_start_brings_the_minimized_launcher_to_the_front(self):
        self.open_launcher()
        first_tree = sorted(processes_marked(self.first.mark))
        run("xdotool", "windowminimize", "--sync", self.launcher.id)
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in self.launcher.wm_state(),
                   what="the launcher minimized")
        self.start_again(self.config, self.env)
        wait_until(lambda: self.launcher.viewable()
                   and "_NET_WM_STATE_HIDDEN" not in self.launcher.wm_state()
                   and active_window() == self.launcher.id,
                   what="the launcher back in front")
        self.assertTrue(self.first.running())
        self.assertEqual(sorted(processes_marked(self.first.mark)), first_tree)
        self.assertEqual(self.server.paths().count("/colour.html"), 1,
                         "the second start loaded no page")

    def test_start_after_the_first_was_killed_runs_at_once(self):
        self.open_launcher()
        os.kill(self.first.pid, signal.SIGKILL)
        self.first.wait_exit()
        wait_until(lambda: not processes_marked(self.first.mark), timeout=10,
                   what="the killed program's processes to end")
        again = self.start_marked(self.config, self.env)
        again.wait_window(title=LAUNCHER_TITLE, timeout=15)
        self.assertTrue(again.running(), again.output())
        # And that one is now the program a further start hands over to.
        self.start_again(self.config, self.env)
        self.assertTrue(again.running(), again.output())


class SingleProgramWithoutBusTest(SingleProgramTest):
    """The same without a session bus: the lock in the data folder decides."""
    env = NO_BUS


class SecondStartGameTest(SecondStartMixin, GameWindowTestCase):
    def test_second_start_brings_the_hidden_game_window_back(self):
        self.open_game()
        self.tray_item()
        run("xdotool", "key", "F12")
        self.wait_mode(HIDDEN)
        self.start_again({"client_web": self.server.url("/launch.html")})
        self.wait_mode(WINDOWED)
        wait_until(lambda: active_window() == self.window.id, what="the game window in front")
        self.assertEqual(len(self.requests("/play.html")), 1, "the game page was not loaded again")
