"""The hand-over between launcher and game window on a real desktop: one use from start to end,
the new window on screen before the old one goes, the marker in a cross-origin frame, cookies
from the launcher page in the game page's requests, several round trips, and odd input.

The launcher pages live in pages/handover; launcher.html calls window.external.outLink with the
game URL given in its query when its Play button (which fills the page) is clicked."""

import os
import time
import urllib.parse

from kelvarin_e2e import E2ETestCase, click, find_windows, key, wait_until
from handover_util import SilentServer, ViewableSampler, descendants, running

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "handover")

LAUNCHER_TITLE = "Kelvarin"
GAME_TITLE = "Kelvarin  【F5刷新】【F11全屏】【F12最小托盘】"
PROMPT_TITLE = "退出游戏"
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}

# Rectangles relative to the launcher window: (left, top, width, height).
PAGE_RECT = (363, 308, 658, 426)
CLOSE_RECT = (1018, 249, 58, 88)


def centre(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


def page_path(path, **query):
    """A path of the pages' server with the query; the server logs it as given here."""
    return path + ("?" + urllib.parse.urlencode(query) if query else "")


class HandOverTestCase(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server = self.start_http_server(PAGES)
        self.watcher = self.start_tray_watcher()

    # --- Starting and finding windows -------------------------------------------------------------

    def launch(self, client_web):
        """Starts the program on `client_web`; returns it with its launcher window."""
        program = self.start_program({"client_web": client_web})
        return program, program.wait_window(title=LAUNCHER_TITLE, timeout=30)

    def windows(self, program, title=None):
        if not program.running():
            raise AssertionError(f"the program exited ({program.process.returncode}): "
                                 f"{program.output()}")
        return find_windows(pid=program.pid, title=title)

    def wait_only_window(self, program, title, timeout=30):
        """Waits until the program shows exactly one window, titled `title`, and returns it."""
        def only():
            windows = self.windows(program)
            return windows[0] if len(windows) == 1 and self.windows(program, title) == windows \
                else None
        return wait_until(only, timeout, what=f"{title!r} as the program's only window")

    def wait_game(self, program):
        """Waits for the game window to replace the launcher and be maximized; returns it."""
        game = self.wait_only_window(program, GAME_TITLE)
        wait_until(lambda: MAXIMIZED <= game.wm_state() and game.viewable(), 10,
                   what="the game window maximized on screen")
        return game

    def requests(self, path, server=None):
        return [request for request in (server or self.server).requests()
                if request["path"] == path]

    def wait_requests(self, path, count, server=None, timeout=20):
        """Waits until `path` has been requested `count` times; returns those requests."""
        wait_until(lambda: len(self.requests(path, server)) >= count, timeout,
                   what=f"{count} request(s) of {path}")
        return self.requests(path, server)

    # --- What the user does -----------------------------------------------------------------------

    def click_in_launcher(self, launcher, point):
        rect = launcher.settled_geometry()
        click(rect.x + point[0], rect.y + point[1])

    def play(self, launcher):
        """Clicks the Play button of launcher.html, which fills the page."""
        self.click_in_launcher(launcher, centre(PAGE_RECT))

    def answer_prompt(self, program, answer):
        """Answers the exit prompt with a key: Return for Yes, Escape for No."""
        [prompt] = wait_until(lambda: self.windows(program, PROMPT_TITLE), 10,
                              what="the exit prompt")
        prompt.activate()
        key(answer)

    def return_to_launcher(self, program, game):
        """Closes the game window through the window manager and answers Yes; returns the new
        launcher window."""
        game.close()
        self.answer_prompt(program, "Return")
        return self.wait_only_window(program, LAUNCHER_TITLE)

    def close_launcher(self, program, launcher):
        """The launcher's close button and Yes: the program ends with status 0, and the web
        engine's processes that it started end as well."""
        started = descendants(program.pid)
        self.assertTrue(started, "the web engine runs in processes of its own")
        self.click_in_launcher(launcher, centre(CLOSE_RECT))
        self.answer_prompt(program, "Return")
        self.assertEqual(program.wait_exit(timeout=15), 0, program.output())
        wait_until(lambda: not any(map(running, started)), 10,
                   what=f"the processes the program started ({started}) to end")


class HandOverTest(HandOverTestCase):
    def test_one_use_from_launcher_to_game_and_back_to_the_end(self):
        launcher_path = page_path("/launcher.html", game=self.server.url("/game.html"))
        program, launcher = self.launch(self.server.url(launcher_path))
        self.wait_requests(launcher_path, 1)

        self.play(launcher)
        game = self.wait_game(program)
        self.wait_requests("/game.html", 1)
        [item] = self.watcher.wait_items(1)
        self.assertTrue(item["service"].startswith(f"org.kde.StatusNotifierItem-{program.pid}-"),
                        item)

        # F12 hides the window; the tray item brings it back, maximized. (The window manager
        # lets go of a hidden window; only then is the user quick enough to reach the tray.)
        game.activate()
        key("F12")
        wait_until(lambda: not game.viewable() and game not in find_windows(), 10,
                   what="the game window hidden")
        self.watcher.activate(item)
        wait_until(lambda: game.viewable() and MAXIMIZED <= game.wm_state(), 10,
                   what="the game window shown maximized again")
        self.assertEqual(game.title(), GAME_TITLE, "the game page's title never replaces it")

        launcher = self.return_to_launcher(program, game)
        self.watcher.wait_items(0)
        self.wait_requests(launcher_path, 2)  # the new launcher loads its page again
        self.assertEqual(len(self.requests("/game.html")), 1)

        self.close_launcher(program, launcher)

    def test_marker_in_a_cross_origin_frame_hands_over_on_the_top_level_url(self):
        other = self.start_http_server(PAGES)
        launcher_path = page_path("/launcher.html", frame=other.url("/game.html?fullscn=1"))
        program, _ = self.launch(self.server.url(launcher_path))
        self.wait_game(program)
        # The game window loads the launcher page's own address (which holds no marker), not
        # the frame's.
        self.wait_requests(launcher_path, 2)

    def test_cookie_set_by_the_launcher_page_is_sent_with_the_game_page_request(self):
        cookie = f"login=player{os.getpid()}x{time.monotonic_ns()}"
        launcher_path = page_path("/launcher.html", game=self.server.url("/game.html"),
                                  cookie=cookie)
        program, launcher = self.launch(self.server.url(launcher_path))
        self.wait_requests(launcher_path, 1)
        self.play(launcher)
        self.wait_game(program)
        [request] = self.wait_requests("/game.html", 1)
        self.assertIn(cookie, (request["cookie"] or "").split("; "))


class WindowOrderTest(HandOverTestCase):
    def test_the_old_window_goes_only_once_the_new_one_is_on_screen(self):
        launcher_path = page_path("/launcher.html", game=self.server.url("/game.html"))
        program, launcher = self.launch(self.server.url(launcher_path))
        self.wait_requests(launcher_path, 1)

        # Which windows of the program are viewable, sampled every few milliseconds from before
        # the hand-over to the game until after the return to a new launcher.
        sampler = ViewableSampler(program.pid)
        sampler.start()
        try:
            self.play(launcher)
            game = self.wait_game(program)
            new_launcher = self.return_to_launcher(program, game)
            time.sleep(0.3)
        finally:
            samples = sampler.stop()

        names = {launcher.id: "launcher", game.id: "game", new_launcher.id: "new launcher"}
        changes = []
        for moment, viewable in samples:
            shown = sorted(names.get(window, "prompt") for window in viewable)
            if not changes or changes[-1][1] != shown:
                changes.append((round(moment - samples[0][0], 3), shown))
        described = ", ".join(f"{moment} s: {shown}" for moment, shown in changes)
        self.assertNotIn([], [shown for _, shown in changes],
                         f"a moment without any window of the program; {described}")
        # Each window on screen on its own, in turn (the prompt shows over the game window).
        alone = [shown[0] for _, shown in changes if len(shown) == 1]
        self.assertEqual([name for index, name in enumerate(alone)
                          if index == 0 or alone[index - 1] != name],
                         ["launcher", "game", "new launcher"], described)
        self.close_launcher(program, new_launcher)


class RoundTripTest(HandOverTestCase):
    def test_five_round_trips_end_cleanly(self):
        launcher_path = page_path("/launcher.html", game=self.server.url("/game.html"))
        program, launcher = self.launch(self.server.url(launcher_path))
        for trip in range(1, 6):
            with self.subTest(trip=trip):
                self.wait_requests(launcher_path, trip)
                self.play(launcher)
                game = self.wait_game(program)
                self.wait_requests("/game.html", trip)
                self.watcher.wait_items(1)
                launcher = self.return_to_launcher(program, game)
                self.watcher.wait_items(0)
        self.wait_requests(launcher_path, 6)
        self.close_launcher(program, launcher)
        self.assertEqual(len(self.requests("/game.html")), 5)


class OddInputTest(HandOverTestCase):
    """Odd outLink calls and bad timing: the program neither crashes nor opens a second game
    window, and the rest of the road still works."""

    # outLink calls of odd.html, and whether they open the game window on the game page (the
    # `game` URL given to the page). Calls without a usable game URL are refused and the launcher
    # stays; a number gives the number's text ("42") as the game URL, which is no web address.
    ODD_CALLS = (
        ("none", False),
        ("numbers", False),
        ("null and undefined", False),
        ("objects", True),          # the second one's text is the game URL
        ("huge tag", True),         # a 10 MB first argument
        ("huge url", False),        # a 10 MB second argument
        ("extra arguments", True),
        ("forged calls", True),     # a long list, a deep one and huge text, then a real call
        ("twice", True),            # only the first call counts
    )

    def check_game_alone_then_the_road_back(self, program, game_path):
        """The game window, alone, on `game_path`; it stays so for a while; then the road back
        to the launcher and the end still work."""
        game = self.wait_game(program)
        self.wait_requests(game_path, 1)
        time.sleep(1.0)
        self.assertEqual(self.windows(program), [game], "the game window alone")
        self.assertEqual(game.title(), GAME_TITLE)
        self.assertEqual(len(self.requests(game_path)), 1)
        self.watcher.wait_items(1)
        launcher = self.return_to_launcher(program, game)
        self.watcher.wait_items(0)
        self.close_launcher(program, launcher)

    def check_refused_then_the_end(self, program, launcher):
        """The call is refused and logged; the launcher stays alone, and its close button still
        ends the program."""
        wait_until(lambda: "not opening the game window on" in program.output(), 10,
                   what="the refusal in the program's output")
        time.sleep(1.0)
        self.assertEqual(self.windows(program), [launcher], "the launcher alone")
        self.close_launcher(program, launcher)

    def test_odd_outlink_calls(self):
        for number, (call, requested) in enumerate(self.ODD_CALLS):
            with self.subTest(call=call):
                game_path = f"/game.html?call={number}"
                launcher_path = page_path("/odd.html", call=call,
                                          game=self.server.url(game_path))
                program, launcher = self.launch(self.server.url(launcher_path))
                try:
                    self.wait_requests(launcher_path, 1)
                    self.play(launcher)
                    if requested:
                        self.check_game_alone_then_the_road_back(program, game_path)
                    else:
                        self.check_refused_then_the_end(program, launcher)
                    self.assertNotIn(game_path + "?second", self.server.paths())
                finally:
                    program.stop()

    def test_a_refused_call_is_logged_with_the_pages_text_readable(self):
        # The page's own words stay as they are; what a terminal would act on is escaped.
        launcher_path = page_path("/odd.html", call="words", game=self.server.url("/game.html"))
        program, launcher = self.launch(self.server.url(launcher_path))
        self.wait_requests(launcher_path, 1)
        self.play(launcher)
        self.check_refused_then_the_end(program, launcher)
        self.assertIn('kelvarin: not opening the game window on "\u201c开始游戏\u201d\\u202e'
                      '\\033[2J": ', program.output())

    def test_outlink_called_from_a_cross_origin_frame(self):
        other = self.start_http_server(PAGES)
        game_path = "/game.html?from=frame"
        frame_path = page_path("/launcher.html", game=self.server.url(game_path))
        program, launcher = self.launch(
            self.server.url(page_path("/launcher.html", frame=other.url(frame_path))))
        self.wait_requests(frame_path, 1, server=other)
        self.play(launcher)  # the frame covers the page with its own Play button
        self.check_game_alone_then_the_road_back(program, game_path)

    def test_game_window_closed_while_its_page_still_loads(self):
        silent = SilentServer()
        self.addCleanup(silent.stop)
        launcher_path = page_path("/launcher.html", game=silent.url("/never"))
        program, launcher = self.launch(self.server.url(launcher_path))
        self.wait_requests(launcher_path, 1)
        self.play(launcher)
        game = self.wait_game(program)
        wait_until(lambda: silent.connections, what="the game page's request")
        launcher = self.return_to_launcher(program, game)
        self.watcher.wait_items(0)
        self.wait_requests(launcher_path, 2)
        self.close_launcher(program, launcher)

    def test_close_button_and_a_trigger_together(self):
        # The page hands over once it loses the keyboard focus, which the close button's press
        # takes from it: at once, or a second later, while the exit prompt is open. Either way
        # the game window comes up alone and the prompt goes with the launcher.
        for delay, prompt_first in ((0, False), (1000, True)):
            with self.subTest(delay=delay):
                game_path = f"/game.html?delay={delay}"
                launcher_path = page_path("/launcher.html", game=self.server.url(game_path),
                                          when="blur", delay=delay)
                program, launcher = self.launch(self.server.url(launcher_path))
                try:
                    self.wait_requests(launcher_path, 1)
                    self.play(launcher)  # gives the page the keyboard focus
                    self.click_in_launcher(launcher, centre(CLOSE_RECT))
                    if prompt_first:
                        wait_until(lambda: self.windows(program, PROMPT_TITLE), 5,
                                   what="the exit prompt before the trigger")
                    self.check_game_alone_then_the_road_back(program, game_path)
                finally:
                    program.stop()
