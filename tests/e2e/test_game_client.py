"""The game window as a game client, run as shipped (the engine's accelerated compositing and its
sandbox on): the game's timers keep their pace while the window is hidden to the tray or
minimized, F5 brings a fresh page even when the game's script hangs, and the game's music starts
without a click while the launcher page's sound still waits for one.

The launcher page pages/game_client/launch.html?game=PAGE hands over to PAGE at once."""

import math
import os
import shutil
import struct
import time
import unittest
import urllib.parse
import wave

from handover_util import descendants
from kelvarin_e2e import click, key, run, scratch_dir, wait_until
from test_game_keys import HIDDEN, MINIMIZED, WINDOWED, GameWindowTestCase

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "game_client")
# What a 100 ms timer must reach in 10 s, within a few ticks of scheduling slack.
TICKS_PER_10_S = 95


def write_tone(path, seconds=2.0, rate=8000, pitch=440.0):
    """A quiet sine tone as 16-bit mono WAV."""
    frames = b"".join(struct.pack("<h", int(3000 * math.sin(2 * math.pi * pitch * n / rate)))
                      for n in range(int(seconds * rate)))
    with wave.open(path, "wb") as tone:
        tone.setnchannels(1)
        tone.setsampwidth(2)
        tone.setframerate(rate)
        tone.writeframes(frames)


class GameClientTestCase(GameWindowTestCase):
    def serve_pages(self):
        folder = os.path.join(scratch_dir("pages-"), "game_client")
        shutil.copytree(PAGES, folder)
        write_tone(os.path.join(folder, "tone.wav"))
        self.server = self.start_http_server(folder)

    def open_game_page(self, page, tray_host=True):
        """Starts the program on the launcher page that hands over to `page` at once and waits
        for the game window."""
        self.serve_pages()
        self.watcher = self.start_tray_watcher() if tray_host else None
        self.program = self.start_program(
            {"client_web": self.server.url(f"/launch.html?game={page}")})
        self.window = wait_until(self.game_window, 30, what="the game window")
        self.wait_mode(WINDOWED)

    def reports(self, route):
        return [dict(urllib.parse.parse_qsl(url.query)) for url in self.requests(route)]


class GameTimersTest(GameClientTestCase):
    """A 100 ms interval keeps its pace while the window is hidden with F12 or minimized."""

    def tick_rate(self, since, until):
        """Ticks per 10 s by the page's own clock, over its reports between `since` and
        `until` (the page's Date.now(), ms)."""
        reports = [(int(r["t"]), int(r["n"])) for r in self.reports("/ticks")
                   if since <= int(r["t"]) <= until]
        self.assertGreaterEqual(len(reports), 2, "tick reports while the window was away")
        (t0, n0), (t1, n1) = reports[0], reports[-1]
        self.assertGreater(t1 - t0, 5000, f"the reports span too little time: {reports}")
        return (n1 - n0) * 10000 / (t1 - t0)

    def stay_away(self, seconds):
        """Lets the page run for `seconds` and returns its tick rate over that time."""
        start = time.time() * 1000
        time.sleep(seconds)
        return self.tick_rate(start, time.time() * 1000)

    def test_timers_keep_their_pace_hidden_to_the_tray_and_minimized(self):
        self.open_game_page("game.html")
        self.wait_requests("/loaded", 1)
        item = self.tray_item()

        key("F12")
        self.wait_mode(HIDDEN)
        hidden = self.stay_away(30)
        self.assert_mode(HIDDEN)
        self.assertGreaterEqual(hidden, TICKS_PER_10_S, "ticks per 10 s hidden to the tray")

        self.watcher.activate(item)
        self.wait_mode(WINDOWED)
        run("xdotool", "windowminimize", str(self.window.id))
        self.wait_mode(MINIMIZED)
        minimized = self.stay_away(12)
        self.assert_mode(MINIMIZED)
        self.assertGreaterEqual(minimized, TICKS_PER_10_S, "ticks per 10 s minimized")

        # The choice of drawing path was made, and said, once for the run.
        self.assertEqual(self.program.output().count("web pages draw with"), 1,
                         self.program.output())


def web_processes(pid):
    return [child for child in descendants(pid) if _command(child) == "WebKitWebProces"]


