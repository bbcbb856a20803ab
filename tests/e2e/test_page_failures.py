"""Pages that cannot be shown and web content that misbehaves: the built-in error page in the
launcher and the game window (unreachable, no response, invalid certificate, refused for the size
of its request), its Retry and its own retries, clearing a refused site's stored data, server
error pages shown as they are, web processes that keep ending, and the sandbox around web
content."""

import os
import signal
import socket
import sqlite3
import subprocess
import time
import unittest
import urllib.parse

from kelvarin_e2e import (E2ETestCase, Program, click, colour_distance, find_windows, key,
                          run, scratch_dir, wait_until)
from handover_util import SilentServer
from launcher_page_util import launcher_web_processes, process_chain, wait_iconic
from test_launcher_page import (CLOSE_RECT, GAME_TITLE, MINIMIZE_RECT, PAGE_RECT, TITLE,
                                LauncherPageTestCase, centre)

HERE = os.path.dirname(os.path.abspath(__file__))
LAUNCHER_PAGES = os.path.join(HERE, "pages", "launcher")
HANDOVER_PAGES = os.path.join(HERE, "pages", "handover")
FAILURE_PAGES = os.path.join(HERE, "pages", "failures")

# The error page's background (the skin's dark panel) and its Retry button.
PANEL = (0x12, 0x16, 0x2d)
RETRY = (0xd9, 0xa4, 0x41)
# The warning line over the title of a page refused for its certificate.
WARNING = (0xe8, 0x70, 0x5a)
TOLERANCE = 6
# A point of the error page clear of its text: near the view's top left corner.
PANEL_POINT = (PAGE_RECT[0] + 20, PAGE_RECT[1] + 20)
# The Play button that fills launcher.html.
PLAY_BUTTON = (0x3a, 0x6a, 0x3a)
# /status pages of the harness's server.
STATUS_COLOUR = (0x3c, 0x8c, 0x78)


