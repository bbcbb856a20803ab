"""What pages ask of the desktop, in the launcher and in the game window: downloads go to the
default browser and save nothing, print() opens nothing, a full-screen request is refused in the
launcher and honoured in the game window, and one click opens at most one pop-up window.

Both windows show pages/requests/page.html: six cells, three across and two down (see the
page), each of which reports what it did to its server as GET /report?what=..."""

import os
import time
import urllib.parse

from kelvarin_e2e import (E2ETestCase, browser_urls, click, colour_distance, find_windows, key,
                          mouse_move, wait_until)
from test_game_keys import FULL, WINDOWED, GameWindowTestCase

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "requests")
TITLE = "Kelvarin"
# Where the launcher's page lies in its window: (left, top, width, height).
LAUNCHER_PAGE_RECT = (363, 308, 658, 426)
CLOSE_RECT = (1018, 249, 58, 88)
PROMPT_TITLE = "退出游戏"
CELLS = {"attachment": (0, 0), "unsupported": (1, 0), "download": (2, 0),
         "print": (0, 1), "fullscreen": (1, 1), "popups": (2, 1)}
CELL_COLOURS = {"attachment": (0x2a, 0x5a, 0x8a), "popups": (0x5a, 0x8a, 0x2a)}
DOWNLOADS = {"attachment": "/attachment?name=download-report.txt",
             "unsupported": "/files/download-archive.zip",
             "download": "/files/download-notes.txt"}
# The browser takes one launch a second at most.
LAUNCH_INTERVAL = 1.2


def saved_files():
    """Files anywhere under the session's home and XDG folders named like one of the page's
    downloads (whole, or partly written)."""
    roots = [os.environ[name] for name in
             ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")]
    found = []
    for root in roots:
        for folder, _, files in os.walk(root):
            found += [os.path.join(folder, name) for name in files if name.startswith("download-")]
    return found


class PageRequestsMixin:
    """Scenarios shared by both windows; a class provides show_page(), page_rect() and
    self.server, self.program."""

    def cell(self, name):
        left, top, width, height = self.page_rect()
        column, row = CELLS[name]
        return left + (2 * column + 1) * width // 6, top + (2 * row + 1) * height // 4

    def wait_cell_shown(self, name):
        point = self.cell(name)
        colour = CELL_COLOURS[name]
        shot = self.wait_for_screen(lambda shot: colour_distance(shot.pixel(*point), colour) <= 8,
                                    timeout=20)
        self.assertColourNear(shot.pixel(*point), colour, 8, f"the {name} cell at {point}")

    def reports(self):
        return [dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(path).query)).get("what")
                for path in self.server.paths() if path.startswith("/report?")]

    def wait_report(self, what):
        wait_until(lambda: what in self.reports(), 15, what=f"the page to report {what}")

    def assert_still_usable(self):
        """The program runs on, and its window's own controls still work."""
        self.assertTrue(self.program.running(), self.program.output())
        self.check_own_controls()

    def test_downloads_go_to_the_default_browser_and_save_nothing(self):
        self.show_page()
        for name, path in DOWNLOADS.items():
            with self.subTest(name):
                url = self.server.url(path)
                before = len(browser_urls())
                click(*self.cell(name))
                wait_until(lambda: url in browser_urls()[before:], 15,
                           what=f"{url} in the browser")
                time.sleep(LAUNCH_INTERVAL)
        time.sleep(1)  # time for any file to appear
        self.assertEqual(saved_files(), [])
        self.assertEqual(self.reports(), [], "the page stays where it is")
        self.assert_still_usable()

    def test_context_menu_of_a_link_neither_downloads_nor_opens_windows(self):
        self.show_page()
        before = len(browser_urls())
        windows = set(find_windows())
        # Every entry in turn (the menu's keys wrap around at its end) of the print cell's link
        # to its own place in the page: none may reach the browser, save a file or open a
        # window.
        for entry in range(4):
            with self.subTest(entry=entry):
                click(*self.cell("print"), button=3)
                time.sleep(0.5)
                key(*["Down"] * (entry + 1), "Return")
                time.sleep(LAUNCH_INTERVAL)
                key("Escape")  # should the menu still show
                self.assertEqual(browser_urls()[before:], [])
        time.sleep(1)
        self.assertEqual(saved_files(), [])
        self.assertEqual(set(find_windows()), windows, "no window opened")
        self.assertTrue(self.program.running(), self.program.output())

    def test_one_click_opening_100_popups_opens_one_pop_up_window(self):
        self.show_page()
        before = len(browser_urls())
        own = set(find_windows(pid=self.program.pid))

        def pop_ups():
            return set(find_windows(pid=self.program.pid)) - own
        click(*self.cell("popups"))
        self.wait_report("popups-opened")
        wait_until(pop_ups, 15, what="a pop-up window")
        time.sleep(2)  # past the gate's interval: nothing more comes later
        [first] = pop_ups()
        # Closed, it goes without the exit question; the next click opens the next one, and no
        # more.
        first.close()
        wait_until(lambda: not pop_ups(), 15, what="the pop-up window to go")
        click(*self.cell("popups"))
        wait_until(pop_ups, 15, what="a second pop-up window")
        time.sleep(2)
        self.assertEqual(len(pop_ups()), 1)
        self.assertNotIn(first, pop_ups())
        self.assertEqual(browser_urls()[before:], [], "none of them went to the browser")
        self.assertTrue(self.program.running(), self.program.output())

