"""The game window's keys on a real desktop: F11 and Escape switch full screen, Enter and F10
reach the page, F5 loads the game URL given at launch again, F12 hides the window until the
tray item is activated (or minimizes it when no tray host shows the item).

The launcher page hands over to pages/game/play.html at once; every page there reports each
key press it receives to its server as GET /key?page=<page>&k=<key>."""

import itertools
import os
import time
import unittest
import urllib.parse

from kelvarin_e2e import (E2ETestCase, Rect, click, find_windows, key, run, screen_size,
                          wait_until, work_area)

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "game")
GAME_TITLE = "Kelvarin  【F5刷新】【F11全屏】【F12最小托盘】"
FULL_SCREEN = "_NET_WM_STATE_FULLSCREEN"
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
ICONIC = "_NET_WM_STATE_HIDDEN"
# The game page's link to other.html covers its top-left 300x80 pixels.
LINK_POINT = (150, 40)
# Marker keys: once the page reports one, every key pressed before it has been handled.
MARKERS = ("a", "b", "c", "d", "e")


class Mode:
    """What the window manager shows of the game window in one of its modes."""

    def __init__(self, name, check):
        self.name, self.check = name, check

    def __repr__(self):
        return self.name


def _full_screen(view):
    width, height = screen_size()
    return (view["viewable"] and FULL_SCREEN in view["state"]
            and view["geometry"] == Rect(0, 0, width, height)
            and view["frame"] in (None, (0, 0, 0, 0)))


def _windowed(view):
    # Maximized with the window manager's frame, the frame filling the work area.
    return (view["viewable"] and MAXIMIZED <= view["state"] and FULL_SCREEN not in view["state"]
            and ICONIC not in view["state"] and view["frame"] is not None
            and view["frame"][2] > 0 and view["outer"] == work_area())


def _hidden(view):
    return view["exists"] and not view["viewable"]


def _minimized(view):
    return view["exists"] and not view["viewable"] and view["managed"] and ICONIC in view["state"]


FULL = Mode("full screen", _full_screen)
WINDOWED = Mode("maximized with its frame", _windowed)
HIDDEN = Mode("hidden", _hidden)
MINIMIZED = Mode("minimized", _minimized)


