"""What pages may and may not do, tried as an attacker would: which frames of the launcher page may
call window.external, which addresses the game window opens, and what a file dropped onto the
windows does.

The pages live in pages/rules and are served under real host names through the harness's host
proxy: the launcher page from launcher.example.test, a login frame of its own site from
passport.example.test, an advertisement of another site from ads.other.test."""

import json
import os
import shutil
import time
import urllib.parse

from kelvarin_e2e import E2ETestCase, Rect, click, find_windows, scratch_dir, wait_until

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "rules")

LAUNCHER_TITLE = "Kelvarin"
GAME_TITLE = "Kelvarin  【F5刷新】【F11全屏】【F12最小托盘】"
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
PAGE_RECT = (363, 308, 658, 426)  # the page in the launcher window: left, top, width, height

LAUNCHER_HOST = "launcher.example.test"
PASSPORT_HOST = "passport.example.test"
ADS_HOST = "ads.other.test"
GAMES_HOST = "play.games.test"  # a publisher's games on a site other than its launcher page's


def with_query(path, **query):
    return path + "?" + urllib.parse.urlencode(query)


class PageRulesTestCase(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server = self.start_http_server(PAGES)
        self.proxy = self.start_host_proxy(
            {host: self.server for host in (LAUNCHER_HOST, PASSPORT_HOST, ADS_HOST, GAMES_HOST)})

    def launch(self, client_web):
        """The program on `client_web`, its requests through the proxy; returns it with its
        launcher window once the launcher page has been requested."""
        program = self.start_program({"client_web": client_web}, env=self.proxy.env())
        launcher = program.wait_window(title=LAUNCHER_TITLE, timeout=30)
        return program, launcher

    def requests(self, path, host=None):
        """Requests of `path` (with its query when it has one, else with any query), from `host`
        when given."""
        def matches(requested):
            return requested == path or ("?" not in path and requested.split("?")[0] == path)
        return [request for request in self.server.requests()
                if matches(request["path"]) and (host is None or request["host"] == host)]

    def wait_requests(self, path, host=None, count=1, timeout=20):
        wait_until(lambda: len(self.requests(path, host)) >= count, timeout,
                   what=f"{count} request(s) of {path} from {host or 'any host'}")

    def play(self, launcher):
        """Clicks the Play button that fills the launcher page (or the frame over it)."""
        rect = launcher.settled_geometry()
        click(rect.x + PAGE_RECT[0] + PAGE_RECT[2] // 2, rect.y + PAGE_RECT[1] + PAGE_RECT[3] // 2)

    def windows(self, program, title=None):
        if not program.running():
            raise AssertionError(f"the program exited ({program.process.returncode}): "
                                 f"{program.output()}")
        return find_windows(pid=program.pid, title=title)

    def wait_output(self, program, text, count=1, timeout=15):
        wait_until(lambda: program.output().count(text) >= count, timeout,
                   what=f"{text!r} {count} time(s) in the program's output")

    def assert_launcher_alone(self, program, launcher):
        """The launcher stays on screen, and no game window comes, not even a little later."""
        time.sleep(1.0)
        self.assertEqual(self.windows(program), [launcher], program.output())
        self.assertTrue(launcher.viewable())

    def wait_game(self, program):
        [game] = wait_until(lambda: self.windows(program, GAME_TITLE), 30,
                            what="the game window")
        wait_until(lambda: MAXIMIZED <= game.wm_state() and game.viewable(), 10,
                   what="the game window maximized on screen")
        wait_until(lambda: self.windows(program) == [game], 10,
                   what="the game window as the program's only window")
        return game


class FrameCallTest(PageRulesTestCase):
    """outLink counts from the launcher page itself and from frames of its site; frames of other
    sites and sandboxed frames are ignored, and said so once on stderr."""

    def frame_launcher(self, frame_host, game, sandbox=None):
        """The launcher page of launcher.example.test with a frame of `frame_host` over it,
        whose Play button calls outLink with `game`."""
        frame = self.proxy.url(frame_host, with_query("/launcher.html", games=json.dumps([game])))
        query = {"frame": frame}
        if sandbox is not None:
            query["sandbox"] = sandbox
        return self.proxy.url(LAUNCHER_HOST, with_query("/launcher.html", **query))

    def test_frames_of_other_sites_and_sandboxed_frames_are_ignored(self):
        cases = (
            ("another site", ADS_HOST, None, 'frame of "http://ads.other.test"'),
            ("a sandboxed frame of the same host", LAUNCHER_HOST, "allow-scripts",
             'frame of "null"'),
        )
        for what, frame_host, sandbox, logged in cases:
            with self.subTest(what):
                game_path = f"/game.html?from={frame_host}"
                program, launcher = self.launch(
                    self.frame_launcher(frame_host, self.proxy.url(LAUNCHER_HOST, game_path),
                                        sandbox))
                try:
                    self.wait_requests("/launcher.html", frame_host, count=2 if
                                       frame_host == LAUNCHER_HOST else 1)
                    for _ in range(3):
                        self.play(launcher)
                        time.sleep(0.3)
                    self.wait_output(program, logged)
                    self.assert_launcher_alone(program, launcher)
                    self.assertEqual(program.output().count("ignoring window.external"), 1,
                                     program.output())
                    self.assertEqual(self.requests(game_path), [])
                finally:
                    program.stop()

    def test_frames_of_the_same_site_and_the_page_itself_start_the_game(self):
        for what, client_web, game_path in (
                ("a frame of the same site",
                 self.frame_launcher(PASSPORT_HOST, self.proxy.url(LAUNCHER_HOST,
                                                                   "/game.html?from=passport")),
                 "/game.html?from=passport"),
                ("the launcher page itself",
                 self.proxy.url(LAUNCHER_HOST, with_query("/launcher.html", games=json.dumps(
                     [self.proxy.url(LAUNCHER_HOST, "/game.html?from=top")]))),
                 "/game.html?from=top")):
            with self.subTest(what):
                program, launcher = self.launch(client_web)
                try:
                    self.wait_requests("/launcher.html", LAUNCHER_HOST)
                    time.sleep(0.5)  # the frame's page as well
                    self.play(launcher)
                    self.wait_game(program)
                    self.wait_requests(game_path, LAUNCHER_HOST)
                    self.assertNotIn("ignoring window.external", program.output())
                finally:
                    program.stop()


class TopTakeoverTest(PageRulesTestCase):
    """A page that an advertisement (a frame of another site) brought into the launcher page's
    place after a click in it can neither start the game through outLink nor through the
    marker, and it is said once; the launcher page's own navigation to a game on another site
    that carries the marker still starts the game."""

    def launcher_with_ad(self, ad, go):
        return self.proxy.url(LAUNCHER_HOST, with_query("/with-ad.html", ad=ad, go=go))

    def click_in(self, launcher, upper):
        """Clicks the upper (the page's Play button) or the lower half of the page (the ad)."""
        rect = launcher.settled_geometry()
        y = PAGE_RECT[1] + (PAGE_RECT[3] // 4 if upper else PAGE_RECT[3] * 3 // 4)
        click(rect.x + PAGE_RECT[0] + PAGE_RECT[2] // 2, rect.y + y)

    def test_a_page_an_advertisement_brought_in_starts_no_game(self):
        for how in ("script", "link"):
            with self.subTest(how=how):
                attack = self.proxy.url(ADS_HOST, with_query(
                    "/attack.html", how=how, beacon=self.server.url(f"/beacon?attack-{how}"),
                    game=self.proxy.url(ADS_HOST, f"/game.html?outlink-{how}"),
                    marker=self.proxy.url(ADS_HOST, f"/game.html?fullscn=1&marker-{how}")))
                ad = self.proxy.url(ADS_HOST, with_query("/ad.html", how=how, target=attack))
                program, launcher = self.launch(self.launcher_with_ad(
                    ad, self.proxy.url(GAMES_HOST, "/game.html?fullscn=1")))
                try:
                    self.wait_requests("/ad.html", ADS_HOST)
                    time.sleep(0.5)  # the ad shown
                    self.click_in(launcher, upper=False)
                    self.wait_requests(f"/beacon?attack-{how}")
                    self.wait_requests(f"/game.html?fullscn=1&marker-{how}", ADS_HOST)
                    self.assert_launcher_alone(program, launcher)
                    self.assertEqual(self.requests(f"/game.html?outlink-{how}"), [])
                    self.assertEqual(program.output().count(
                        "ignoring window.external and the hand-over marker"), 1, program.output())
                    self.assertNotIn("not opening the game window", program.output())
                finally:
                    program.stop()

    def test_the_launcher_pages_own_navigation_to_a_game_of_another_site_starts_it(self):
        game_path = "/game.html?fullscn=1&own"
        ad = self.proxy.url(ADS_HOST, with_query("/ad.html", how="script", target="about:blank"))
        program, launcher = self.launch(
            self.launcher_with_ad(ad, self.proxy.url(GAMES_HOST, game_path)))
        self.wait_requests("/ad.html", ADS_HOST)
        time.sleep(0.5)
        self.click_in(launcher, upper=True)
        self.wait_game(program)
        # Requested by the launcher's navigation, then by the game window.
        self.wait_requests(game_path, GAMES_HOST, count=2)
        self.assertNotIn("ignoring", program.output())


class GameAddressTest(PageRulesTestCase):
    """The game window opens web addresses only, and local files only for a launcher page that
    is a local file itself; a game page cannot make itself a local file."""

    def local_file(self, name, body):
        path = os.path.join(scratch_dir("local-"), name)
        with open(path, "w", encoding="utf-8") as page:
            page.write(f"<!doctype html><meta charset='utf-8'><title>{name}</title>{body}")
        return path

    def test_addresses_that_are_no_web_addresses_leave_the_launcher_up(self):
        secret = self.local_file("secret.html",
                                 f"<img src='{self.server.url('/beacon?secret')}'>")
        refused = [
            "javascript:document.title='game'",
            "data:text/html,<p>game</p>",
            "about:blank",
            "blob:",          # a blob: address of the page's own making
            "file://" + secret,
            "",
            "http://",
            None,             # no second argument
        ]
        game_path = "/game.html?after=refusals"
        games = refused + [self.proxy.url(LAUNCHER_HOST, game_path)]
        program, launcher = self.launch(
            self.proxy.url(LAUNCHER_HOST, with_query("/launcher.html", games=json.dumps(games))))
        self.wait_requests("/launcher.html", LAUNCHER_HOST)
        for number, game in enumerate(refused, start=1):
            with self.subTest(game=game):
                self.play(launcher)
                self.wait_output(program, "not opening the game window on", count=number)
                self.assert_launcher_alone(program, launcher)
        self.assertEqual(self.requests("/beacon?secret"), [])
        # The launcher still works: a web address starts the game.
        self.play(launcher)
        self.wait_game(program)
        self.wait_requests(game_path, LAUNCHER_HOST)

    def test_a_local_launcher_page_opens_a_local_game_page(self):
        folder = scratch_dir("local-pages-")
        for name in ("launcher.html", "game.html"):
            shutil.copy(os.path.join(PAGES, name), folder)
        game = "file://" + os.path.join(folder, "game.html") + "?" + urllib.parse.urlencode(
            {"beacon": self.server.url("/beacon?local-game")})
        program, launcher = self.launch("file://" + os.path.join(folder, "launcher.html") + "?"
                                        + urllib.parse.urlencode({"games": json.dumps([game])}))
        time.sleep(1.0)  # a local page has no request to wait for
        self.play(launcher)
        self.wait_game(program)
        self.wait_requests("/beacon?local-game")

    def test_a_game_page_cannot_make_itself_a_local_file_or_a_page_of_its_own(self):
        beacon = "<img src='{}'>".format
        secret = self.local_file("secret.html", beacon(self.server.url("/beacon?file")))
        attempts = {
            "file": {"to": "file://" + secret},
            "data": {"to": "data:text/html," + beacon(self.server.url("/beacon?data"))},
            "blob": {"blob": beacon(self.server.url("/beacon?blob"))},
        }
        for name, attempt in attempts.items():
            with self.subTest(attempt=name):
                still_there = f"/game.html?still-there-{name}"
                game_path = with_query("/game.html", **attempt,
                                       then=self.proxy.url(LAUNCHER_HOST, still_there))
                launcher_path = with_query(
                    "/launcher.html", games=json.dumps([self.proxy.url(LAUNCHER_HOST, game_path)]))
                program, launcher = self.launch(self.proxy.url(LAUNCHER_HOST, launcher_path))
                self.wait_requests(launcher_path, LAUNCHER_HOST)
                self.play(launcher)
                game = self.wait_game(program)
                self.wait_requests(game_path, LAUNCHER_HOST)
                # The page tries its address after a second and, still there, a web page after
                # two: only a page that stayed makes that request.
                self.wait_requests(still_there, LAUNCHER_HOST)
                self.assertEqual(self.requests(f"/beacon?{name}"), [])
                self.assertEqual(self.windows(program), [game])
                if name == "blob":
                    # The engine lets a page open its own blob: addresses; the program does not.
                    self.assertIn("ignoring the game page's navigation to \"blob:",
                                  program.output())
                program.stop()


class DropTest(PageRulesTestCase):
    """A file dragged from a file manager onto the launcher page or the game page is not taken:
    both pages stay as they were, and the dropped page's script never runs."""

    def test_a_dropped_local_file_navigates_neither_window(self):
        folder = scratch_dir("dropped-")
        secret = os.path.join(folder, "secret.txt")
        with open(secret, "w", encoding="utf-8") as text:
            text.write("secret\n")
        dropped = os.path.join(folder, "dropped.html")
        with open(dropped, "w", encoding="utf-8") as page:
            # Shown, it says so and asks for a game window on a local file.
            page.write("<!doctype html><meta charset='utf-8'><body style='background:#fff'>"
                       f"<img src='{self.server.url('/beacon?dropped')}'>"
                       "<script>window.external.outLink('t', "
                       f"{json.dumps('file://' + secret)});</script>")
        game_path = "/game.html?dropped-onto"
        program, launcher = self.launch(self.proxy.url(LAUNCHER_HOST, with_query(
            "/launcher.html", games=json.dumps([self.proxy.url(LAUNCHER_HOST, game_path)]))))
        self.wait_requests("/launcher.html", LAUNCHER_HOST)
        files = self.start_file_manager(Rect(0, 0, 240, 120), dropped)
        rect = launcher.settled_geometry()
        page = (rect.x + PAGE_RECT[0] + PAGE_RECT[2] // 2, rect.y + PAGE_RECT[1] + PAGE_RECT[3] // 2)

        self.assertFalse(files.drag_to(page), "the launcher page took the file")
        time.sleep(1.0)
        self.assertEqual(self.requests("/beacon?dropped"), [])
        self.assert_launcher_alone(program, launcher)
        # Still the launcher page: its Play button starts the game.
        self.play(launcher)
        game = self.wait_game(program)
        self.wait_requests(game_path, LAUNCHER_HOST)

        geometry = game.geometry()
        self.assertFalse(files.drag_to((geometry.x + geometry.width // 2,
                                        geometry.y + geometry.height // 2)),
                         "the game page took the file")
        time.sleep(1.0)
        self.assertEqual(self.requests("/beacon?dropped"), [])
        self.assertEqual(self.windows(program), [game])
        self.assertNotIn("not opening the game window", program.output())