class LauncherRequestsTest(PageRequestsMixin, E2ETestCase):
    """The launcher's page asks for downloads, printing, full screen and pop-ups."""

    def check_own_controls(self):
        # The close button asks; Escape answers No and the launcher stays as it was.
        left, top, width, height = CLOSE_RECT
        click(self.origin.x + left + width // 2, self.origin.y + top + height // 2)
        [prompt] = wait_until(lambda: find_windows(title=PROMPT_TITLE), 15,
                              what="the exit prompt")
        prompt.activate()
        key("Escape")
        wait_until(lambda: not find_windows(title=PROMPT_TITLE), 15, what="the prompt to go")
        time.sleep(0.5)
        self.assertTrue(self.program.running(), self.program.output())
        self.assertEqual(self.window.settled_geometry(), self.origin)

    def show_page(self):
        self.server = self.start_http_server(PAGES)
        self.program = self.start_program({"client_web": self.server.url("/page.html")})
        self.window = self.program.wait_window(title=TITLE)
        self.origin = self.window.settled_geometry()
        self.wait_cell_shown("attachment")
        self.wait_cell_shown("popups")

    def page_rect(self):
        left, top, width, height = LAUNCHER_PAGE_RECT
        return self.origin.x + left, self.origin.y + top, width, height

    def test_print_and_full_screen_change_nothing(self):
        self.show_page()
        before_windows = set(find_windows())
        mouse_move(*self.cell("print"))  # off the buttons, which light up under the pointer
        time.sleep(0.5)
        before = self.screenshot()
        click(*self.cell("print"))
        self.wait_report("printed")
        click(*self.cell("fullscreen"))
        self.wait_report("fullscreen-refused")
        time.sleep(1)
        self.assertNotIn("fullscreen-on", self.reports())
        self.assertEqual(self.window.settled_geometry(), self.origin)
        self.assertEqual(set(find_windows()), before_windows, "no window opened")
        after = self.screenshot()
        rect = self.window.geometry()
        changed = [(x, y) for x in range(rect.x, rect.x + rect.width, 4)
                   for y in range(rect.y, rect.y + rect.height, 4)
                   if after.pixel(x, y) != before.pixel(x, y)]
        self.assertEqual(changed[:10], [], "the launcher looks as before")
        self.assert_still_usable()


class GameRequestsTest(PageRequestsMixin, GameWindowTestCase):
    """The game page asks for downloads, printing, full screen and pop-ups."""

    def check_own_controls(self):
        # The game keys switch full screen and back.
        key("F11")
        self.wait_mode(FULL)
        key("F11")
        self.wait_mode(WINDOWED)

    def show_page(self):
        self.server = self.start_http_server(PAGES)
        self.watcher = self.start_tray_watcher()
        self.program = self.start_program({"client_web": self.server.url("/launch.html")})
        self.window = wait_until(self.game_window, 30, what="the game window")
        self.wait_mode(WINDOWED)
        self.wait_cell_shown("attachment")
        self.wait_cell_shown("popups")

    def page_rect(self):
        rect = self.window.geometry()
        return rect.x, rect.y, rect.width, rect.height

    def test_full_screen_request_enters_full_screen_and_escape_or_f11_leave_it(self):
        self.show_page()
        for number, leave in enumerate(("Escape", "F11"), start=1):
            with self.subTest(leave=leave):
                click(*self.cell("fullscreen"))
                self.wait_mode(FULL)
                wait_until(lambda: self.reports().count("fullscreen-on") == number, 15,
                           what="the page to show itself in full screen")
                key(leave)
                self.wait_mode(WINDOWED)
                wait_until(lambda: self.reports().count("fullscreen-off") == number, 15,
                           what="the page to leave full screen")
                time.sleep(1)
                self.assert_mode(WINDOWED)
        self.assert_only_game_window()

    def test_print_opens_nothing(self):
        self.show_page()
        click(*self.cell("print"))
        self.wait_report("printed")
        time.sleep(1)
        self.assert_mode(WINDOWED)
        self.assert_only_game_window()
        self.assert_still_usable()
