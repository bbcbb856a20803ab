#!/usr/bin/python3
"""Memory per launcher → game → launcher round trip of the real program.

Runs inside scripts/e2e/session (bench/roundtrip/run does that): starts the program on a local
launcher page, drives it through the trips as a user would, and after each trip, once the
process tree has settled, prints the proportional set size (PSS) of the program's own process
and of its whole process tree (the web engine's processes included). At the end it prints the
growth per trip as the least-squares slope over the trips after the first few, which still fill
caches that are made once. It prints figures and never fails on them."""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))

from kelvarin_e2e import HttpServer, Program, TrayWatcher  # noqa: E402
import round_trips  # noqa: E402


def slope(points):
    """The least-squares slope of (x, y) points."""
    count = len(points)
    mean_x = sum(x for x, _ in points) / count
    mean_y = sum(y for _, y in points) / count
    spread = sum((x - mean_x) ** 2 for x, _ in points)
    return sum((x - mean_x) * (y - mean_y) for x, y in points) / spread


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--trips", type=int, default=30)
    parser.add_argument("--warm-up", type=int, default=5,
                        help="trips left out of the slope (default 5)")
    options = parser.parse_args()
    if options.trips < options.warm_up + 2:
        parser.error("--trips must exceed --warm-up by 2 at least")

    server = HttpServer(round_trips.PAGES)
    watcher = TrayWatcher()
    program = Program(round_trips.config(server)).start()
    try:
        trips = round_trips.RoundTrips(program, server, watcher)
        print(f"{'trip':>4} {'own PSS':>8} {'tree PSS':>9} {'own anon':>9} {'tree anon':>9} "
              f"{'processes':>9} {'own fds':>7} {'tree fds':>8} {'X windows':>9}   "
              "(memory in KiB; anon: PSS without file-backed pages)", flush=True)
        points = []
        for trip in range(options.trips + 1):
            if trip:
                trips.trip()
            # The web engine opens the files of its memory monitor a few seconds after start.
            shot = trips.settled_snapshot(quiet=6.0 if trip <= 1 else 1.0)
            points.append((trip, shot))
            print(f"{trip:>4} {shot.own_pss_kib:>8} {shot.tree_pss_kib:>9} "
                  f"{shot.own_made_kib:>9} {shot.tree_made_kib:>9} {shot.processes:>9} "
                  f"{shot.own_fds:>7} {shot.tree_fds:>8} {shot.x_windows:>9}", flush=True)
        measured = [(trip, shot) for trip, shot in points if trip > options.warm_up]
        first, last = measured[0][0], measured[-1][0]
        for label, own_of, tree_of in (
                ("PSS", lambda shot: shot.own_pss_kib, lambda shot: shot.tree_pss_kib),
                ("PSS without file-backed pages", lambda shot: shot.own_made_kib,
                 lambda shot: shot.tree_made_kib)):
            own = slope([(trip, own_of(shot)) for trip, shot in measured])
            tree = slope([(trip, tree_of(shot)) for trip, shot in measured])
            print(f"{label} growth per round trip over trips {first}-{last}: "
                  f"own process {own:.1f} KiB, process tree {tree:.1f} KiB")
    finally:
        program.stop()
        watcher.stop()
        server.stop()


if __name__ == "__main__":
    main()
