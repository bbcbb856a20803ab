#!/usr/bin/python3
"""The game window beside the smallest WebKitGTK window, on the desktop it runs in.

Frame rates: each round starts the program's game window and the minimal window
(minimal_game_window.c) in both drawing modes, one after the other in a rotating order, each on
a canvas 2D scene and then a WebGL scene filling the window (pages/), and takes the frames per
second each scene counted after a warm-up. Prints every run and the medians, with the game
window's ratio to each mode of the minimal window.

Hidden timers: the game window, then the minimal window, each run a 100 ms interval while shown,
hidden (the game window with F12 to its tray, the minimal window hidden as a program hides its
window to a tray) and minimized, and
the page's own ticks per 10 s are printed for each.

It prints figures and never fails on them. Run it through bench/game/run.

    game_bench.py --program BINARY --reference BINARY [--rounds N] [--seconds S]
"""

import argparse
import os
import signal
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "startup"))
from handover_util import descendants  # noqa: E402
from kelvarin_e2e import (HttpServer, Program, TrayWatcher, find_windows, key, run,  # noqa: E402
                          wait_until)
from startup_bench import end_tree, median  # noqa: E402

PAGES = os.path.join(HERE, "pages")
GAME_TITLE = r"^Kelvarin  "
MINIMAL_TITLE = "Minimal WebKitGTK window"
SCENES = ("canvas", "webgl")
TIMER_STATES = ("shown", "hidden", "minimized")
RUN_TIMEOUT = 120.0


class Pages:
    """The scenes on a local server, and what they report."""

    def __init__(self):
        self.server = HttpServer(PAGES)

    def reports(self, route, run_id):
        found = []
        for path in self.server.paths():
            url = urllib.parse.urlsplit(path)
            query = dict(urllib.parse.parse_qsl(url.query))
            if url.path == route and query.get("run") == run_id:
                found.append(query)
        return found

    def scene_url(self, run_id, seconds):
        query = urllib.parse.urlencode({"run": run_id, "warm": 2, "seconds": seconds,
                                        "next": "webgl.html"})
        return self.server.url(f"/canvas.html?{query}")

    def game_launch_url(self, page_url):
        return self.server.url("/launch.html?" + urllib.parse.urlencode({"game": page_url}))


class GameWindow:
    """The real program, handing over from its launcher page to the game page at once."""

    name = "game window"

    def __init__(self, binary, pages):
        self.binary, self.pages = binary, pages
        self.program = None

    def start(self, page_url):
        self.program = Program({"client_web": self.pages.game_launch_url(page_url)},
                               binary=self.binary).start()
        return self.program.process

    def window(self):
        windows = find_windows(pid=self.program.pid, title_re=GAME_TITLE)
        return windows[0] if windows else None

    def hide(self, window):
        window.activate()
        time.sleep(0.5)
        key("F12")

    def show(self, window, watcher):
        watcher.activate(watcher.wait_items(1)[0])

    def stop(self):
        pids = descendants(self.program.pid) + [self.program.pid]
        self.program.stop()
        wait_until(lambda: not any(os.path.exists(f"/proc/{pid}") for pid in pids), 10,
                   what="the program's processes to end")


