"""The program as a native Wayland client, on a headless compositor with no X server: its app id,
its input region (never none at all, following the skin's alpha in logical pixels at every
scale), buffers drawn at the output's scale, the hand-over, and on sway, which takes input from
a virtual pointer and keyboard: clicks through transparent pixels, dragging, the buttons, the
game keys with a tray host, and a second start or a tray click bringing the game window back
through xdg-activation; on mutter (GNOME's), driven through its remote-desktop interface, the
same start and a second start that brings the minimized game window back with the token a click
on the desktop's launcher earned."""

import os
import time
import urllib.parse

from kelvarin_e2e import E2ETestCase, run, scratch_dir, wait_until
from wayland_e2e import (PROTOCOL_LOG_ENV, ProtocolLog, RemoteInput, TokenWindow, VirtualInput,
                         region_contains, sway_windows, wait_sway_window)

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PAGES = os.path.join(HERE, "pages")
GAME_PAGES = os.path.join(PAGES, "game")
APP_ID = "io.kelvarin.Launcher"
LAUNCHER_TITLE = "Kelvarin"
PROMPT_TITLE = "退出游戏"
GAME_TITLE = "Kelvarin  【F5刷新】【F11全屏】【F12最小托盘】"
SKIN_SIZE = (1257, 877)
# A bus address that leads nowhere: the program finds no session bus, and one program per user
# is kept by the lock in its data folder instead.
NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/kelvarin-e2e-bus"}
# Points of the launcher in logical pixels: the skin's top rows are fully transparent; the
# panel's frame is opaque; the minimize and close buttons (the centres of their rectangles).
TRANSPARENT_POINT = (50, 10)
OPAQUE_POINT = (200, 700)
CLOSE_POINT = (1018 + 29, 249 + 44)
MINIMIZE_POINT = (962 + 31, 237 + 29)


def scale():
    return int(os.environ.get("E2E_SCALE", "1"))


class NativeStartChecks:
    """What the program asks of any compositor as it starts natively and hands over."""

    def start_and_hand_over(self, env=None):
        """Starts the program on the launcher page that hands over at once; returns it and the
        HTTP server of the pages once the game page has loaded (the hand-over done) and the game
        window has drawn its first frames."""
        self.assertNotIn("DISPLAY", os.environ, "the session has no X server")
        server = self.start_http_server(GAME_PAGES)
        program = self.start_program({"client_web": server.url("/launch.html")},
                                     env=dict(PROTOCOL_LOG_ENV, **(env or {})))
        wait_until(lambda: "/play.html" in server.paths() or not program.running(), 30,
                   what="the game page's request")
        self.assertTrue(program.running(), program.output()[-3000:])
        time.sleep(0.5)  # the game window's first frames
        return program, server

    def check_native_start_and_hand_over(self, program):
        log = ProtocolLog(program.output())

        self.assertEqual(set(log.strings("xdg_toplevel", "set_app_id")), {APP_ID})
        self.assertEqual(log.strings("xdg_toplevel", "set_title")[:1], [LAUNCHER_TITLE])
        self.assertIn(GAME_TITLE, log.strings("xdg_toplevel", "set_title"))

        regions = log.input_regions()
        self.assertTrue(regions, "the launcher sets an input region")
        self.assertNotIn(None, regions, "no input region is ever reset to the whole surface")
        launcher_region = regions[0]
        self.assertTrue(region_contains(launcher_region, *OPAQUE_POINT))
        self.assertFalse(region_contains(launcher_region, *TRANSPARENT_POINT),
                         "a fully transparent pixel takes no input")

        width, height = SKIN_SIZE
        self.assertIn((width * scale(), height * scale()), log.buffer_sizes(),
                      "the launcher's buffer has the output's scale")
        if scale() > 1:
            self.assertIn(scale(), log.buffer_scales())
        else:
            self.assertEqual(set(log.buffer_scales()) - {1}, set())
        self.assertNotIn("XEmbed", program.output())

        # The launcher stays on screen until the game window has shown its first frame, so that
        # the hand-over never leaves the desktop without either.
        [launcher] = [toplevel for toplevel in log.toplevels()
                      if toplevel["titles"] == {LAUNCHER_TITLE}]
        [game] = [toplevel for toplevel in log.toplevels() if GAME_TITLE in toplevel["titles"]]
        self.assertIsNotNone(launcher["gone"], "the launcher has gone")
        self.assertIsNotNone(game["shown"], "the game window has shown a frame")
        self.assertLess(game["shown"], launcher["gone"])


