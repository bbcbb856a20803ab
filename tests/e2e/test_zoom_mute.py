"""Zoom and sound in the game window on a real desktop: Ctrl+wheel and Ctrl+plus/minus/0 zoom the
game page (which sees none of those keys and turns) and the level is kept for its site across
starts; Ctrl+M silences the game without pausing it, across starts too; a damaged file of kept
levels gives the defaults. The tray icon's menu (com.canonical.dbusmenu, read and used as a tray
host does) shows the game window, turns the sound off and asks before closing. The game window's
pop-ups follow its one sound state, and their pages zoom.

The launcher page is the game client scenarios' pages/game_client/launch.html?game=PAGE, which
hands over to PAGE at once. zoom.html reports its layout width (GET /state?w=...; the engine's
zoom leaves devicePixelRatio alone), keys, wheel turns and scrolls; sound.html plays music and
reports its position (GET /time?t=...)."""

import json
import os
import shutil
import subprocess
import time
import unittest
import urllib.parse

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from kelvarin_e2e import (E2ETestCase, click, find_windows, key, run, scratch_dir,  # noqa: E402
                          screen_size, wait_until)
from test_game_client import write_tone  # noqa: E402
from test_page_requests import LAUNCH_INTERVAL  # noqa: E402
from test_wayland import GAME_TITLE, SwayTestCase  # noqa: E402
from wayland_e2e import sway_windows, wait_sway_window  # noqa: E402

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "zoom")
# The launcher page that hands over at once, shared with the game client scenarios.
LAUNCH_PAGE = os.path.join(os.path.dirname(PAGES), "game_client", "launch.html")
STEPS = (30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300)


class ZoomTestCase(E2ETestCase):
    def setUp(self):
        super().setUp()
        # A state folder of each test's own: levels and sound kept by one test stay with it.
        self.state_home = scratch_dir("state-")

    def state_file(self):
        return os.path.join(self.state_home, "kelvarin", "view-prefs")

    def kept(self):
        with open(self.state_file(), encoding="utf-8") as kept:
            return kept.read()

    def serve_pages(self):
        folder = os.path.join(scratch_dir("pages-"), "zoom")
        shutil.copytree(PAGES, folder)
        shutil.copy(LAUNCH_PAGE, folder)
        write_tone(os.path.join(folder, "tone.wav"), seconds=60)
        self.server = self.start_http_server(folder)

    def open_game(self, game, watcher=False):
        """Starts the program on the launcher page that hands over to `game` at once, waits for
        the game window and clicks into its page."""
        if not hasattr(self, "server"):
            self.serve_pages()
        if watcher and not getattr(self, "watcher", None):
            self.watcher = self.start_tray_watcher()
        self.program = self.start_program(
            {"client_web": self.server.url("/launch.html?game=" + urllib.parse.quote(game))},
            env={"XDG_STATE_HOME": self.state_home})
        self.window = wait_until(self.game_window, 30, what="the game window")
        rect = wait_until(self.window.geometry, what="the game window's geometry")
        self.full_width = rect.width  # the page's layout width at 100 %
        self.centre = (rect.x + rect.width // 2, rect.y + rect.height // 2)

    def game_window(self):
        if not self.program.running():
            raise AssertionError(f"the program exited: {self.program.output()}")
        windows = self.program.windows(title_re=r"^Kelvarin  ")
        return windows[0] if windows and windows[0].viewable() else None

    # With E2E_AUDIO=1 only: the sound server's null sink.
    def sink_inputs(self):
        """The sound server's playback streams: [{"mute": bool, ...}]."""
        text = run("pactl", "-f", "json", "list", "sink-inputs")
        return json.loads(text or "[]")

    def stream_muted(self):
        streams = self.sink_inputs()
        return {stream["mute"] for stream in streams} if streams else None

    def reports(self, route):
        return [dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(path).query))
                for path in self.server.paths() if urllib.parse.urlsplit(path).path == route]