def free_port():
    """A port on 127.0.0.1 where nothing listens (one just given up)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def find_colour(shot, rect, colour, step=4):
    """The middle of the pixels of `colour` inside `rect` (root coordinates: x, y, width,
    height), sampled every `step` pixels; None when there are none."""
    x0, y0, width, height = rect
    found = [(x, y) for y in range(y0, y0 + height, step) for x in range(x0, x0 + width, step)
             if colour_distance(shot.pixel(x, y), colour) <= TOLERANCE]
    if not found:
        return None
    return (sum(x for x, _ in found) // len(found), sum(y for _, y in found) // len(found))


def self_signed_certificate():
    """A PEM file with a certificate for 127.0.0.1 that no authority signed, and its key."""
    folder = scratch_dir("tls-")
    pem = os.path.join(folder, "server.pem")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
        "-keyout", pem, "-out", os.path.join(folder, "certificate.pem"), timeout=60)
    with open(os.path.join(folder, "certificate.pem"), encoding="ascii") as certificate, \
            open(pem, "a", encoding="ascii") as combined:
        combined.write(certificate.read())
    return pem


class ErrorPageTestCase(LauncherPageTestCase):
    def page_rect(self):
        return (self.origin.x + PAGE_RECT[0], self.origin.y + PAGE_RECT[1], PAGE_RECT[2],
                PAGE_RECT[3])

    def wait_error_page(self, insecure=False, timeout=20):
        """Waits until the launcher's view shows the error page: with its Retry button, or for
        a refused certificate with the warning line and no Retry. Returns the button's middle
        on screen (None without one)."""
        def shown(shot):
            if colour_distance(self.pixel_at(shot, PANEL_POINT), PANEL) > TOLERANCE:
                return False
            retry = find_colour(shot, self.page_rect(), RETRY) is not None
            warning = find_colour(shot, self.page_rect(), WARNING, step=2) is not None
            return (warning and not retry) if insecure else (retry and not warning)
        shot = self.wait_for_screen(shown, timeout=timeout)
        self.assertTrue(shown(shot), "the error page for a refused certificate" if insecure
                        else "the error page with Retry")
        return find_colour(shot, self.page_rect(), RETRY)


class UnreachableLauncherPageTest(ErrorPageTestCase):
    """The launcher page's server is down: the error page, working windows, and the real page
    once the server is up, without a restart."""

    def test_error_page_until_the_server_comes_up_then_the_page(self):
        port = free_port()
        address = f"http://127.0.0.1:{port}/colour.html"
        program, window = self.launch(client_web=address)
        self.wait_error_page()
        self.assertIn(f"cannot show {address}", program.output())

        # The windows' own controls work on the error page: the exit prompt (No), minimizing.
        click(*self.at(centre(CLOSE_RECT)))
        prompt = self.wait_prompt()
        prompt.activate()
        key("Escape")
        wait_until(lambda: not find_windows(title="退出游戏"), what="the prompt to go")
        click(*self.at(centre(MINIMIZE_RECT)))
        wait_iconic(window, True)
        window.activate()
        wait_iconic(window, False)
        self.wait_error_page()

        # The error page tries again by itself every 30 s: the page comes once the server is up.
        server = self.start_http_server(LAUNCHER_PAGES, port=port)
        self.wait_requests("/colour.html", 1, server=server, timeout=45)
        self.wait_page_shown()
        self.assertTrue(program.running())
        self.assertEqual(program.windows(), [window])
        self.close_with_yes(program)

    def test_error_page_never_fires_the_marker_and_retry_loads_the_real_page(self):
        # An empty marker matches every completed navigation: the error page's must not count.
        port = free_port()
        program = self.start_program({"client_web": f"http://127.0.0.1:{port}/colour.html",
                                      "fullscn_key": ""})
        window = program.wait_window(title=TITLE)
        self.origin = window.settled_geometry()
        button = self.wait_error_page()
        time.sleep(2)  # time for a wrong hand-over to show
        self.assertEqual(program.windows(), [window], "no hand-over from the error page")

        # Retry while the server is still down: the error page again, after a new attempt.
        attempts = program.output().count("cannot show")
        click(*button)
        wait_until(lambda: program.output().count("cannot show") > attempts,
                   what="a second attempt")
        button = self.wait_error_page()

        # Retry once it is up: the launcher page itself, whose navigation does hand over.
        server = self.start_http_server(LAUNCHER_PAGES, port=port)
        click(*button)
        self.wait_requests("/colour.html", 1, server=server)
        program.wait_window(title=GAME_TITLE, timeout=30)


    def test_a_port_the_engine_refuses_shows_the_error_page(self):
        # Port 9 (discard) is one of the ports the web engine never connects to.
        address = "http://127.0.0.1:9/colour.html"
        program, _ = self.launch(client_web=address)
        self.wait_error_page()
        self.assertEqual(program.output().count(f"cannot show {address}"), 1, program.output())


class SlowAndInsecurePageTest(ErrorPageTestCase):
    """No answer within 30 s, an invalid certificate, and server error pages."""

    def test_page_without_response_gives_way_to_the_error_page(self):
        silent = SilentServer()
        self.addCleanup(silent.stop)
        program, _ = self.launch(client_web=silent.url("/never"))
        self.wait_error_page(timeout=60)
        self.assertIn("no response within 30 s", program.output())

    def test_a_page_of_another_site_without_response_is_the_one_named(self):
        # The launcher page goes on to another site, whose page the engine loads in a process
        # of its own: the error page and its Retry are for that page, not the one left.
        silent = SilentServer()
        self.addCleanup(silent.stop)
        pages = self.start_http_server(FAILURE_PAGES)
        never = f"http://localhost:{silent.port}/never"
        program, _ = self.launch(
            client_web=pages.url("/go.html?" + urllib.parse.urlencode({"to": never})))
        self.wait_error_page(timeout=60)
        self.assertIn(f"cannot show {never}: no response within 30 s", program.output())

    def test_invalid_certificate_is_refused_without_a_way_to_accept_it(self):
        server = self.start_http_server(LAUNCHER_PAGES, certificate=self_signed_certificate())
        program, _ = self.launch(client_web=server.url("/colour.html"))
        self.wait_error_page(insecure=True)
        self.assertIn("certificate is not valid", program.output())
        self.assertEqual(server.requests(), [], "no request over the refused connection")

    def test_server_error_pages_are_shown_as_they_are(self):
        for code in (404, 500):
            with self.subTest(status=code):
                program, _ = self.launch(f"/status?code={code}")
                self.wait_page_shown(colour=STATUS_COLOUR, point=PANEL_POINT)
                self.assertNotIn("cannot show", program.output())
                self.close_with_yes(program)


def cookie_store(data_home, cookies):
    """Writes the engine's cookie store in `data_home` with `cookies`: (host, name, value)."""
    folder = os.path.join(data_home, "kelvarin")
    os.makedirs(folder, 0o700, exist_ok=True)
    with sqlite3.connect(os.path.join(folder, "cookies.sqlite")) as database:
        database.execute("CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT,"
                         " host TEXT, path TEXT, expiry INTEGER, lastAccessed INTEGER,"
                         " isSecure INTEGER, isHttpOnly INTEGER, sameSite INTEGER)")
        database.executemany(
            "INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, isSecure,"
            " isHttpOnly, sameSite) VALUES (?, ?, ?, '/', 4000000000, 0, 0, 0, 0)",
            [(name, value, host) for host, name, value in cookies])
    database.close()


