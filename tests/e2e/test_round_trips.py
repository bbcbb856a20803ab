"""Many launcher → game → launcher round trips on the real program leave nothing behind: the
same processes, open file descriptors and X windows as after the first trip, and the same
memory, within 10 %. Measured from /proc and the X server between trips, never timed."""

import os

from kelvarin_e2e import E2ETestCase
import round_trips

# The sanitized build's AddressSanitizer keeps freed memory in a quarantine before using it
# again, 256 MB by default, which fills over the trips and would count as growth below; a small
# one fills before the first trip ends and still catches uses of memory freed shortly before.
# Programs without AddressSanitizer ignore the variable.
ASAN_OPTIONS = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "quarantine_size_mb=16"]))


class RoundTripsTest(E2ETestCase):
    TRIPS = 50

    def test_fifty_round_trips_leave_nothing_behind(self):
        server = self.start_http_server(round_trips.PAGES)
        watcher = self.start_tray_watcher()
        program = self.start_program(round_trips.config(server),
                                     env={"ASAN_OPTIONS": ASAN_OPTIONS})
        trips = round_trips.RoundTrips(program, server, watcher)
        # The web engine's memory monitor opens its files some seconds after start, and the web
        # processes started later inherit them: the trips begin once it has.
        trips.settled_snapshot(quiet=6.0)

        trips.trip()
        first = trips.settled_snapshot(quiet=3.0)
        for _ in range(self.TRIPS - 1):
            trips.trip()
        # Long enough for the views of the last game window to be retired.
        last = trips.settled_snapshot(quiet=3.0)

        described = f"after trip 1: {first}\nafter trip {self.TRIPS}: {last}"
        self.assertEqual(last.counts(), first.counts(),
                         f"(processes, own fds, tree fds, X windows) differ\n{described}")
        # The change of the tree's PSS, as far as the tree makes it: the libraries' share of the
        # PSS moves whenever another program on the machine that maps them starts or ends, so
        # only the memory the processes made themselves is compared.
        self.assertLessEqual(abs(last.tree_made_kib - first.tree_made_kib),
                             first.tree_pss_kib // 10, described)
