"""Pop-up windows of the program's own for the new windows that the launcher page and the game
page ask for: they share the player's session, answer their opener and close themselves, are
limited in number, keep the game window's rules, and go with the window that opened them. New
windows of frames of another site, without a click, or beyond the limit go to the default
browser or nowhere.

Pages are pages/popups, served twice: the launcher page as http://localhost:PORT and the other
site as http://127.0.0.1:OTHER_PORT. Pages report to their server as GET /report?what=..."""

import os
import re
import time
import urllib.parse

from handover_util import descendants, running
from kelvarin_e2e import (E2ETestCase, browser_urls, click, colour_distance, find_windows, key,
                          run, wait_until)
from test_page_requests import LAUNCH_INTERVAL, saved_files
from test_wayland import APP_ID, CLOSE_POINT, SwayTestCase
from wayland_e2e import PROTOCOL_LOG_ENV, ProtocolLog, sway_windows, wait_sway_window

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "popups")
LAUNCHER_TITLE = "Kelvarin"
GAME_TITLE_RE = r"^Kelvarin  "
PROMPT_TITLE = "退出游戏"
# Where the launcher's page lies in its window, and its close button: (left, top, width, height).
LAUNCHER_PAGE_RECT = (363, 308, 658, 426)
CLOSE_RECT = (1018, 249, 58, 88)
# The launcher page's cells, two across and two down.
CELLS = {"signin": (0, 0), "frame": (1, 0), "relay": (0, 1), "more": (1, 1)}
CELL_COLOURS = {"signin": (0x2a, 0x5a, 0x8a), "frame": (0x8a, 0x2a, 0x5a),
                "relay": (0x8a, 0x5a, 0x2a), "more": (0x5a, 0x8a, 0x2a)}
# A pop-up's bar above its page, and the bar's button that opens the page in the browser.
BAR_HEIGHT = 36
OPEN_IN_BROWSER_POINT = (4 + 58, 18)
# The sign-in pop-ups ask for a 300 x 200 page at (20, 20 + 40 n).
SIGNIN_SIZE = (300, 200)
# The game page's link to the service page covers its left half.
LINK_COLOUR = (0x5a, 0x2a, 0x8a)
SERVICE_COLOURS = {"file": (0x2a, 0x5a, 0x8a), "attachment": (0x8a, 0x5a, 0x2a),
                   "print": (0x2a, 0x8a, 0x5a)}


def reports(server):
    return [dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(path).query)).get("what")
            for path in server.paths() if path.startswith("/report?")]


class PopUpTestCase(E2ETestCase):
    def start_servers(self):
        self.server = self.start_http_server(PAGES)
        self.other = self.start_http_server(PAGES)
        self.own_origin = f"http://localhost:{self.server.port}"
        self.other_origin = f"http://127.0.0.1:{self.other.port}"

    def wait_report(self, what, server=None, timeout=20):
        server = server or self.server
        wait_until(lambda: what in reports(server), timeout, what=f"the page to report {what}")

    def program_windows(self, title=None):
        if not self.program.running():
            raise AssertionError(f"the program exited: {self.program.output()}")
        return find_windows(pid=self.program.pid, title=title)

    def wait_pop_up(self, title):
        [window] = wait_until(lambda: self.program_windows(title), 20,
                              what=f"the pop-up window {title!r}")
        return window

    def assert_program_window(self, pop_up, opener):
        """Its own top-level, of the program's class, kept above its opener."""
        self.assertNotEqual(pop_up, opener)
        self.assertEqual(pop_up.wm_class(), opener.wm_class())
        # xprop shows it as "WM_TRANSIENT_FOR(WINDOW): window id # 0x...".
        transient = re.search(r"# (0x[0-9a-f]+)", run("xprop", "-id", pop_up.id,
                                                      "WM_TRANSIENT_FOR"))
        self.assertIsNotNone(transient, "kept above a window")
        self.assertEqual(int(transient.group(1), 16), opener.id)