def stored_cookie_hosts(data_home):
    """{(host, name)} of the stored cookies, read without taking the engine's locks."""
    path = os.path.join(data_home, "kelvarin", "cookies.sqlite")
    for _ in range(20):
        try:
            with sqlite3.connect(f"file:{path}?immutable=1", uri=True) as database:
                return set(database.execute("SELECT host, name FROM moz_cookies").fetchall())
        except sqlite3.DatabaseError:
            time.sleep(0.1)
    raise AssertionError(f"{path} could not be read")


class RefusedRequestTest(ErrorPageTestCase):
    """A server that refuses every request of the site for its size, which the site's stored
    cookies make: the error page says so, and clears the site's stored data and tries again
    only when the player presses its button."""

    def test_clear_and_retry_clears_that_site_only_and_only_on_the_press(self):
        for refusal in (431, 400):
            with self.subTest(refusal=refusal):
                # Within the cookie limits, over this server's 2 KB header line.
                server = self.start_http_server(LAUNCHER_PAGES, header_line_limit=2048,
                                                header_refusal=refusal)
                data_home = scratch_dir("data-")
                cookie_store(data_home, [("127.0.0.1", "big", "v" * 3000),
                                         ("localhost", "other", "kept")])
                address = server.url("/colour.html")
                program = self.start_program({"client_web": address},
                                             env={"XDG_DATA_HOME": data_home})
                window = program.wait_window(title=TITLE)
                self.origin = window.settled_geometry()
                button = self.wait_error_page()
                self.assertIn(f"cannot show {address}: the server refuses the request for its "
                              f"size ({refusal})", program.output())

                # Nothing is cleared, and nothing tried again, without the press.
                time.sleep(3)
                self.assertEqual(stored_cookie_hosts(data_home),
                                 {("127.0.0.1", "big"), ("localhost", "other")})
                self.assertNotIn("clearing", program.output())
                refused = len(server.requests())

                click(*button)
                self.wait_page_shown()
                [page] = server.requests()[refused:]
                self.assertEqual(page["path"], "/colour.html")
                self.assertNotIn("refused", page)
                self.assertIsNone(page["cookie"])
                self.assertEqual(stored_cookie_hosts(data_home), {("localhost", "other")})
                self.assertIn("clearing the stored data of the site of", program.output())
                program.stop()


class CrashingPageTest(ErrorPageTestCase):
    def test_web_process_killed_five_times_ends_on_the_error_page(self):
        program, _ = self.launch()
        self.wait_page_shown()
        killed = set()
        for kill in range(1, 6):
            victims = wait_until(
                lambda: set(launcher_web_processes(program.pid)) - killed or None,
                what=f"a web process to kill ({kill})")
            for pid in victims:
                os.kill(pid, 9)
            killed |= victims
            if kill <= 3:  # reloaded, at most 3 times within 60 s
                self.wait_requests("/colour.html", 1 + kill)
                self.wait_page_shown()
            else:
                self.wait_error_page()
        self.assertEqual(len(self.wait_requests("/colour.html", 4)), 4)
        self.assertEqual(program.output().count("loading the page again"), 3, program.output())

        button = self.wait_error_page()
        click(*button)
        self.wait_requests("/colour.html", 5)
        self.wait_page_shown()