def _command(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8") as comm:
            return comm.read().strip()
    except OSError:
        return None


def _cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def busiest_process(pids, interval=1.0):
    """The one of `pids` that spent most of `interval` on the CPU, if any spent some (on a
    shared machine a spinning process may get a small share of a core)."""
    before = {pid: _cpu_seconds(pid) for pid in pids}
    time.sleep(interval)
    spent = {pid: _cpu_seconds(pid) - before[pid] for pid in pids}
    busiest = max(spent, key=spent.get, default=None)
    return busiest if busiest is not None and spent[busiest] > 0.05 else None


class GameReloadTest(GameClientTestCase):
    """F5 on a game page whose script never returns."""

    def wait_silent(self, quiet=3.0):
        """Waits until the page's timers have stopped reporting for `quiet` seconds: its script
        hangs."""
        def silent():
            before = len(self.requests("/ticks"))
            time.sleep(quiet)
            return len(self.requests("/ticks")) == before
        wait_until(silent, 20, interval=0, what="the game page to hang")

    def test_f5_brings_a_fresh_page_in_a_fresh_process_each_time(self):
        self.open_game_page("game.html")
        self.wait_requests("/loaded", 1)
        rect = self.window.geometry()
        # More often than the crash budget allows crashes: a recovery is no crash.
        for attempt in range(1, 5):
            with self.subTest(attempt=attempt):
                click(rect.x + rect.width // 2, rect.y + rect.height // 2)
                self.wait_silent()
                hung = wait_until(lambda: busiest_process(web_processes(self.program.pid)), 10,
                                  what="the game page's process to spin in its loop")
                loads = len(self.requests("/game.html"))
                pressed = time.monotonic()
                key("F5")
                wait_until(lambda: len(self.requests("/game.html")) > loads, 3.0,
                           what="the game page to be asked for again within 3 s of F5")
                self.wait_requests("/loaded", attempt + 1)
                self.assertNotIn(hung, descendants(self.program.pid),
                                 "the stuck process is gone")
                print(f"attempt {attempt}: page asked for again "
                      f"{time.monotonic() - pressed:.2f} s after F5")
        output = self.program.output()
        self.assertEqual(output.count("ending its web process"), 4, output)
        # The click that started the loop went unanswered for longer than the engine waits for
        # an answer to input, so each recovery ends the process at once rather than waiting.
        self.assertEqual(output.count("the page does not answer"), 4, output)
        self.assertNotIn("showing the error page", output)
        self.assertNotIn("the program ended it", output, "a recovery is not logged as a crash")

    def test_f5_recovers_a_page_that_hung_without_any_input(self):
        # Nothing went unanswered, so the engine still takes the process for a responsive one:
        # the load is given a moment to start before the process is ended.
        self.open_game_page(urllib.parse.quote("game.html?hang=1500"))
        self.wait_requests("/loaded", 1)
        self.wait_silent()
        hung = wait_until(lambda: busiest_process(web_processes(self.program.pid)), 10,
                          what="the game page's process to spin in its loop")
        loads = len(self.requests("/game.html"))
        key("F5")
        wait_until(lambda: len(self.requests("/game.html")) > loads, 3.0,
                   what="the game page to be asked for again within 3 s of F5")
        self.wait_requests("/loaded", 2)
        self.assertNotIn(hung, descendants(self.program.pid), "the stuck process is gone")
        output = self.program.output()
        self.assertEqual(output.count("did not take up the load"), 1, output)
        self.assertNotIn("the page does not answer", output)
        self.assertNotIn("the program ended it", output, "a recovery is not logged as a crash")

    def test_f5_loads_a_game_address_with_a_fragment_again_once(self):
        # A page still at the game address's #start, and one that moved on to #level2, where
        # loading the address with #start would only scroll it.
        for page in ("game.html#start", "game.html?move=level2#start"):
            with self.subTest(page=page):
                self.open_game_page(urllib.parse.quote(page), tray_host=False)
                self.wait_requests("/loaded", 1)
                key("F5")
                self.wait_requests("/loaded", 2, timeout=3.0)
                time.sleep(2.5)
                self.assertEqual(len(self.requests("/game.html")), 2, "one load for one F5")
                self.assertNotIn("ending its web process", self.program.output(),
                                 "a healthy page is loaded, not ended")
                self.program.stop()


class GameSoundTest(GameClientTestCase):
    """Sound on a desktop with a sound server (a null sink) and no input at all."""

    def sounds(self):
        return [report.get("what") for report in self.reports("/sound")]

    def test_the_game_plays_its_music_without_a_click(self):
        self.open_game_page("sound.html")
        wait_until(lambda: "audio-playing" in self.sounds(), 15,
                   what="the game's <audio autoplay> to play")
        wait_until(lambda: "context-running" in self.sounds(), 15,
                   what="the game's AudioContext to run")
        self.assertNotIn("audio-error", self.sounds())

    def test_the_launcher_page_still_waits_for_a_click_to_play_sound(self):
        self.serve_pages()
        self.program = self.start_program({"client_web": self.server.url("/launcher_sound.html")})
        # The muted clip plays, so the page and the sound server work; the loud one is refused.
        wait_until(lambda: "muted-playing" in self.sounds(), 20, what="the muted clip to play")
        wait_until(lambda: "loud-NotAllowedError" in self.sounds(), 10,
                   what="the launcher page's play() with sound to be refused")
        time.sleep(2)
        self.assertNotIn("loud-playing", self.sounds())


if __name__ == "__main__":
    unittest.main()