class MinimalWindow:
    """The minimal WebKitGTK window in one drawing mode."""

    def __init__(self, binary, mode):
        self.binary, self.mode = binary, mode
        self.name = f"minimal, {mode}"
        self.process = None

    def start(self, page_url):
        self.process = subprocess.Popen([self.binary, self.mode, page_url],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        return self.process

    def window(self):
        windows = find_windows(pid=self.process.pid, title=MINIMAL_TITLE)
        return windows[0] if windows else None

    def hide(self, window):
        self.process.send_signal(signal.SIGUSR1)

    def show(self, window, watcher):
        self.process.send_signal(signal.SIGUSR1)

    def stop(self):
        end_tree(self.process, descendants(self.process.pid))


def frame_rates(contender, pages, run_id, seconds):
    """({scene: fps}, {the page's CSS width x height x device pixel ratio}) of one run of
    `contender` through both scenes: the contenders draw the same number of pixels."""
    contender.start(pages.scene_url(run_id, seconds))
    try:
        wait_until(lambda: pages.reports("/done", run_id), RUN_TIMEOUT,
                   what=f"{contender.name} to finish its scenes")
    finally:
        contender.stop()
    reports = pages.reports("/fps", run_id)
    return ({report["scene"]: float(report["fps"]) for report in reports},
            {report.get("size", "?") for report in reports})


def tick_rate(pages, run_id, seconds):
    """The page's ticks per 10 s over the next `seconds`, by its own clock."""
    since = time.time() * 1000
    time.sleep(seconds)
    until = time.time() * 1000
    reports = [(int(r["t"]), int(r["n"])) for r in pages.reports("/ticks", run_id)
               if since <= int(r["t"]) <= until]
    if len(reports) < 2:
        return float("nan")
    (t0, n0), (t1, n1) = reports[0], reports[-1]
    return (n1 - n0) * 10000 / (t1 - t0)


def timer_rates(contender, pages, watcher, seconds):
    """{state: ticks per 10 s} of a 100 ms interval in `contender`'s window."""
    run_id = f"timers-{contender.name.replace(' ', '-').replace(',', '')}"
    contender.start(pages.server.url(f"/timers.html?run={run_id}"))
    rates = {}
    try:
        window = wait_until(contender.window, 30, what=f"the {contender.name}")
        wait_until(lambda: pages.reports("/ticks", run_id), 30, what="the first tick report")
        rates["shown"] = tick_rate(pages, run_id, seconds)
        contender.hide(window)
        rates["hidden"] = tick_rate(pages, run_id, seconds)
        contender.show(window, watcher)
        time.sleep(1)
        run("xdotool", "windowminimize", str(window.id))
        rates["minimized"] = tick_rate(pages, run_id, seconds)
    finally:
        contender.stop()
    return rates


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the kelvarin binary")
    parser.add_argument("--reference", required=True, help="the minimal window's binary")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--seconds", type=float, default=4.0,
                        help="how long each scene is counted, after a 2 s warm-up")
    args = parser.parse_args(argv)

    pages = Pages()
    watcher = TrayWatcher()
    game = GameWindow(os.path.abspath(args.program), pages)
    composited = MinimalWindow(os.path.abspath(args.reference), "composited")
    non_composited = MinimalWindow(os.path.abspath(args.reference), "non-composited")
    contenders = [game, composited, non_composited]
    fps = {contender.name: {scene: [] for scene in SCENES} for contender in contenders}

    print(f"frame rates: {args.rounds} rounds, rotating order; one warm-up run of each first")
    for contender in contenders:
        frame_rates(contender, pages, f"warm-{contender.name}", args.seconds)
    for round_number in range(args.rounds):
        shift = round_number % len(contenders)
        for contender in contenders[shift:] + contenders[:shift]:
            rates, sizes = frame_rates(contender, pages, f"{round_number}-{contender.name}",
                                       args.seconds)
            for scene in SCENES:
                fps[contender.name][scene].append(rates.get(scene, float("nan")))
            print(f"  round {round_number + 1:2d} {contender.name:26s} " +
                  "  ".join(f"{scene} {rates.get(scene, float('nan')):6.1f} fps"
                            for scene in SCENES) + "   " + " ".join(sorted(sizes)), flush=True)

    print()
    print(f"medians of {args.rounds} runs, fps    " +
          "  ".join(f"{contender.name:>24s}" for contender in contenders) +
          "   game / composited   game / non-composited")
    for scene in SCENES:
        medians = [median(fps[contender.name][scene]) for contender in contenders]
        print(f"{scene:24s} " + "  ".join(f"{value:24.1f}" for value in medians) +
              f"   {medians[0] / medians[1]:17.2f}   {medians[0] / medians[2]:21.2f}")

    print()
    print("a 100 ms timer, ticks per 10 s: " + "  ".join(f"{s:>10s}" for s in TIMER_STATES))
    for contender in (game, non_composited):
        rates = timer_rates(contender, pages, watcher, 10.0)
        print(f"  {contender.name:30s} " +
              "  ".join(f"{rates.get(s, float('nan')):10.1f}" for s in TIMER_STATES), flush=True)
    print("(hidden: the game window with F12 to its tray, the minimal window by gtk_widget_hide)")
    watcher.stop()
    pages.server.stop()


if __name__ == "__main__":
    main(sys.argv[1:])