class HungPageTest(E2ETestCase):
    def test_no_web_process_outlives_the_program_ending_while_its_game_page_hangs(self):
        server = self.start_http_server(FAILURE_PAGES)
        # The marker in the launcher's own address hands over at once: both pages hang, the
        # launcher's while its view is let go of, the game page's in the game window.
        program = self.start_program({"client_web": server.url("/hang.html?fullscn=1")})
        program.wait_window(title=GAME_TITLE, timeout=30)
        wait_until(lambda: server.paths().count("/hanging") >= 1, what="the game page hanging")
        processes = {pid: process_start(pid) for pid in launcher_web_processes(program.pid)}
        self.assertTrue(processes)
        program.process.send_signal(signal.SIGTERM)
        program.wait_exit(timeout=10)
        time.sleep(1.0)
        left = [pid for pid, started in processes.items() if process_start(pid) == started]
        self.assertEqual(left, [], "web processes still running 1 s after the program ended")


def process_start(pid):
    """When process `pid` started (in clock ticks since boot), or None when there is none: with
    its id, this tells the same process from a later one that got the id again."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[19])
    except (FileNotFoundError, ProcessLookupError):
        return None


class HandOverTestCase(E2ETestCase):
    def play(self, program):
        """Presses the launcher page's play button once it shows and returns the game window."""
        launcher = program.wait_window(title=TITLE)
        origin = launcher.settled_geometry()
        play = (origin.x + PANEL_POINT[0], origin.y + PANEL_POINT[1])  # clear of its label
        shot = self.wait_for_screen(
            lambda shot: colour_distance(shot.pixel(*play), PLAY_BUTTON) <= TOLERANCE, timeout=20)
        self.assertLessEqual(colour_distance(shot.pixel(*play), PLAY_BUTTON), TOLERANCE)
        click(*play)
        return program.wait_window(title=GAME_TITLE, timeout=30)


class GameErrorPageTest(HandOverTestCase):
    def test_unreachable_game_page_shows_the_error_page_until_retried(self):
        server = self.start_http_server(HANDOVER_PAGES)
        port = free_port()
        game_url = f"http://127.0.0.1:{port}/game.html"
        query = urllib.parse.urlencode({"game": game_url})
        program = self.start_program({"client_web": server.url("/launcher.html?" + query)})
        game = self.play(program)
        wait_until(lambda: f"cannot show {game_url}" in program.output(), 30,
                   what="the failed game page in the log")
        # The launcher's skin has golden tones like the Retry button's: look once it has gone.
        wait_until(lambda: program.windows() == [game], what="the launcher to go")

        def button_shown(shot):
            return find_colour(shot, rect_of(game.geometry()), RETRY, step=8)
        shot = self.wait_for_screen(button_shown, timeout=20)
        button = button_shown(shot)
        self.assertIsNotNone(button, "the error page with Retry in the game window")

        game_server = self.start_http_server(HANDOVER_PAGES, port=port)
        click(*button)
        wait_until(lambda: "/game.html" in game_server.paths(), what="the game page")
        self.assertEqual(program.windows(), [game])


def rect_of(geometry):
    return (geometry.x, geometry.y, geometry.width, geometry.height)


class GameRefusedRequestTest(HandOverTestCase):
    def test_a_refused_game_page_clears_its_own_site_only_on_the_press(self):
        launcher_server = self.start_http_server(HANDOVER_PAGES)
        game_server = self.start_http_server(HANDOVER_PAGES, header_line_limit=2048)
        data_home = scratch_dir("data-")
        # The game's site (localhost) has cookies its server refuses; the launcher's has its own.
        cookie_store(data_home, [("localhost", "big", "v" * 3000),
                                 ("127.0.0.1", "launcher", "kept")])
        game_url = f"http://localhost:{game_server.port}/game.html"
        query = urllib.parse.urlencode({"game": game_url})
        program = self.start_program({"client_web": launcher_server.url("/launcher.html?" + query)},
                                     env={"XDG_DATA_HOME": data_home})
        game = self.play(program)
        wait_until(lambda: f"cannot show {game_url}: the server refuses the request for its size"
                   in program.output(), 30, what="the refused game page in the log")
        wait_until(lambda: program.windows() == [game], what="the launcher to go")

        def button_shown(shot):
            return find_colour(shot, rect_of(game.geometry()), RETRY, step=8)
        shot = self.wait_for_screen(button_shown, timeout=20)
        button = button_shown(shot)
        self.assertIsNotNone(button, "the error page with its button in the game window")
        time.sleep(2)
        self.assertEqual(stored_cookie_hosts(data_home),
                         {("localhost", "big"), ("127.0.0.1", "launcher")}, "nothing cleared yet")

        click(*button)
        wait_until(lambda: any(request["path"] == "/game.html" and "refused" not in request
                               for request in game_server.requests()), what="the game page")
        self.assertEqual(stored_cookie_hosts(data_home), {("127.0.0.1", "launcher")})
        self.assertEqual(program.windows(), [game])