class WestonTest(NativeStartChecks, E2ETestCase):
    """On weston's headless backend, which has no input devices: what the program asks of the
    compositor."""

    def test_starts_natively_with_its_app_id_input_region_and_scale_and_hands_over(self):
        program, _server = self.start_and_hand_over()
        self.check_native_start_and_hand_over(program)


class MutterTest(NativeStartChecks, E2ETestCase):
    """On mutter (GNOME's compositor) headless, with input through its remote-desktop interface:
    what the program asks of it, and a second start that brings the game window back with a token
    that mutter honours (one a click on a launcher earned; mutter marks a window that asks with
    another as wanting attention instead of raising it)."""

    def test_starts_natively_hands_over_and_a_second_start_brings_the_game_window_back(self):
        remote_input = RemoteInput()
        self.addCleanup(remote_input.stop)
        desktop_launcher = TokenWindow(remote_input)
        self.addCleanup(desktop_launcher.stop)
        # Started from the desktop's launcher, with the token a click on it earned.
        token = desktop_launcher.activation_token()
        program, server = self.start_and_hand_over(env={"XDG_ACTIVATION_TOKEN": token})
        self.check_native_start_and_hand_over(program)
        wait_until(lambda: "/ready?page=play" in server.paths(), 10, what="the game page loaded")

        def log():
            return ProtocolLog(program.output())
        launcher = log().surfaces_titled(LAUNCHER_TITLE)[0]  # the game window bears it first too
        self.assertEqual(log().activations()[:1], [(token, launcher)])
        [game] = log().surfaces_titled(GAME_TITLE)
        wait_until(lambda: log().keyboard_focus() == game, 5, what="the game window focused")
        # F12 with no tray host minimizes it: mutter gives the focus to the window beneath, and
        # once its minimizing effect has ended, the window has left the screen.
        remote_input.key("F12")
        wait_until(lambda: log().arguments("xdg_toplevel", "set_minimized")
                   and log().keyboard_focus() is None and not log().on_an_output(game), 5,
                   what="the game window minimized")
        token = desktop_launcher.activation_token()

        before = len(log().activations())
        second = self.start_program({"client_web": server.url("/launch.html")},
                                    env={"XDG_ACTIVATION_TOKEN": token})
        self.assertEqual(second.wait_exit(), 0, second.output())
        wait_until(lambda: log().keyboard_focus() == game, 5,
                   what="the game window back in front with the focus")
        # Only with the second start's token: one of GDK's own, which no input earned, would
        # have mutter mark the window as wanting attention.
        self.assertEqual(log().activations()[before:], [(token, game)])
        # The keys reach it: F5 loads the game page again.
        remote_input.key("F5")
        wait_until(lambda: server.paths().count("/play.html") == 2, 10,
                   what="the game page loaded again")
        self.assertEqual(len([toplevel for toplevel in log().toplevels()
                              if GAME_TITLE in toplevel["titles"]]), 1,
                         "activated, never mapped anew")