class ZoomTest(ZoomTestCase):
    """Zoom keys and Ctrl+wheel in the game page, kept for its site."""

    def width(self):
        states = self.reports("/state")
        return int(states[-1]["w"]) if states else None

    def wait_width(self, expected, what):
        """Waits for the page's layout width `expected` (to the pixel, the engine rounds)."""
        try:
            wait_until(lambda: self.width() is not None and abs(self.width() - expected) <= 1.5,
                       10, what=f"the page's width {expected:.0f} ({what})")
        except AssertionError as error:
            self.screenshot()
            self.fail(f"{error}; it is {self.width()}")

    def open_zoom_page(self, game="/zoom.html"):
        self.open_game(game)
        wait_until(lambda: self.reports("/state"), 30, what="the zoom page")
        click(*self.centre)
        return self.full_width

    def indicator_shown(self, shot):
        """Whether the top centre of the page shows light text on a dark patch (the page's own
        colours there are mid greens)."""
        rect = self.window.geometry()
        pixels = [shot.pixel(x, y) for x in range(self.centre[0] - 60, self.centre[0] + 60, 2)
                  for y in range(rect.y + 16, rect.y + 56, 2)]
        return (any(max(pixel) < 60 for pixel in pixels)
                and any(min(pixel) > 200 for pixel in pixels))

    def at(self, full_width, percent):
        return full_width * 100 / percent

    def ctrl_wheel(self, button):
        run("xdotool", "mousemove", *self.centre, "keydown", "ctrl", "click", button,
            "keyup", "ctrl")

    def test_wheel_and_keys_zoom_the_page_which_sees_none_of_them(self):
        full = self.open_zoom_page()
        self.wait_width(full, "at 100 % at first")
        before_keys = len(self.reports("/key"))

        self.ctrl_wheel(4)
        self.wait_width(self.at(full, 110), "Ctrl+wheel up")
        # The level shows for a moment over the top of the page, light text on a dark patch.
        shot = self.wait_for_screen(self.indicator_shown, timeout=3)
        self.assertTrue(self.indicator_shown(shot), "the indicator over the page")
        self.wait_for_screen(lambda shot: not self.indicator_shown(shot), timeout=5)
        self.assertFalse(self.indicator_shown(self.screenshot()), "the indicator gone again")
        self.ctrl_wheel(4)
        self.wait_width(self.at(full, 125), "Ctrl+wheel up again")
        key("ctrl+0")
        self.wait_width(full, "Ctrl+0")
        key("ctrl+minus")
        self.wait_width(self.at(full, 90), "Ctrl+minus")
        self.ctrl_wheel(5)
        self.wait_width(self.at(full, 80), "Ctrl+wheel down")
        key("ctrl+equal")
        self.wait_width(self.at(full, 90), "Ctrl+equals")
        key("ctrl+plus")
        self.wait_width(full, "Ctrl+plus")
        key("ctrl+KP_Add")
        self.wait_width(self.at(full, 110), "Ctrl+keypad plus")
        key("ctrl+KP_Subtract")
        self.wait_width(full, "Ctrl+keypad minus")
        key("ctrl+KP_Subtract")
        self.wait_width(self.at(full, 90), "Ctrl+keypad minus again")
        key("ctrl+KP_0")
        self.wait_width(full, "Ctrl+keypad 0")
        # The smallest step and the largest stop there.
        for _ in range(8):
            key("ctrl+minus")
        self.wait_width(self.at(full, 30), "Ctrl+minus down to 30 %")
        for _ in range(14):
            key("ctrl+plus")
        self.wait_width(self.at(full, 300), "Ctrl+plus up to 300 %")
        key("ctrl+0")
        self.wait_width(full, "Ctrl+0")

        # A plain key and a plain wheel turn still reach the page: the key, and a scroll.
        key("x")
        run("xdotool", "mousemove", *self.centre, "click", 5)
        wait_until(lambda: any(report["k"] == "x" for report in self.reports("/key")), 10,
                   what="the plain key to reach the page")
        wait_until(lambda: self.reports("/scroll"), 10, what="the plain wheel turn to scroll")
        time.sleep(0.5)
        self.assertTrue(all(report["ctrl"] == "false" for report in self.reports("/wheel")),
                        f"the page saw a Ctrl+wheel turn: {self.reports('/wheel')}")
        seen = [report["k"] for report in self.reports("/key")[before_keys:]]
        # Modifiers alone are no zoom keys (xdotool presses Shift for "+", Num Lock for the keypad).
        self.assertEqual([name for name in seen if name not in ("Control", "Shift", "NumLock")],
                         ["x"], "the page saw only the plain key (and modifiers)")
        released = [report["k"] for report in self.reports("/keyup")]
        self.assertFalse(set(released) & {"0", "-", "=", "+"}, released)

    def test_the_level_is_kept_for_its_site_across_starts(self):
        full = self.open_zoom_page()
        key("ctrl+plus")
        key("ctrl+plus")
        self.wait_width(self.at(full, 125), "two steps up")
        self.program.stop()

        # The same site after a restart: as left.
        loads = len(self.reports("/state"))
        self.open_game("/zoom.html")
        wait_until(lambda: len(self.reports("/state")) > loads, 30, what="the page again")
        self.wait_width(self.at(full, 125), "restored after a restart")
        self.program.stop()

        # Another site (the same server by another host name) starts at 100 %.
        loads = len(self.reports("/state"))
        self.open_game(f"http://localhost:{self.server.port}/zoom.html")
        wait_until(lambda: len(self.reports("/state")) > loads, 30, what="the other site's page")
        time.sleep(1)  # a level restored would come with the page's first frames
        self.wait_width(full, "another site at 100 %")
        self.assertIn("zoom 127.0.0.1=125\n", self.kept())

    def test_a_damaged_file_gives_the_defaults_and_is_replaced(self):
        os.makedirs(os.path.dirname(self.state_file()), exist_ok=True)
        with open(self.state_file(), "wb") as damaged:
            damaged.write(b"kelvarin-view-prefs 1\nsound=off\nzoom 127.0.0.1=12")
        full = self.open_zoom_page()
        time.sleep(1)
        self.wait_width(full, "at 100 %")
        output = self.program.output()
        self.assertEqual(output.count("is damaged"), 1, output)
        key("ctrl+minus")
        self.wait_width(self.at(full, 90), "Ctrl+minus")
        wait_until(lambda: self.kept() == "kelvarin-view-prefs 1\nsound=on\nzoom 127.0.0.1=90\n",
                   5, what="the file replaced with the new level")


