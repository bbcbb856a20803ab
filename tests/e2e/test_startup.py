"""Start-up: the launcher's skin reaches the screen before anything the web engine waits for."""

import os
import shutil
import subprocess
import unittest

from kelvarin_e2e import (E2ETestCase, Program, colour_distance, find_windows, scratch_dir,
                          wait_until)
from test_launcher_window import PANEL_COLOUR, PANEL_POINTS, PANEL_TOLERANCE, TITLE

LAUNCHER_PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "launcher")
# How long every start of bubblewrap takes in this scenario: the sandbox's trial run, the engine's
# D-Bus filter and its web process each wait that long before they run.
SANDBOX_DELAY = 4


def wait_for_skin(test, timeout):
    """Waits for the launcher window, then up to `timeout` seconds for its skin on the screen;
    whether the skin is there."""
    window = wait_until(lambda: next(iter(find_windows(title=TITLE)), None),
                        what="the launcher window")

    def skin_drawn(shot):
        rect = window.geometry()
        return all(colour_distance(shot.pixel(rect.x + x, rect.y + y), PANEL_COLOUR) <=
                   PANEL_TOLERANCE for x, y in PANEL_POINTS)
    return skin_drawn(test.wait_for_screen(skin_drawn, timeout=timeout))


@unittest.skipUnless(os.environ.get("KELVARIN_E2E_SANDBOX") == "1",
                     "bubblewrap cannot run on this machine")
class SlowSandboxTest(E2ETestCase):
    """Where the web engine's sandbox is slow to start, the skin does not wait for it."""

    def start_with_slow_sandbox(self, page):
        folder = scratch_dir("slow-bwrap-")
        bubblewrap = os.path.join(folder, "bwrap")
        shutil.copy2("/usr/bin/bwrap", bubblewrap)
        slow = os.path.join(folder, "slow-bwrap")
        with open(slow, "w", encoding="utf-8") as script:
            script.write(f'#!/bin/sh\nsleep {SANDBOX_DELAY}\nexec {bubblewrap} "$@"\n')
        os.chmod(slow, 0o755)
        program = Program({"client_web": page})
        self._programs.append(program)
        self.addCleanup(program.stop)
        with open(program.log_path, "ab") as log:
            program.process = subprocess.Popen(
                ["bwrap", "--dev-bind", "/", "/", "--ro-bind", slow, "/usr/bin/bwrap",
                 program.executable], cwd=program.workdir, stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT)
        return program

    def test_the_skin_is_drawn_before_the_page_is_asked_for(self):
        server = self.start_http_server(LAUNCHER_PAGES)
        self.start_with_slow_sandbox(server.url("/colour.html"))
        self.assertTrue(wait_for_skin(self, SANDBOX_DELAY - 1),
                        "the skin is on screen while the sandbox starts")
        self.assertNotIn("/colour.html", server.paths(), "the page is asked for after the skin")
        wait_until(lambda: "/colour.html" in server.paths(), timeout=6 * SANDBOX_DELAY,
                   what="the launcher page, once the sandbox has started")


def engine_mapped(pid):
    """Whether process `pid` has the web engine's library in memory."""
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        return "libwebkit2gtk-4.1" in maps.read()


class EngineLoadTest(E2ETestCase):
    """The web engine's library is loaded beside the launcher's first frame, not before the
    program starts; where it cannot be loaded, the program says why and ends."""

    def test_the_skin_is_on_screen_while_the_engine_loads(self):
        seconds = 4
        server = self.start_http_server(LAUNCHER_PAGES)
        # A preloaded library holds the engine's dlopen back, as a slow disk would.
        program = self.start_program({"client_web": server.url("/colour.html")}, env={
            "LD_PRELOAD": os.environ["KELVARIN_SLOW_ENGINE"], "SLOW_ENGINE_SECONDS": str(seconds)})
        self.assertTrue(wait_for_skin(self, seconds - 1),
                        "the skin is on screen while the engine loads")
        self.assertFalse(engine_mapped(program.pid), "the engine is still loading")
        wait_until(lambda: "/colour.html" in server.paths(), timeout=6 * seconds,
                   what="the launcher page, once the engine has loaded")
        self.assertTrue(engine_mapped(program.pid))

    def test_without_a_loadable_engine_it_says_why_and_ends(self):
        folder = scratch_dir("broken-engine-")
        with open(os.path.join(folder, "libwebkit2gtk-4.1.so.0"), "wb") as library:
            library.write(b"not a library")
        program = self.start_program({"client_web": "http://127.0.0.1:9/"},
                                     env={"LD_LIBRARY_PATH": folder})
        self.assertEqual(program.wait_exit(), 127, program.output())
        self.assertRegex(program.output(),
                         r"(?m)^kelvarin: the web engine could not be loaded: .*"
                         r"libwebkit2gtk-4\.1\.so\.0: .+$")


class NoDisplayTest(E2ETestCase):
    """Without any display the program ends at once, saying what it tried and what it needs."""

    # (the environment's display settings, what the line says of them)
    CASES = (
        ({}, "WAYLAND_DISPLAY is not set and no compositor answers at wayland-0; "
             "DISPLAY is not set."),
        ({"WAYLAND_DISPLAY": "wayland-9"},
         'no Wayland compositor answers at WAYLAND_DISPLAY="wayland-9"; DISPLAY is not set.'),
        ({"DISPLAY": ":97", "GDK_BACKEND": "x11"},
         'WAYLAND_DISPLAY is not set; no X server answers at DISPLAY=":97" '
         '(GDK_BACKEND="x11").'),
    )

    def test_says_what_it_tried_with_both_variables(self):
        unset = {"WAYLAND_DISPLAY": None, "DISPLAY": None, "GDK_BACKEND": None}
        for settings, said in self.CASES:
            with self.subTest(settings=settings):
                program = self.start_program({"client_web": "http://127.0.0.1:9/"},
                                             env=dict(unset, **settings))
                self.assertEqual(program.wait_exit(), 1, program.output())
                self.assertIn(f"kelvarin: cannot open a display: {said} The program needs a "
                              "graphical session, Wayland or X11\n", program.output())

    def test_scripts_run_says_it_needs_a_graphical_session(self):
        script = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
            os.path.abspath(__file__)))), "scripts", "run")
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("WAYLAND_DISPLAY", "DISPLAY")}
        result = subprocess.run([script], env=environment, capture_output=True, text=True,
                                timeout=30, check=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("neither WAYLAND_DISPLAY (Wayland) nor DISPLAY (X11) is set", result.stderr)