class WestonFreshMapTest(E2ETestCase):
    """weston has no xdg-activation, and xdg-shell can neither raise nor unminimize a window: a
    second start maps the window anew, which weston shows in front and unminimized as it shows
    any new window."""

    def second_start(self, program, config, env=None):
        """Starts the program again; returns a function giving the protocol log of the first
        one's output from then on."""
        before = len(program.output())
        second = self.start_program(config, env=env)
        self.assertEqual(second.wait_exit(), 0, second.output())
        return lambda: ProtocolLog(program.output()[before:])

    def shown_anew(self, after, title):
        """The first top-level titled `title` that the log part made (a box over it may bear
        the title too), with its xdg_toplevel id ("id"), once it has committed its first frame;
        waits for that."""
        def shown():
            log = after()
            toplevels = [toplevel for toplevel in log.toplevels() if title in toplevel["titles"]]
            ids = [object_id for name, object_id, method, arguments in log.requests
                   if name == "xdg_toplevel" and method == "set_title"
                   and arguments == f'"{title}"']
            return (dict(toplevels[0], id=ids[0])
                    if toplevels and toplevels[0]["shown"] is not None else None)
        return wait_until(shown, 10, what=f"{title!r} mapped anew and drawn")

    def test_a_second_start_maps_the_launcher_anew_with_its_box_input_region_and_page(self):
        # A data folder that cannot be made gives the launcher a box over it.
        home = scratch_dir("home-")
        with open(os.path.join(home, "data"), "w", encoding="utf-8") as blocker:
            blocker.write("not a folder\n")
        env = {"XDG_DATA_HOME": os.path.join(home, "data")}
        server = self.start_http_server(PAGES)
        config = {"client_web": server.url("/wayland/beat.html")}
        program = self.start_program(config, env=dict(PROTOCOL_LOG_ENV, **env))
        wait_until(lambda: "/beat" in server.paths(), 30, what="the launcher page drawn")
        wait_until(lambda: len(ProtocolLog(program.output()).surfaces_titled(LAUNCHER_TITLE)) == 2,
                   10, what="the box over the launcher")

        after = self.second_start(program, config, env)
        launcher = self.shown_anew(after, LAUNCHER_TITLE)
        self.assertIn("no xdg-activation", program.output())
        log = after()
        # Its input region comes with its first frame, and is never none at all.
        set_regions = [index for index, (name, object_id, method, _) in enumerate(log.requests)
                       if name == "wl_surface" and method == "set_input_region"
                       and object_id == launcher["surface"]]
        self.assertTrue(set_regions and set_regions[0] < launcher["shown"],
                        "the input region is set by the new map's first frame")
        self.assertNotIn(None, log.input_regions(),
                         "no input region is ever reset to the whole surface")
        regions = log.input_regions(launcher["surface"])
        self.assertTrue(region_contains(regions[0], *OPAQUE_POINT))
        self.assertFalse(region_contains(regions[0], *TRANSPARENT_POINT))
        self.assertEqual(set(log.buffer_scales()), {scale()}, "drawn at the output's scale")
        # The box is mapped anew after it, over the launcher's new top-level.
        box_parents = wait_until(
            lambda: [arguments for name, _id, method, arguments in after().requests
                     if name == "xdg_toplevel" and method == "set_parent"
                     and arguments != "nil"], 5, what="the box mapped anew")
        self.assertEqual(box_parents, [f"xdg_toplevel@{launcher['id']}"])
        # The same page, alive: not loaded again, and drawn again.
        self.assertEqual(server.paths().count("/wayland/beat.html"), 1)
        beats = server.paths().count("/beat")
        wait_until(lambda: server.paths().count("/beat") > beats, 5, what="the page beating")
        self.assertTrue(program.running(), program.output()[-3000:])

    def test_a_second_start_maps_the_game_window_anew_maximized(self):
        server = self.start_http_server(GAME_PAGES)
        config = {"client_web": server.url("/launch.html")}
        program = self.start_program(config, env=PROTOCOL_LOG_ENV)
        wait_until(lambda: "/ready?page=play" in server.paths(), 30, what="the game page")
        wait_until(lambda: [toplevel for toplevel in ProtocolLog(program.output()).toplevels()
                            if GAME_TITLE in toplevel["titles"] and toplevel["shown"]], 10,
                   what="the game window drawn")

        after = self.second_start(program, config)
        game = self.shown_anew(after, GAME_TITLE)
        maximized = [object_id for name, object_id, method, _ in after().requests
                     if name == "xdg_toplevel" and method == "set_maximized"]
        self.assertIn(game["id"], maximized, "mapped anew maximized")
        self.assertEqual(server.paths().count("/play.html"), 1, "the game page was not loaded anew")
        self.assertTrue(program.running(), program.output()[-3000:])