class MuteTest(ZoomTestCase):
    """Ctrl+M and the sound server: the game's stream is muted while its music plays on."""

    def position(self):
        times = self.reports("/time")
        return float(times[-1]["t"]) if times else 0.0

    def assert_plays_on(self):
        start, reported = self.position(), len(self.reports("/time"))
        wait_until(lambda: self.position() > start + 1.0, 10, what="the music to play on")
        since = self.reports("/time")[reported:]
        self.assertTrue(all(report["paused"] == "false" for report in since), since)

    def open_sound_page(self):
        self.open_game("/sound.html")
        wait_until(lambda: self.reports("/playing"), 30, what="the music to play")
        wait_until(lambda: self.stream_muted() is not None, 10, what="the game's sound stream")
        click(*self.centre)

    def test_ctrl_m_mutes_without_pausing_and_the_state_survives_a_restart(self):
        self.open_sound_page()
        self.assertEqual(self.stream_muted(), {False})
        key("ctrl+m")
        wait_until(lambda: self.stream_muted() == {True}, 10, what="the stream muted")
        self.assert_plays_on()
        key("ctrl+m")
        wait_until(lambda: self.stream_muted() == {False}, 10, what="the sound back")
        self.assert_plays_on()
        key("ctrl+m")
        wait_until(lambda: self.stream_muted() == {True}, 10, what="the stream muted again")
        self.assertNotIn("m", [report["k"] for report in self.reports("/key")])
        self.program.stop()
        wait_until(lambda: self.stream_muted() is None, 10, what="the stream gone")

        plays = len(self.reports("/playing"))
        self.open_game("/sound.html")
        wait_until(lambda: len(self.reports("/playing")) > plays, 30, what="the music again")
        wait_until(lambda: self.stream_muted() is not None, 10, what="the game's sound stream")
        self.assertEqual(self.stream_muted(), {True}, "silent from the start")
        self.assert_plays_on()

    def test_the_tray_menu_turns_the_sound_off_shows_the_window_and_asks_before_closing(self):
        self.open_game("/sound.html", watcher=True)
        wait_until(lambda: self.reports("/playing"), 30, what="the music to play")
        wait_until(lambda: self.stream_muted() is not None, 10, what="the game's sound stream")
        menu = TrayMenu(self.watcher.wait_items(1)[0])
        self.assertEqual(menu.entries(), [("显示游戏窗口", None, None), ("静音", "checkmark", 0),
                                          ("退出游戏", None, None)])

        # Sound off from the menu: the stream is muted, the music plays on, the mark follows (and
        # hosts hear of it).
        updates = menu.count_updates()
        menu.choose("静音")
        wait_until(lambda: self.stream_muted() == {True}, 10, what="the stream muted")
        self.assert_plays_on()
        wait_until(lambda: menu.entries()[1] == ("静音", "checkmark", 1), 5,
                   what="the check mark")
        wait_until(lambda: updates() > 0, 5, what="a signal of the changed menu")
        key("ctrl+m")
        wait_until(lambda: self.stream_muted() == {False}, 10, what="the sound back")
        wait_until(lambda: menu.entries()[1] == ("静音", "checkmark", 0), 5,
                   what="the check mark gone")

        # Hidden with F12, the window comes back from the menu; a left click stays the icon's.
        click(*self.centre)
        key("F12")
        wait_until(lambda: not self.window.viewable(), 5, what="the window hidden")
        menu.choose("显示游戏窗口")
        wait_until(self.window.viewable, 5, what="the window shown again")

        # Close asks the usual question; No leaves everything as it was.
        menu.choose("退出游戏")
        question = wait_until(lambda: find_windows(pid=self.program.pid, title="退出游戏"), 10,
                              what="the exit question")[0]
        question.close()
        wait_until(lambda: not find_windows(pid=self.program.pid, title="退出游戏"), 5,
                   what="the question answered")
        time.sleep(0.5)
        self.assertTrue(self.window.viewable())
        self.assertEqual(self.stream_muted(), {False})