def writable_user_mounts(pid):
    """Mount points in `pid`'s mount namespace that are writable and lie in the user's folders
    (HOME and the XDG folders of the session)."""
    roots = [os.environ[name] for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                           "XDG_CACHE_HOME")]
    with open(f"/proc/{pid}/mountinfo", encoding="utf-8") as mounts:
        found = []
        for line in mounts:
            fields = line.split()
            point, options = fields[4], fields[5].split(",")
            if "rw" in options and any(point == root or point.startswith(root + "/")
                                       for root in roots):
                found.append(point)
        return found


@unittest.skipUnless(os.environ.get("KELVARIN_E2E_SANDBOX") == "1",
                     "bubblewrap cannot run on this machine")
class SandboxTest(E2ETestCase):
    """Web content runs in the sandbox, which lets it write only the program's own folders."""

    def assert_sandboxed(self, program):
        processes = wait_until(lambda: launcher_web_processes(program.pid),
                               what="the program's web processes")
        own_namespace = os.readlink(f"/proc/{program.pid}/ns/mnt")
        allowed = [os.path.join(os.environ["XDG_DATA_HOME"], "kelvarin"),
                   os.path.join(os.environ["XDG_CACHE_HOME"], "kelvarin"),
                   # The engine's sandbox shares the font cache with its web processes.
                   os.path.join(os.environ["XDG_CACHE_HOME"], "fontconfig")]
        checked = 0
        for pid in processes:
            chain = [os.path.basename(path) for path in process_chain(pid)]
            if not chain and not os.path.exists(f"/proc/{pid}"):
                continue  # it ended since it was listed: a view let go of its process
            self.assertIn(b"bwrap", chain, f"web process {pid} under the sandbox")
            checked += 1
            self.assertNotEqual(os.readlink(f"/proc/{pid}/ns/mnt"), own_namespace)
            for point in writable_user_mounts(pid):
                self.assertTrue(any(point == root or point.startswith(root + "/")
                                    for root in allowed),
                                f"web process {pid} may write {point}")
        self.assertGreater(checked, 0, "a running web process of the program")
        return processes

    def test_web_processes_of_both_windows_are_sandboxed_and_pages_store_only_in_ours(self):
        server = self.start_http_server(FAILURE_PAGES)
        game_server = self.start_http_server(FAILURE_PAGES)
        program = self.start_program({"client_web": server.url("/storage.html")})
        program.wait_window(title=TITLE)
        wait_until(lambda: "/stored" in server.paths() or any(
            path.startswith("/failed") for path in server.paths()), what="the page's storage")
        self.assertIn("/stored", server.paths())
        self.assert_sandboxed(program)
        data = os.path.join(os.environ["XDG_DATA_HOME"], "kelvarin")
        self.assertTrue(os.listdir(data), "the page's storage lies in the program's folder")

        # The game window's page: handed over by the marker in the launcher's own address.
        program.stop()
        game = self.start_program({"client_web": game_server.url("/storage.html?fullscn=1")})
        game.wait_window(title=GAME_TITLE, timeout=30)
        # Requested by the launcher, then by the game window.
        wait_until(lambda: game_server.paths().count("/storage.html?fullscn=1") >= 2,
                   what="the game page")
        self.assert_sandboxed(game)

    def test_without_a_working_sandbox_the_program_starts_and_says_so(self):
        server = self.start_http_server(LAUNCHER_PAGES)
        program = Program({"client_web": server.url("/colour.html")})
        self._programs.append(program)
        self.addCleanup(program.stop)
        # The program runs where bwrap is a program that fails.
        with open(program.log_path, "ab") as log:
            program.process = subprocess.Popen(
                ["bwrap", "--dev-bind", "/", "/", "--ro-bind", "/bin/false", "/usr/bin/bwrap",
                 program.executable], cwd=program.workdir, stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT)
        wait_until(lambda: find_windows(title=TITLE), what="the launcher window")
        wait_until(lambda: "/colour.html" in server.paths(), what="the launcher page")
        self.assertIn("web pages run without a sandbox", program.output())