class SwayTestCase(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.input = VirtualInput()
        self.addCleanup(self.input.stop)

    def launcher(self, program):
        """The launcher once sway has placed it at its size and it holds still."""
        seen = []

        def settled():
            now = [window for window in sway_windows(program.pid)
                   if window["name"] == LAUNCHER_TITLE and window["content"][2:] == SKIN_SIZE]
            seen.append(now[0] if now else None)
            return seen[-1] if len(seen) > 3 and seen[-1] and seen[-1] == seen[-4] else None
        wait_sway_window(program, name=LAUNCHER_TITLE)
        return wait_until(settled, interval=0.1, what="the launcher at its size, holding still")


class SwayLauncherTest(SwayTestCase):
    def test_transparent_pixels_take_no_clicks_the_skin_drags_and_the_buttons_work(self):
        server = self.start_http_server(PAGES)
        program = self.start_program({"client_web": server.url("/blank.html")},
                                     env=PROTOCOL_LOG_ENV)
        launcher = self.launcher(program)
        self.assertEqual(launcher["app_id"], APP_ID)
        self.assertTrue(launcher["floating"], "sway floats a window of a fixed size")
        # The launcher draws its own decorations (none): sway adds no title bar and no border.
        self.assertEqual(launcher["frame"], ("csd", launcher["content"]))
        x, y, _, _ = launcher["content"]

        # sway keeps a click on a floating window's pixels outside its input region for itself
        # (as one on its decorations) rather than passing it to the window beneath; what shows
        # the input region is that the launcher never hears of the click. Only the drag's press
        # that follows reaches it (the drag's release goes to sway's move).
        self.input.click(x + TRANSPARENT_POINT[0], y + TRANSPARENT_POINT[1])
        self.input.drag((x + OPAQUE_POINT[0], y + OPAQUE_POINT[1]),
                        (x + OPAQUE_POINT[0] + 40, y + OPAQUE_POINT[1] + 30),
                        held=lambda: ProtocolLog(program.output()).arguments("xdg_toplevel",
                                                                             "move"))
        moved = wait_until(lambda: [window for window in sway_windows(program.pid)
                                    if window["content"][:2] == (x + 40, y + 30)],
                           5, what="the launcher dragged by (40, 30)")[0]
        presses = [arguments for arguments in
                   ProtocolLog(program.output()).events("wl_pointer", "button")
                   if arguments.endswith(", 1")]
        self.assertEqual(len(presses), 1,
                         "a click on a fully transparent pixel does not reach the launcher")

        self.assertNotIn(None, ProtocolLog(program.output()).input_regions())
        # The minimize button asks the compositor to minimize the launcher (sway has no such
        # state and keeps showing it).
        self.input.click(moved["content"][0] + MINIMIZE_POINT[0],
                         moved["content"][1] + MINIMIZE_POINT[1])
        wait_until(lambda: ProtocolLog(program.output()).arguments("xdg_toplevel",
                                                                   "set_minimized"),
                   5, what="the launcher minimized")
        # The close button asks first, in a box transient for the launcher, so that it opens over
        # it; Return answers Yes.
        self.input.click(moved["content"][0] + CLOSE_POINT[0],
                         moved["content"][1] + CLOSE_POINT[1])
        wait_sway_window(program, name=PROMPT_TITLE)
        parents = ProtocolLog(program.output()).arguments("xdg_toplevel", "set_parent")
        self.assertTrue(parents and parents[-1].startswith("xdg_toplevel@"), parents)
        self.input.key("Return")
        self.assertEqual(program.wait_exit(), 0, program.output()[-3000:])


class SwayStartTest(SwayTestCase):
    def test_a_start_from_the_desktop_activates_the_launcher_with_its_token(self):
        server = self.start_http_server(PAGES)
        token = self.input.activation_token(APP_ID)
        program = self.start_program({"client_web": server.url("/blank.html")},
                                     env=dict(PROTOCOL_LOG_ENV, XDG_ACTIVATION_TOKEN=token))
        self.launcher(program)
        log = ProtocolLog(program.output())
        [launcher] = log.surfaces_titled(LAUNCHER_TITLE)
        self.assertEqual(log.activations()[:1], [(token, launcher)])
        if os.environ.get("KELVARIN_E2E_SANDBOX") == "1":
            # sway has no settings portal, a normal desktop: GTK in the sandboxed web processes
            # warns of it, and the program says once what those warnings mean.
            explained = "kelvarin: the desktop offers no settings portal ("
            wait_until(lambda: explained in program.output(), 10, what="the portal explained")
            self.assertEqual(program.output().count(explained), 1)


class SwayFirstFrameTest(E2ETestCase):
    """The launcher's first frame on a Wayland desktop, as the program ships (pages in the
    sandbox): the skin, drawn at the output's scale, with its input region, committed in answer to
    the compositor's first configure, before the web engine's view exists. A compositor shows a
    surface only with its first buffer, so until then the desktop shows nothing of the launcher;
    the view's first calls into the engine take long."""

    # What a frame's commit brings with it (its buffer and memory pool, its input region, the
    # window's geometry and size limits, the frame callback), and GDK's answers to what the
    # compositor sends meanwhile.
    FRAME_REQUESTS = {"wl_surface", "wl_shm", "wl_shm_pool", "wl_compositor.create_region",
                      "wl_region", "xdg_surface", "xdg_toplevel", "wl_display.sync",
                      "xdg_wm_base.pong", "org_kde_kwin_server_decoration.request_mode"}

    def test_the_first_frame_is_the_skin_at_the_output_scale_with_its_input_region(self):
        server = self.start_http_server(PAGES)
        program = self.start_program({"client_web": server.url("/blank.html")},
                                     env=PROTOCOL_LOG_ENV)
        wait_sway_window(program, name=LAUNCHER_TITLE)
        wait_until(lambda: "/blank.html" in server.paths(), 30, what="the launcher page's request")
        log = ProtocolLog(program.output())
        [launcher] = [toplevel for toplevel in log.toplevels()
                      if toplevel["titles"] == {LAUNCHER_TITLE}]
        frame = log.first_frame(launcher["surface"])
        self.assertIsNotNone(frame, "the launcher has committed a buffer")

        width, height = SKIN_SIZE
        self.assertEqual(frame["buffer_size"], (width * scale(), height * scale()),
                         "the skin at the output's scale")
        self.assertEqual(frame["buffer_scale"], scale())
        region = frame["input_region"]
        self.assertIsNotNone(region, "the input region comes with the first frame")
        for point in (OPAQUE_POINT, CLOSE_POINT, MINIMIZE_POINT):
            self.assertTrue(region_contains(region, *point), point)
        self.assertFalse(region_contains(region, *TRANSPARENT_POINT),
                         "a fully transparent pixel takes no input")

        # Answered the first configure at once: nothing else was asked of the compositor between.
        self.assertIsNotNone(frame["configured"])
        between = log.requests[frame["configured"] + 1:frame["index"]]
        self.assertEqual([f"{name}.{method}" for name, _id, method, _ in between
                          if name not in self.FRAME_REQUESTS
                          and f"{name}.{method}" not in self.FRAME_REQUESTS], [])
        # Before the web engine's view: the engine's display connection and the view's input
        # method (each a surface or registry of their own in this process) and the engine's
        # processes (connections of their own) all come after it.
        made_toplevel = next(index for index, (name, _id, method, _) in enumerate(log.requests)
                             if name == "xdg_surface" and method == "get_toplevel")
        engine = [f"{name}.{method}" for name, _id, method, _
                  in log.requests[made_toplevel:frame["index"]]
                  if (name, method) in (("wl_compositor", "create_surface"),
                                        ("wl_display", "get_registry"))]
        self.assertEqual(engine, [], "nothing of the web engine before the first frame")
        self.assertTrue(any((name, method) == ("wl_compositor", "create_surface")
                            for name, _id, method, _ in log.requests[frame["index"]:]),
                        "the web engine's view comes after it")


class SwayRunScriptTest(E2ETestCase):
    """scripts/run, the README's first command, on a Wayland session without any X server."""

    def test_starts_the_launcher_on_the_demo_page(self):
        self.assertNotIn("DISPLAY", os.environ, "the session has no X server")
        # The script builds in the tests' own build folder (nothing to do there) and writes its
        # config.ini beside the program.
        build = os.path.dirname(os.path.realpath(os.environ["KELVARIN_BINARY"]))
        program = self.start_program(launch=os.path.join(REPO, "scripts", "run"),
                                     env={"KELVARIN_BUILD_DIR": build})
        launcher = wait_sway_window(program, name=LAUNCHER_TITLE, timeout=120)
        self.assertEqual(launcher["app_id"], APP_ID)
        wait_until(lambda: [window for window in sway_windows(program.pid)
                            if window["content"][2:] == SKIN_SIZE], 10,
                   what="the launcher at the skin's size")
        with open(os.path.join(build, "config.ini"), encoding="utf-8") as config:
            self.assertIn("/demo/launcher/index.html", config.read())


class SwayGameTest(SwayTestCase):
    def open_game(self, tray_host, env=None, query=""):
        self.watcher = self.start_tray_watcher() if tray_host else None
        self.server = self.start_http_server(GAME_PAGES)
        self.program = self.start_program({"client_web": self.server.url("/launch.html" + query)},
                                          env=dict(PROTOCOL_LOG_ENV, **(env or {})))
        game = wait_sway_window(self.program, name=GAME_TITLE, timeout=30)
        self.assertEqual(game["app_id"], APP_ID)
        wait_until(lambda: self.loads() == 1, what="the game page")
        # Keys pressed before the page listens are never reported: wait until it says it does.
        wait_until(lambda: "/ready?page=play" in self.server.paths(), 30,
                   what="the game page listening")
        wait_until(lambda: self.game() and self.game()["focused"], what="the game window focused")

    def game(self):
        windows = [window for window in sway_windows(self.program.pid)
                   if window["name"] == GAME_TITLE]
        return windows[0] if windows else None

    def loads(self):
        return len([path for path in self.server.paths()
                    if urllib.parse.urlsplit(path).path == "/play.html"])

    def log(self):
        return ProtocolLog(self.program.output())

    def activations(self):
        return [token for token, _surface in self.log().activations()]

    def test_keys_and_the_tray_and_a_second_start_bring_it_back(self):
        self.open_game(tray_host=True)
        self.assertEqual(self.game()["frame"][0], "normal", "the game window keeps sway's frame")
        self.input.key("F11")
        wait_until(lambda: self.game()["fullscreen"], 5, what="full screen")
        self.input.key("F11")
        wait_until(lambda: not self.game()["fullscreen"], 5, what="full screen left")
        self.input.key("F5")
        wait_until(lambda: self.loads() == 2, what="the game page loaded again")

        # F12 hides the window to the tray; a click on the icon, with the host's token, brings
        # it back in front.
        [item] = self.watcher.wait_items(1)
        self.input.key("F12")
        wait_until(lambda: self.game() is None, 5, what="the game window hidden")
        token = self.input.activation_token(APP_ID)
        self.watcher.activate(item, token=token)
        wait_until(lambda: self.game() and self.game()["focused"], 5,
                   what="the game window back in front")
        self.assertIn(token, self.activations())

        # Hidden again, a second start (with the token its launcher gave it) brings it back.
        self.input.key("F12")
        wait_until(lambda: self.game() is None, 5, what="the game window hidden")
        token = self.input.activation_token(APP_ID)
        second = self.start_program({"client_web": self.server.url("/launch.html")},
                                    env={"XDG_ACTIVATION_TOKEN": token})
        self.assertEqual(second.wait_exit(), 0, second.output())
        wait_until(lambda: self.game() and self.game()["focused"], 5,
                   what="the game window back in front")
        self.assertIn(token, self.activations())
        self.assertEqual(self.loads(), 2, "the game page was not loaded anew")

    def keys(self):
        """The keys the game page reported (pages/game/keys.js), in order."""
        return [dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(path).query))["k"]
                for path in self.server.paths() if path.startswith("/key?")]

    def toggles(self):
        """The game window's requests to enter full screen and to leave it (maximized), in order."""
        return [method for interface, _id, method, _arguments in self.log().requests
                if interface == "xdg_toplevel" and method in ("set_fullscreen", "set_maximized")]

    def settle_keys(self):
        """Presses a marker key and waits for the page to report it: every key before it has been
        through the page and, unused, back to the window. Returns the keys before the marker."""
        before = len(self.keys())
        self.input.key("a")
        wait_until(lambda: "a" in self.keys()[before:], 10, what="the page to report the marker")
        time.sleep(0.3)  # reports travel on parallel connections; let any straggler land
        return [name for name in self.keys()[before:] if name != "a"]

    def test_rapid_f11_sequences_end_in_the_state_the_presses_ask_for(self):
        # A game page busy for 100 ms with each key hands every unused key back to the window
        # after the next ones were pressed; only the presses themselves switch. Keys repeat
        # after 500 ms, once a second: F11 held for a second is pressed twice.
        run("swaymsg", "input", "type:keyboard", "repeat_delay", "500")
        run("swaymsg", "input", "type:keyboard", "repeat_rate", "1")
        self.open_game(tray_host=False, query="?busy=100")
        self.settle_keys()
        for names, seen, full in ((("F11", "Right"), ["F11", "ArrowRight"], True),
                                  (("F11", "F11", "F11"), ["F11"] * 3, False)):
            with self.subTest(keys=names):
                self.input.key(*names)
                self.assertEqual(self.settle_keys(), seen)
                wait_until(lambda: self.game()["fullscreen"] == full, 5, what=f"full={full}")
                time.sleep(0.5)
                self.assertEqual(self.game()["fullscreen"], full, "the mode holds")
        # Held: GTK repeats the key with the first press's time, and the repeat toggles again.
        # (The engine keeps a held key from the page here, so the page reports none; what the
        # window asked of sway shows the presses.)
        before = len(self.toggles())
        self.input.hold("F11", 1.0)
        self.settle_keys()
        self.assertEqual(self.toggles()[before:], ["set_fullscreen", "set_maximized"])
        wait_until(lambda: not self.game()["fullscreen"], 5, what="full screen left")
        time.sleep(0.5)
        self.assertFalse(self.game()["fullscreen"], "the mode holds")

    def test_f12_without_a_tray_host_minimizes_and_a_second_start_activates_it(self):
        self.minimize_and_start_again({})

    def test_without_a_session_bus_the_lock_carries_the_second_start_token(self):
        self.minimize_and_start_again(NO_BUS)

    def minimize_and_start_again(self, env):
        self.open_game(tray_host=False, env=env)
        self.input.key("F12")
        wait_until(lambda: self.log().arguments("xdg_toplevel", "set_minimized"), 5,
                   what="the game window minimized")
        token = self.input.activation_token(APP_ID)
        second = self.start_program({"client_web": self.server.url("/launch.html")},
                                    env=dict(env, XDG_ACTIVATION_TOKEN=token))
        self.assertEqual(second.wait_exit(), 0, second.output())
        wait_until(lambda: token in self.activations(), 5, what="the window activated")
        self.assertIsNotNone(self.game())
        # sway has xdg-activation: the window is activated, never mapped anew.
        self.assertEqual(len([toplevel for toplevel in self.log().toplevels()
                              if GAME_TITLE in toplevel["titles"]]), 1)
        self.assertNotIn("no xdg-activation", self.program.output())
        own = f"({APP_ID}:{self.program.pid}): "  # not the web engine's processes
        criticals = [line for line in self.program.output().splitlines()
                     if line.startswith(own) and "CRITICAL" in line]
        self.assertEqual(criticals, [], "no XEmbed icon is tried on Wayland")