class GameWindowTestCase(E2ETestCase):
    def open_game(self, tray_host=True, bus=None, query=""):
        """Starts the program on the launcher page that hands over at once, waits for the game
        window in its first mode and gives the page the keyboard focus. With `bus` (a
        SessionBus) the program and its tray host use that bus; `query` goes to the game page
        (keys.js)."""
        self.server = self.start_http_server(PAGES)
        self.watcher = self.start_tray_watcher(bus) if tray_host else None
        self.program = self.start_program({"client_web": self.server.url("/launch.html" + query)},
                                          env=bus.env() if bus else None)
        self.window = wait_until(self.game_window, 30, what="the game window")
        self.assertEqual(self.window.title(), GAME_TITLE)
        self.wait_mode(WINDOWED)
        self.wait_ready("play", 1)
        rect = self.window.geometry()
        click(rect.x + rect.width // 2, rect.y + rect.height // 2)
        self._markers = itertools.cycle(MARKERS)
        self.sync_keys()
        self.recorded = len(self.keys())

    # --- What the window shows ------------------------------------------------------------------

    def game_window(self):
        if not self.program.running():
            raise AssertionError(f"the program exited: {self.program.output()}")
        windows = find_windows(pid=self.program.pid, title_re=r"^Kelvarin  ")
        return windows[0] if windows else None

    def view(self):
        window = self.window
        try:
            exists, viewable = True, "Map State: IsViewable" in window.info()
        except RuntimeError:
            exists, viewable = False, False
        managed = window in find_windows()
        return {"exists": exists, "viewable": viewable, "managed": managed,
                "state": window.wm_state() if managed else set(),
                "frame": window.frame_extents() if managed else None,
                "geometry": window.geometry() if viewable else None,
                "outer": window.outer_geometry() if viewable else None}

    def wait_mode(self, mode, timeout=10.0):
        """Waits until the window shows `mode`; fails with what it shows otherwise."""
        views = []

        def reached():
            views.append(self.view())
            return mode.check(views[-1])
        try:
            wait_until(reached, timeout, interval=0.1, what=f"the game window {mode}")
        except AssertionError as error:
            self.screenshot()
            self.fail(f"{error}; it shows {views[-1]}")

    def assert_mode(self, mode):
        view = self.view()
        self.assertTrue(mode.check(view), f"the game window is not {mode}: {view}")

    def assert_only_game_window(self):
        self.assertTrue(self.program.running(), self.program.output())
        self.assertEqual(find_windows(pid=self.program.pid), [self.window],
                         "the game window is the program's only window (no dialog)")

    # --- What the pages receive -----------------------------------------------------------------

    def requests(self, route):
        return [urllib.parse.urlsplit(path) for path in self.server.paths()
                if urllib.parse.urlsplit(path).path == route]

    def wait_requests(self, route, count, timeout=20.0):
        wait_until(lambda: len(self.requests(route)) >= count, timeout,
                   what=f"{count} request(s) for {route}")

    def readiness(self, page):
        """How often `page` has said it listens for keys (once per load)."""
        return sum(1 for url in self.requests("/ready")
                   if dict(urllib.parse.parse_qsl(url.query)).get("page") == page)

    def wait_ready(self, page, count):
        wait_until(lambda: self.readiness(page) >= count, 20,
                   what=f"load {count} of the {page} page to listen for keys")

    def keys(self):
        """[(page, key), ...] that the pages reported, in order."""
        keys = []
        for url in self.requests("/key"):
            query = dict(urllib.parse.parse_qsl(url.query))
            keys.append((query.get("page"), query.get("k")))
        return keys

    def sync_keys(self, page="play"):
        """Presses a marker key and waits until the page reports it, so that every key pressed
        before has been handled and reported too."""
        marker = next(self._markers)
        before = len(self.keys())
        key(marker)
        wait_until(lambda: (page, marker) in self.keys()[before:], 10,
                   what=f"the {page} page to report the key {marker!r}")
        time.sleep(0.3)  # reports travel on parallel connections; let any straggler land

    def new_keys(self):
        """The keys reported since the last call, marker keys left out."""
        keys = self.keys()
        fresh, self.recorded = keys[self.recorded:], len(keys)
        return [(page, name) for page, name in fresh if name not in MARKERS]

    def press(self, name, mode, reported=True, page="play"):
        """Presses one key and checks the window's mode after it and whether the page
        received it."""
        key(name)
        self.wait_mode(mode)
        self.sync_keys(page)
        self.assertEqual(self.new_keys(), [(page, name)] if reported else [],
                         f"what the page received of {name}")
        self.assert_mode(mode)

    # --- The tray -------------------------------------------------------------------------------

    def tray_item(self):
        items = self.watcher.wait_items(1)
        self.assertTrue(items[0]["service"].startswith(
            f"org.kde.StatusNotifierItem-{self.program.pid}-"), items)
        return items[0]

    def assert_stays_away(self, mode):
        """Presses keys while the window is away; none brings it back or reaches the page."""
        for name in ("F12", "F11", "Return", "Escape", "F5", "z"):
            key(name)
        time.sleep(1.0)
        self.assert_mode(mode)
        self.assertEqual(self.new_keys(), [], "keys pressed while the window is away")

    def assert_f12_sends_away_until(self, away, bring_back):
        """In either mode, F12 sends the window `away` (hidden to the tray, or minimized without
        one) until `bring_back()` shows it again in that mode; the page never receives F12."""
        for mode in (WINDOWED, FULL):
            with self.subTest(mode=mode):
                if mode is FULL:
                    self.press("F11", FULL)
                key("F12")
                self.wait_mode(away)
                self.assert_stays_away(away)
                bring_back()
                self.wait_mode(mode)
                self.sync_keys()
                self.assertEqual(self.new_keys(), [], "the page never receives F12")


class GameKeysTest(GameWindowTestCase):
    """F11, Escape, Enter, F10 and F5 in the game page."""

    def test_f11_switches_full_screen_and_back_and_reaches_the_page(self):
        self.open_game()
        for mode in (FULL, WINDOWED, FULL, WINDOWED):
            with self.subTest(to=mode):
                self.press("F11", mode)
        self.assert_only_game_window()

    def test_escape_leaves_full_screen_and_reaches_the_page_in_either_mode(self):
        self.open_game()
        self.press("Escape", WINDOWED)
        self.press("F11", FULL)
        self.press("Escape", WINDOWED)
        self.press("Escape", WINDOWED)
        # Back in full screen afterwards: Escape left the mode for good.
        self.press("F11", FULL)
        self.assert_only_game_window()

    def test_enter_and_f10_reach_the_page_and_leave_the_window_as_it_was(self):
        self.open_game()
        for mode in (WINDOWED, FULL):
            if mode is FULL:
                self.press("F11", FULL)
            # (key pressed, KeyboardEvent.key the page sees)
            for name, seen in (("Return", "Enter"), ("KP_Enter", "Enter"), ("F10", "F10")):
                with self.subTest(mode=mode, key=name):
                    key(name)
                    self.sync_keys()
                    self.assertEqual(self.new_keys(), [("play", seen)])
                    self.assert_mode(mode)
                    self.assert_only_game_window()

    def test_f5_loads_the_launch_url_again_after_the_page_went_elsewhere(self):
        self.open_game()
        rect = self.window.geometry()
        click(rect.x + LINK_POINT[0], rect.y + LINK_POINT[1])
        self.wait_ready("other", 1)
        self.sync_keys(page="other")
        for presses in (1, 2):
            with self.subTest(presses=presses):
                games = len(self.requests("/play.html"))
                loads = self.readiness("play")
                key("F5")
                self.wait_requests("/play.html", games + 1)
                self.wait_ready("play", loads + 1)
                self.assertEqual(len(self.requests("/other.html")), 1,
                                 "F5 reloads the launch URL, not the page shown")
                self.sync_keys()
                self.assertEqual(self.new_keys(), [], "the page never receives F5")
                self.assert_mode(WINDOWED)
        self.assert_only_game_window()


class GameKeySequencesTest(GameWindowTestCase):
    """F11 in quick succession with other keys: the page hands each press it leaves unused back
    to the window, here (a page busy for 100 ms with each key) always after the next press came;
    only the presses themselves switch."""

    def test_rapid_f11_sequences_end_in_the_state_the_presses_ask_for(self):
        self.open_game(query="?busy=100")
        # (keys pressed 20 ms apart, what the page receives, the mode they end in)
        for names, seen, mode in ((("F11", "Right"), ["F11", "ArrowRight"], FULL),
                                  (("F11", "F11", "F11"), ["F11"] * 3, WINDOWED),
                                  (("F11", "Right", "F11", "Right"),
                                   ["F11", "ArrowRight"] * 2, WINDOWED)):
            with self.subTest(keys=names):
                run("xdotool", "key", "--clearmodifiers", "--delay", "20", *names)
                self.wait_mode(mode)
                self.sync_keys()
                self.assertEqual(self.new_keys(), [("play", name) for name in seen])
                self.assert_mode(mode)

        # Held: every auto-repeated press toggles again. Keys repeat after 500 ms, once a second,
        # so F11 held for a second is pressed twice.
        run("xset", "r", "rate", "500", "1")
        run("xdotool", "keydown", "F11")
        time.sleep(1.0)
        run("xdotool", "keyup", "F11")
        self.sync_keys()
        self.assertEqual(self.new_keys(), [("play", "F11")] * 2)
        self.wait_mode(WINDOWED)
        self.assert_mode(WINDOWED)
        self.assert_only_game_window()


class GameTrayTest(GameWindowTestCase):
    """F12 and the tray item."""

    def test_f12_hides_until_the_tray_item_is_activated_keeping_the_mode(self):
        self.open_game()
        item = self.tray_item()
        self.assert_f12_sends_away_until(HIDDEN, lambda: self.watcher.activate(item))
        # Still in full-screen mode after the round trip: F11 leaves it.
        self.press("F11", WINDOWED)
        self.assert_only_game_window()

    def test_item_registers_again_when_the_tray_host_restarts_while_hidden(self):
        self.open_game()
        self.tray_item()
        key("F12")
        self.wait_mode(HIDDEN)
        self.watcher.stop()
        self.watcher.start()
        item = self.tray_item()
        self.assert_mode(HIDDEN)
        self.watcher.activate(item)
        self.wait_mode(WINDOWED)
        self.press("F11", FULL)

    def test_without_tray_host_f12_minimizes_and_the_window_can_be_restored(self):
        self.open_game(tray_host=False)
        self.assert_f12_sends_away_until(
            MINIMIZED, lambda: run("wmctrl", "-i", "-a", hex(self.window.id)))


if __name__ == "__main__":
    unittest.main()
