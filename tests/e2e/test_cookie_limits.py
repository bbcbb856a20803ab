"""Cookie limits like a browser's: a page that sets many large cookies keeps at most 180 for its
site, and no more than a Cookie header of 6 KB, cookies over 4096 bytes are not kept, a store
flooded by a page of an earlier run is trimmed at start, and that start loads the launcher page,
from a server with an ordinary header limit too."""

import os
import shutil
import sqlite3
import tempfile
import time
from contextlib import closing

from kelvarin_e2e import E2ETestCase, scratch_dir, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
LAUNCHER_PAGES = os.path.join(HERE, "pages", "launcher")
MAX_PER_SITE = 180
# What one site's cookies may add up to in the Cookie header ("name=value; " each).
HEADER_BUDGET = 6144
# nginx's and Apache's limit on a header line.
SERVER_LINE_LIMIT = 8192


def stored_cookies(data_home):
    """(name, bytes of name and value) of each cookie in the program's cookie file (none
    before the engine makes it).

    The file is read without taking sqlite's locks: the engine sets no busy timeout, so a
    reader's lock makes its writes (the program's deletions among them) fail with "database is
    locked". A copy is read instead, which takes far less time than sqlite's reads of the file
    itself, so that fewer meet a write halfway; a half-written copy is taken again, for up to
    ten seconds, since a flood keeps the engine writing without a pause."""
    path = os.path.join(data_home, "kelvarin", "cookies.sqlite")
    for _ in range(100):
        if not os.path.exists(path):
            return []
        with tempfile.TemporaryDirectory(dir=os.environ.get("KELVARIN_E2E_TMP")) as folder:
            copy = os.path.join(folder, "cookies.sqlite")
            shutil.copyfile(path, copy)
            try:
                with closing(sqlite3.connect(f"file:{copy}?immutable=1", uri=True)) as database:
                    return database.execute(
                        "SELECT name, length(CAST(name AS BLOB)) + length(CAST(value AS BLOB))"
                        " FROM moz_cookies").fetchall()
            except sqlite3.DatabaseError:
                pass
        time.sleep(0.1)
    raise AssertionError(f"{path} could not be read")


def header_bytes(stored):
    return sum(size + 3 for _, size in stored)


def cookie_count(request):
    return len(request["cookie"].split("; ")) if request["cookie"] else 0


class CookieLimitsTestCase(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server = self.start_http_server(LAUNCHER_PAGES)
        self.data_home = scratch_dir("data-")

    def start(self, count=0):
        path = f"/cookie-flood.html?count={count}" if count else "/cookie-flood.html"
        return self.start_program({"client_web": self.server.url(path)},
                                  env={"XDG_DATA_HOME": self.data_home})

    def stored_once_still(self, holds, what):
        """The stored cookies once four reads half a second apart agree and `holds` them: the
        engine may still be storing a page's cookies after its last request, and the program
        trims behind it, so a read on the way can look like an end it has not reached."""
        reads = []
        wait_until(lambda: reads.append(sorted(stored_cookies(self.data_home))) or
                   (holds(reads[-1]) and reads[-4:] == [reads[-1]] * 4), 60, interval=0.5,
                   what=what)
        return reads[-1]

class CookieFloodTest(CookieLimitsTestCase):
    def test_cookies_past_the_limits_go_while_the_program_runs(self):
        program = self.start(count=400)
        wait_until(lambda: "/flooded" in self.server.paths(), 60, what="the page's cookies stored")
        stored = self.stored_once_still(lambda stored: len(stored) <= MAX_PER_SITE,
                                        f"at most {MAX_PER_SITE} cookies stored")
        self.assertTrue(all(size <= 4096 for _, size in stored), "no cookie over 4096 bytes")
        # The least recently set went first: the page's last cookies are the ones kept.
        self.assertIn("flood399", [name for name, _ in stored])
        self.assertNotIn("flood0", [name for name, _ in stored])
        self.assertIn("deleting cookies over the limits", program.output())

class FloodedStoreTest(CookieLimitsTestCase):
    # Its own scenario: the engine's network process of the flooded run goes on storing for a
    # while after the program ended, and would slow a scenario beside it down.
    def test_a_start_after_a_flood_trims_the_store_and_loads_the_page(self):
        # The engine stores 5,000 cookies of 4 KB one by one, each slower than the last; the
        # program ends while it is at it, with thousands stored.
        program = self.start(count=5000)
        wait_until(lambda: len(stored_cookies(self.data_home)) > 1000, 60, interval=0.5,
                   what="a thousand cookies stored")
        program.stop()
        # The engine's network process finishes what it was storing on its own.
        stored = self.stored_once_still(lambda stored: True, "the store to hold still")
        self.assertGreater(len(stored), 1000)

        program = self.start()
        wait_until(lambda: "/loaded" in self.server.paths(), 30, what="the launcher page loaded")
        [page] = [request for request in self.server.requests()
                  if request["path"] == "/cookie-flood.html"]
        self.assertLessEqual(cookie_count(page), MAX_PER_SITE)
        self.assertLessEqual(len(stored_cookies(self.data_home)), MAX_PER_SITE)
        self.assertIn("stored cookies over the limits", program.output())
        time.sleep(1)
        self.assertTrue(program.running(), program.output())


class HeaderBudgetTest(CookieLimitsTestCase):
    def test_after_a_flood_of_large_cookies_a_server_with_8_kb_lines_takes_the_next_start(self):
        program = self.start(count=200)
        wait_until(lambda: "/flooded" in self.server.paths(), 60, what="the page's cookies stored")
        stored = self.stored_once_still(
            lambda stored: 0 < header_bytes(stored) <= HEADER_BUDGET,
            f"at most {HEADER_BUDGET} bytes of cookies stored")
        # The least recently set went first.
        self.assertIn("flood199", [name for name, _ in stored])
        program.stop()

        limited = self.start_http_server(LAUNCHER_PAGES, header_line_limit=SERVER_LINE_LIMIT)
        program = self.start_program({"client_web": limited.url("/cookie-flood.html")},
                                     env={"XDG_DATA_HOME": self.data_home})
        wait_until(lambda: "/loaded" in limited.paths(), 30, what="the launcher page loaded")
        [page] = [request for request in limited.requests()
                  if request["path"] == "/cookie-flood.html"]
        self.assertNotIn("refused", page)
        self.assertIn("flood199=", page["cookie"])
        self.assertLessEqual(len(page["cookie"]), HEADER_BUDGET)
        self.assertTrue(program.running(), program.output())