class PopUpSoundTest(ZoomTestCase):
    """The game window's pop-ups keep its one sound state, Ctrl+M in either turns it, and the
    zoom keys work in a pop-up's page. popup-game.html plays music and opens pop-up.html on a
    click; the pop-up plays music of its own once clicked and reports its width (/popstate)."""

    def pop_up_width(self):
        states = self.reports("/popstate")
        return int(states[-1]["w"]) if states else None

    def open_pop_up(self, plays_before):
        """Clicks the game page where the pop-up leaves it visible, waits for the pop-up, and
        clicks into it, which starts its music: its window, once both streams play."""
        rect = self.window.geometry()
        click(rect.x + 40, rect.y + rect.height - 40)
        [pop_up] = wait_until(lambda: find_windows(pid=self.program.pid, title="Pop-up"), 20,
                              what="the pop-up window")
        area = pop_up.settled_geometry()
        click(area.x + area.width // 2, area.y + area.height // 2)
        wait_until(lambda: len(self.reports("/popplaying")) > plays_before, 20,
                   what="the pop-up's music to play")
        wait_until(lambda: len(self.sink_inputs()) == 2, 10, what="two sound streams")
        return pop_up

    def test_pop_ups_follow_ctrl_m_in_either_window_and_zoom(self):
        self.open_game("/popup-game.html")
        wait_until(lambda: self.reports("/playing"), 30, what="the music to play")
        wait_until(lambda: self.stream_muted() is not None, 10, what="the game's sound stream")
        pop_up = self.open_pop_up(0)
        self.assertEqual(self.stream_muted(), {False})

        # Ctrl+M in the game window silences its pop-up too.
        self.window.activate()
        key("ctrl+m")
        wait_until(lambda: self.stream_muted() == {True}, 10, what="both streams muted")

        # Ctrl+M in the pop-up turns the same state back on, in both windows, kept.
        pop_up.activate()
        key("ctrl+m")
        wait_until(lambda: self.stream_muted() == {False}, 10, what="both streams back")
        wait_until(lambda: "sound=on" in self.kept(), 5, what="the sound kept on")

        # The zoom keys work in the pop-up's page: Ctrl+plus raises its zoom to 110 %.
        full = wait_until(self.pop_up_width, 5, what="the pop-up's width")
        key("ctrl+plus")
        wait_until(lambda: abs(self.pop_up_width() - full * 100 / 110) <= 1.5, 10,
                   what="the pop-up's page at 110 %")

        # Off again from the pop-up; a pop-up opened while it is off starts silent.
        key("ctrl+m")
        wait_until(lambda: self.stream_muted() == {True}, 10, what="both streams muted again")
        plays = len(self.reports("/popplaying"))
        pop_up.close()
        wait_until(lambda: len(self.sink_inputs()) == 1, 10, what="the pop-up's stream gone")
        time.sleep(LAUNCH_INTERVAL)  # new windows are one per click, and not in quick turns
        self.open_pop_up(plays)
        self.assertEqual(self.stream_muted(), {True}, "the new pop-up silent from the start")
        self.assertIn("sound=off", self.kept())


class SwayZoomTest(SwayTestCase, ZoomTestCase):
    """The zoom keys and Ctrl+M natively on Wayland (sway), with its virtual keyboard."""

    def width(self):
        states = self.reports("/state")
        return int(states[-1]["w"]) if states else None

    def wait_width(self, expected, what):
        wait_until(lambda: self.width() is not None and abs(self.width() - expected) <= 1.5, 10,
                   what=f"the page's width {expected:.0f} ({what})")

    def test_zoom_keys_and_ctrl_m(self):
        self.serve_pages()
        self.program = self.start_program(
            {"client_web": self.server.url("/launch.html?game=/zoom.html")},
            env={"XDG_STATE_HOME": self.state_home})
        wait_sway_window(self.program, name=GAME_TITLE, timeout=30)
        wait_until(lambda: any(window["focused"] for window in sway_windows(self.program.pid)
                               if window["name"] == GAME_TITLE), what="the game window focused")
        wait_until(lambda: self.reports("/state"), 30, what="the zoom page")
        full = self.width()
        x, y, width, height = wait_sway_window(self.program, name=GAME_TITLE)["content"]
        self.input.click(x + width // 2, y + height // 2)  # into the page, as a player does

        self.input.chord("Ctrl", "equal")
        self.wait_width(full * 100 / 110, "Ctrl+equals")
        self.input.chord("Ctrl", "KP_Add")
        self.wait_width(full * 100 / 125, "Ctrl+keypad plus")
        self.input.chord("Ctrl", "0")
        self.wait_width(full, "Ctrl+0")
        self.input.chord("Ctrl", "minus")
        self.wait_width(full * 100 / 90, "Ctrl+minus")
        self.input.chord("Ctrl", "m")
        wait_until(lambda: "sound=off" in self.kept(), 5, what="the sound kept off")
        self.input.key("x")
        wait_until(lambda: any(report["k"] == "x" for report in self.reports("/key")), 10,
                   what="the plain key to reach the page")
        seen = [report["k"] for report in self.reports("/key")]
        self.assertEqual([name for name in seen if name != "Control"], ["x"],
                         "the page saw only the plain key (and Ctrl itself)")
        self.assertEqual(self.kept(), "kelvarin-view-prefs 1\nsound=off\nzoom 127.0.0.1=90\n")


class XEmbedTrayMenuTest(ZoomTestCase):
    """On a panel with an XEmbed notification area (no StatusNotifierWatcher), a right click on
    the icon pops up the same menu."""

    def test_the_icons_menu_pops_up_and_turns_the_sound_off(self):
        width, height = screen_size()
        tray = self.start_xembed_tray(place=(width - 128, height - 32))
        self.open_game("/zoom.html")
        wait_until(lambda: self.reports("/state"), 30, what="the zoom page")
        place = tray.wait_icons(1)[0].geometry()
        click(place.x + place.width // 2, place.y + place.height // 2, button=3)
        time.sleep(1)  # the menu maps and takes the keyboard
        key("Down", "Down", "Return")  # the second entry: sound off
        wait_until(lambda: os.path.exists(self.state_file()) and "sound=off" in self.kept(), 10,
                   what="the sound turned off from the menu")
        self.assertTrue(self.window.viewable(), "the window stays as it was")


class TrayMenu:
    """The menu of a tray item, as a StatusNotifier host reads and uses it over D-Bus."""

    def __init__(self, item):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.service = item["service"]
        path = self.bus.call_sync(self.service, item["path"], "org.freedesktop.DBus.Properties",
                                  "Get", GLib.Variant("(ss)", ("org.kde.StatusNotifierItem",
                                                               "Menu")),
                                  None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        assert path != "/NO_DBUSMENU", "the item has no menu"
        self.path = path

    def call(self, method, signature, arguments):
        return self.bus.call_sync(self.service, self.path, "com.canonical.dbusmenu", method,
                                  GLib.Variant(signature, arguments), None,
                                  Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def layout(self):
        """[(id, properties)] of the root's children."""
        _revision, (_id, _props, children) = self.call("GetLayout", "(iias)", (0, -1, []))
        return [(child[0], child[1]) for child in children]

    def entries(self):
        """[(label, toggle type, toggle state)] of the visible entries, in order."""
        return [(props.get("label"), props.get("toggle-type"), props.get("toggle-state"))
                for _id, props in self.layout() if props.get("visible", True)]

    def choose(self, label):
        [entry] = [entry_id for entry_id, props in self.layout() if props.get("label") == label]
        self.call("Event", "(isvu)", (entry, "clicked", GLib.Variant("s", ""), 0))

    def count_updates(self):
        """Starts counting the menu's change signals; returns a function that gives the count."""
        count = [0]

        def on_signal(*_args):
            count[0] += 1
        self.bus.signal_subscribe(self.service, "com.canonical.dbusmenu", None, self.path, None,
                                  Gio.DBusSignalFlags.NONE, on_signal)

        def updates():
            context = GLib.MainContext.default()
            while context.iteration(False):
                pass
            return count[0]
        return updates


if __name__ == "__main__":
    unittest.main()