class LauncherPopUpsTest(PopUpTestCase):
    """New windows of the launcher page."""

    def setUp(self):
        super().setUp()
        self.start_servers()
        self.program = self.start_program(
            {"client_web": f"{self.own_origin}/launcher.html?other={self.other_origin}"})
        self.launcher = self.program.wait_window(title=LAUNCHER_TITLE)
        self.origin = self.launcher.settled_geometry()
        self.wait_report("loaded")
        # Every cell shown, the other site's frame included, before anything is clicked.
        for name, colour in CELL_COLOURS.items():
            point = self.cell(name)
            shot = self.wait_for_screen(
                lambda shot: colour_distance(shot.pixel(*point), colour) <= 8, timeout=30)
            self.assertColourNear(shot.pixel(*point), colour, 8, f"the {name} cell")

    def cell(self, name):
        left, top, width, height = LAUNCHER_PAGE_RECT
        column, row = CELLS[name]
        return (self.origin.x + left + (2 * column + 1) * width // 4,
                self.origin.y + top + (2 * row + 1) * height // 4)

    def test_a_click_opens_a_signed_in_pop_up_and_the_fifth_goes_to_the_browser(self):
        # The page's window.open() without any click opened nothing, anywhere.
        self.assertEqual(self.program_windows(), [self.launcher])
        self.assertNotIn("/nogesture.html", self.server.paths())
        self.assertEqual(browser_urls(), [])

        click(*self.cell("signin"))
        pop_up = self.wait_pop_up("Sign in")
        self.assert_program_window(pop_up, self.launcher)
        self.wait_report("signin-cookie-login=player1")
        [request] = [r for r in self.server.requests() if r["path"] == "/signin.html"]
        self.assertEqual(request["cookie"], "login=player1")
        # Where and as large as its page asked, with the bar above the page.
        geometry = pop_up.settled_geometry()
        self.assertEqual((geometry.width, geometry.height),
                         (SIGNIN_SIZE[0], SIGNIN_SIZE[1] + BAR_HEIGHT))

        # Three more make four; the fifth goes to the browser.
        for number in range(1, 5):
            time.sleep(LAUNCH_INTERVAL)
            click(*self.cell("more"))
            if number < 4:
                wait_until(lambda: len(self.program_windows("Sign in")) == number + 1, 20,
                           what=f"pop-up number {number + 1}")
        url = f"{self.own_origin}/signin.html?n=4"
        wait_until(lambda: url in browser_urls(), 15, what=f"{url} in the browser")
        time.sleep(1)
        self.assertEqual(len(self.program_windows("Sign in")), 4)
        self.assertNotIn("/signin.html?n=4", self.server.paths())

    def test_a_pop_up_of_another_site_answers_its_opener_and_closes_itself(self):
        click(*self.cell("relay"))
        self.wait_report(f"message-signed-in-from-{self.other_origin}")
        self.assertIn("/relay.html", self.other.paths())
        wait_until(lambda: not self.program_windows("Relay"), 15, what="the relay pop-up to go")
        time.sleep(0.5)
        self.assertEqual(self.program_windows(), [self.launcher], "no exit prompt either")
        # The launcher page, whose web process the pop-up shared, lives on once the pop-up's view
        # has gone for good.
        time.sleep(3)
        click(*self.cell("signin"))
        self.wait_pop_up("Sign in")
        self.assertEqual(self.server.paths().count("/launcher.html?other=" + self.other_origin),
                         1, "the launcher page was never loaded again")

    def test_a_frame_of_another_site_gets_the_browser_not_a_pop_up(self):
        click(*self.cell("frame"))
        url = f"{self.other_origin}/advert.html"
        wait_until(lambda: url in browser_urls(), 15, what=f"{url} in the browser")
        time.sleep(1)
        self.assertEqual(self.program_windows(), [self.launcher])
        self.assertNotIn("/advert.html", self.other.paths())


class GamePopUpsTest(PopUpTestCase):
    """A new window of the game page: its bar, the game window's rules inside it, and its end
    with the game window."""

    def open_game_and_pop_up(self):
        """The game window, and the pop-up that its page's link opens, with its page loaded."""
        self.start_servers()
        self.watcher = self.start_tray_watcher()
        self.program = self.start_program({"client_web": f"{self.own_origin}/launch.html"})
        [game] = wait_until(lambda: find_windows(pid=self.program.pid, title_re=GAME_TITLE_RE),
                            30, what="the game window")
        rect = game.settled_geometry()
        self.wait_for_screen(lambda shot: colour_distance(
            shot.pixel(rect.x + rect.width // 4, rect.y + rect.height // 2), LINK_COLOUR) <= 8,
            timeout=20)
        click(rect.x + rect.width // 4, rect.y + rect.height // 2)
        pop_up = self.wait_pop_up("Service")
        self.wait_report("service-loaded")
        return game, pop_up

    def test_f5_in_a_hung_pop_up_brings_it_back_and_the_game_page_with_it(self):
        game, pop_up = self.open_game_and_pop_up()
        area = pop_up.settled_geometry()
        # A click on print(), which does nothing, gives the page the keys.
        click(area.x + 5 * area.width // 6, area.y + area.height - 10)
        time.sleep(0.5)
        key("h")
        time.sleep(1)
        key("F5")
        # The pop-up's page, stuck in its script, comes back in a fresh process; the game page,
        # which shared that process, is loaded again too.
        wait_until(lambda: reports(self.server).count("service-loaded") == 2, 20,
                   what="the pop-up's page loaded again")
        wait_until(lambda: self.server.paths().count("/game.html") == 2, 20,
                   what="the game page loaded again")
        self.assertEqual(set(self.program_windows()), {game, pop_up})

    def test_link_opens_a_pop_up_with_the_game_rules_that_closes_with_the_game_window(self):
        game, pop_up = self.open_game_and_pop_up()
        self.assert_program_window(pop_up, game)
        area = pop_up.settled_geometry()

        def cell(name):
            column = list(SERVICE_COLOURS).index(name)
            return (area.x + (2 * column + 1) * area.width // 6,
                    area.y + BAR_HEIGHT + (area.height - BAR_HEIGHT) // 2)

        shot = self.wait_for_screen(
            lambda shot: colour_distance(shot.pixel(*cell("file")), SERVICE_COLOURS["file"]) <= 8)
        self.assertColourNear(shot.pixel(*cell("file")), SERVICE_COLOURS["file"], 8)
        # The bar above the page is no part of it.
        self.assertGreater(colour_distance(shot.pixel(area.x + area.width // 2, area.y + 4),
                                           SERVICE_COLOURS["file"]), 8)

        # Its button hands the page's address to the browser.
        click(area.x + OPEN_IN_BROWSER_POINT[0], area.y + OPEN_IN_BROWSER_POINT[1])
        url = f"{self.own_origin}/service.html"
        wait_until(lambda: url in browser_urls(), 15, what=f"{url} in the browser")

        # A local file is refused: the page stays.
        click(*cell("file"))
        self.wait_report("still-here")
        self.assertEqual(pop_up.title(), "Service")
        # An attachment goes to the browser and saves nothing.
        time.sleep(LAUNCH_INTERVAL)
        click(*cell("attachment"))
        url = f"{self.own_origin}/attachment?name=download-service.txt"
        wait_until(lambda: url in browser_urls(), 15, what=f"{url} in the browser")
        # print() opens nothing.
        click(*cell("print"))
        self.wait_report("printed")
        time.sleep(1)
        self.assertEqual(saved_files(), [])
        self.assertEqual(set(self.program_windows()), {game, pop_up})

        # Closing the game window asks once, for the game window alone; Yes closes its pop-up.
        game.close()
        [prompt] = wait_until(lambda: self.program_windows(PROMPT_TITLE), 10,
                              what="the exit prompt")
        prompt.activate()
        key("Return")
        [launcher] = wait_until(lambda: self.program_windows(LAUNCHER_TITLE), 30,
                                what="the launcher back")
        wait_until(lambda: self.program_windows() == [launcher], 15,
                   what="the pop-up to go with the game window")

        # The program's end leaves no window or web process of it.
        started = descendants(self.program.pid)
        origin = launcher.settled_geometry()
        left, top, width, height = CLOSE_RECT
        click(origin.x + left + width // 2, origin.y + top + height // 2)
        [prompt] = wait_until(lambda: find_windows(pid=self.program.pid, title=PROMPT_TITLE),
                              10, what="the exit prompt")
        prompt.activate()
        key("Return")
        self.assertEqual(self.program.wait_exit(timeout=15), 0, self.program.output())
        wait_until(lambda: not any(map(running, started)), 10,
                   what=f"the processes the program started ({started}) to end")


class SwayPopUpsTest(SwayTestCase, PopUpTestCase):
    """The launcher page's pop-ups on a Wayland compositor: their own toplevels with the
    program's app id, children of the launcher's, signed in, answering their opener."""

    def test_a_click_opens_a_signed_in_pop_up_and_another_site_answers_its_opener(self):
        self.start_servers()
        program = self.start_program(
            {"client_web": f"{self.own_origin}/launcher.html?other={self.other_origin}"},
            env=PROTOCOL_LOG_ENV)
        launcher = self.launcher(program)
        self.wait_report("loaded")
        time.sleep(1)  # the page's frame loads
        x, y, _, _ = launcher["content"]

        def cell(name):
            left, top, width, height = LAUNCHER_PAGE_RECT
            column, row = CELLS[name]
            return (x + left + (2 * column + 1) * width // 4,
                    y + top + (2 * row + 1) * height // 4)

        self.input.click(*cell("signin"))
        pop_up = wait_sway_window(program, name="Sign in")
        self.assertEqual(pop_up["app_id"], APP_ID)
        self.assertEqual(pop_up["content"][2:], (SIGNIN_SIZE[0], SIGNIN_SIZE[1] + BAR_HEIGHT))
        parents = ProtocolLog(program.output()).arguments("xdg_toplevel", "set_parent")
        self.assertTrue(parents and parents[-1].startswith("xdg_toplevel@"), parents)
        self.wait_report("signin-cookie-login=player1")
        self.assertEqual(browser_urls(), [])

        time.sleep(LAUNCH_INTERVAL)
        self.input.click(*cell("relay"))
        self.wait_report(f"message-signed-in-from-{self.other_origin}")
        wait_until(lambda: not [window for window in sway_windows(program.pid)
                                if window["name"] == "Relay"], 15, what="the relay pop-up to go")

        # The launcher's close and Yes end the program, its pop-up with it.
        self.input.click(x + CLOSE_POINT[0], y + CLOSE_POINT[1])
        wait_sway_window(program, name=PROMPT_TITLE)
        self.input.key("Return")
        self.assertEqual(program.wait_exit(), 0, program.output()[-3000:])
        self.assertEqual(sway_windows(program.pid), [])
