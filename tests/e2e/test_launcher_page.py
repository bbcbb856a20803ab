"""The complete launcher on a real desktop: its page at its place over the skin, the two image
buttons, the exit prompt, minimizing, the hand-over from a cross-origin frame, cookies across
a restart, a silent page (script dialogs, new windows), a web process that dies, launcher
addresses that lead nowhere, and the page's drawing path when run as shipped."""

import os
import shutil
import socket
import time

from kelvarin_e2e import (E2ETestCase, Program, browser_urls, click, colour_distance,
                          find_windows, key, mouse_move, root_colour, wait_until)
from launcher_page_util import SkinModel, launcher_web_processes, wait_iconic, wm_state_name

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages", "launcher")

TITLE = "Kelvarin"
GAME_TITLE = "Kelvarin  【F5刷新】【F11全屏】【F12最小托盘】"
PROMPT_TITLE = "退出游戏"

# Rectangles relative to the launcher window: (left, top, width, height).
PAGE_RECT = (363, 308, 658, 426)
CLOSE_RECT = (1018, 249, 58, 88)
MINIMIZE_RECT = (962, 237, 62, 59)

# colour.html's background; far from every skin colour near the page.
PAGE_COLOUR = (0xc8, 0x50, 0x1e)
# The close button's rectangle reaches over the page's top right corner; the faint edge of its
# lantern may tint the page's pixels there by a few units.
PAGE_TOLERANCE = 8
SKIN_TOLERANCE = 4


def centre(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


def lighter(a, b):
    """a is lighter than b: no channel darker, and brighter overall by a visible margin."""
    return all(x >= y for x, y in zip(a, b)) and sum(a) - sum(b) >= 15


class LauncherPageTestCase(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server = self.start_http_server(PAGES)

    def launch(self, path="/colour.html", client_web=None):
        """Starts the program on a page of the server (or on `client_web` as given) and
        returns it with its launcher window, once placed."""
        url = self.server.url(path) if client_web is None else client_web
        program = self.start_program({"client_web": url})
        window = program.wait_window(title=TITLE)
        self.origin = window.settled_geometry()
        return program, window

    def at(self, point):
        """A point relative to the launcher window in root coordinates."""
        return self.origin.x + point[0], self.origin.y + point[1]

    def pixel_at(self, shot, point):
        return shot.pixel(*self.at(point))

    def wait_page_shown(self, colour=PAGE_COLOUR, point=centre(PAGE_RECT)):
        """Waits until the page shows `colour` at `point` (by default the middle of its view);
        returns the screenshot."""
        shot = self.wait_for_screen(
            lambda shot: colour_distance(self.pixel_at(shot, point), colour) <= PAGE_TOLERANCE,
            timeout=15)
        self.assertColourNear(self.pixel_at(shot, point), colour, PAGE_TOLERANCE,
                              f"the page's colour at {point}")
        return shot

    def wait_requests(self, path, count, server=None, timeout=20):
        """Waits until `server` has logged `count` requests of `path`; returns them."""
        server = server or self.server
        wait_until(lambda: len([r for r in server.requests() if r["path"] == path]) >= count,
                   timeout, what=f"{count} request(s) of {path}")
        return [r for r in server.requests() if r["path"] == path]

    def wait_prompt(self):
        [prompt] = wait_until(lambda: find_windows(title=PROMPT_TITLE), what="the exit prompt")
        return prompt

    def close_with_yes(self, program):
        """The close button, then Yes on the prompt: the program ends with status 0."""
        click(*self.at(centre(CLOSE_RECT)))
        prompt = self.wait_prompt()
        prompt.activate()
        key("Return")
        self.assertEqual(program.wait_exit(timeout=15), 0, program.output())

    def assert_no_new_windows(self, expected, settle=1.0):
        """After a moment, the managed windows are still exactly `expected`."""
        time.sleep(settle)
        self.assertEqual(set(find_windows()), expected, "no window opened or closed")


class LauncherOverlayTest(LauncherPageTestCase):
    """What the overlay shows and does: page, buttons, the exit prompt, minimizing."""

    def test_page_fills_its_rectangle_over_the_skin(self):
        self.launch()
        shot = self.wait_page_shown()
        skin = SkinModel(root_colour())
        left, top, width, height = PAGE_RECT
        right, bottom = left + width - 1, top + height - 1
        # Each corner: its own pixel, and the skin's pixels just beyond both of its edges. Beyond
        # the top right corner lies the close button, so those pixels are taken just past its
        # rectangle, still next to the page's edges.
        corners = (
            ((left, top), [(left - 1, top), (left, top - 1), (left - 1, top - 1)]),
            ((left, bottom), [(left - 1, bottom), (left, bottom + 1), (left - 1, bottom + 1)]),
            ((right, bottom), [(right + 1, bottom), (right, bottom + 1), (right + 1, bottom + 1)]),
            ((right, top), [(right + 1, CLOSE_RECT[1] + CLOSE_RECT[3]),
                            (CLOSE_RECT[0] - 1, top - 1)]),
        )
        for inside, outside in corners:
            with self.subTest(corner=inside):
                self.assertColourNear(self.pixel_at(shot, inside), PAGE_COLOUR, PAGE_TOLERANCE,
                                      "the page just inside its corner")
                for point in outside:
                    self.assertColourNear(self.pixel_at(shot, point), skin.shown(*point),
                                          SKIN_TOLERANCE, f"the skin at {point}, beside the page")

    def test_buttons_take_the_pointer_in_their_rectangles_and_show_the_hot_picture(self):
        self.launch()
        self.wait_page_shown()
        # Points just inside and just outside each edge, away from the other button and from
        # the page, which both overlap the close button's rectangle.
        buttons = {
            "close": (CLOSE_RECT, [((1018, 300), (1017, 300)), ((1050, 249), (1050, 248)),
                                   ((1075, 290), (1076, 290)), ((1050, 336), (1050, 337))]),
            "minimize": (MINIMIZE_RECT, [((962, 260), (961, 260)), ((990, 237), (990, 236)),
                                         ((1023, 240), (1024, 240)), ((990, 295), (990, 296))]),
        }
        away = (30, 30)  # over the desktop, through a transparent pixel
        for name, (rect, edges) in buttons.items():
            with self.subTest(button=name):
                middle = centre(rect)
                left, top, width, height = rect
                around = [(left - 1, top + height // 2), (left + width, top + height // 2),
                          (left + width // 2, top - 1), (left + width // 2, top + height)]
                mouse_move(*self.at(away))
                time.sleep(0.5)
                normal = self.screenshot()
                normal_middle = self.pixel_at(normal, middle)

                def hot(shot):
                    return lighter(self.pixel_at(shot, middle), normal_middle)

                mouse_move(*self.at(middle))
                shot = self.wait_for_screen(hot, timeout=5)
                self.assertTrue(hot(shot), f"the hot picture while hovered: "
                                f"{self.pixel_at(shot, middle)} after {normal_middle}")
                for point in around:
                    self.assertColourNear(self.pixel_at(shot, point), self.pixel_at(normal, point),
                                          2, f"beside the button at {point} while it is hot")

                mouse_move(*self.at(away))
                shot = self.wait_for_screen(lambda shot: not hot(shot), timeout=5)
                self.assertColourNear(self.pixel_at(shot, middle), normal_middle, 2,
                                      "the normal picture once the pointer has left")

                for inside, outside in edges:
                    mouse_move(*self.at(inside))
                    shot = self.wait_for_screen(hot, timeout=5)
                    self.assertTrue(hot(shot), f"hot with the pointer at {inside}")
                    mouse_move(*self.at(outside))
                    shot = self.wait_for_screen(lambda shot: not hot(shot), timeout=5)
                    self.assertFalse(hot(shot), f"not hot with the pointer at {outside}")

    def test_buttons_draw_no_face_around_their_pictures(self):
        self.launch()
        self.wait_page_shown()
        skin = SkinModel(root_colour())
        # Points of each button's rectangle that its centred picture does not reach, away from
        # the page, the other button and the rounded corners of a face: the skin shows there,
        # with the pointer away or on the button.
        buttons = {"close": (CLOSE_RECT, [(1019, 290), (1074, 290), (1050, 250), (1050, 335)]),
                   "minimize": (MINIMIZE_RECT, [(963, 266), (1022, 243)])}
        for name, (rect, corners) in buttons.items():
            for pointer in ((30, 30), centre(rect)):
                with self.subTest(button=name, pointer=pointer):
                    mouse_move(*self.at(pointer))
                    time.sleep(0.5)
                    shot = self.screenshot()
                    for point in corners:
                        self.assertColourNear(self.pixel_at(shot, point), skin.shown(*point),
                                              SKIN_TOLERANCE, f"the skin at {point}")

    def test_exit_prompt_no_keeps_the_launcher_and_yes_ends_the_program(self):
        program, window = self.launch()
        self.wait_page_shown()
        # Escape and closing the prompt through the window manager both answer No.
        answers_no = {"Escape": lambda prompt: key("Escape"),
                      "close": lambda prompt: prompt.close()}
        for how, answer in answers_no.items():
            with self.subTest(no_by=how):
                click(*self.at(centre(CLOSE_RECT)))
                prompt = self.wait_prompt()
                self.assertEqual(program.windows(title=PROMPT_TITLE), [prompt])
                prompt.activate()
                answer(prompt)
                wait_until(lambda: not find_windows(title=PROMPT_TITLE),
                           what="the prompt to go")
                time.sleep(0.5)
                self.assertTrue(program.running(), program.output())
                self.assertTrue(window.viewable())
                self.assertEqual(window.geometry(), self.origin)
        self.wait_page_shown()
        self.close_with_yes(program)

    def test_minimize_button_iconifies_the_launcher_until_restored(self):
        program, window = self.launch()
        self.wait_page_shown()
        click(*self.at(centre(MINIMIZE_RECT)))
        wait_iconic(window, True)
        self.assertIn("_NET_WM_STATE_HIDDEN", window.wm_state())
        self.assertFalse(window.viewable())

        window.activate()
        wait_iconic(window, False)
        self.assertEqual(wm_state_name(window), "Normal")
        self.assertNotIn("_NET_WM_STATE_HIDDEN", window.wm_state())
        self.assertEqual(window.settled_geometry(self.origin), self.origin)
        self.wait_page_shown()
        self.assertTrue(program.running())


class LauncherPageTest(LauncherPageTestCase):
    """What the page does: hand-over from a frame of another site, cookies, a lost web
    process."""

    def test_marker_in_a_cross_origin_frame_opens_the_game_on_the_launcher_page(self):
        frames = self.start_http_server(PAGES)
        path = f"/outer.html?port={frames.port}"
        program = self.start_program({"client_web": self.server.url(path)})
        launcher = program.wait_window(title=TITLE)
        game = program.wait_window(title=GAME_TITLE, timeout=30)
        self.wait_requests("/inner.html?fullscn=1", 1, server=frames)
        # The game window loads the launcher's own address, not the frame's.
        self.wait_requests(path, 2)
        wait_until(lambda: launcher not in find_windows(), what="the launcher window to go")
        self.assertEqual(program.windows(), [game])

    def test_cookie_set_by_the_page_is_sent_after_a_restart(self):
        program, window = self.launch("/cookie.html")
        [first] = self.wait_requests("/cookie-set", 1)
        self.assertIn("kelvarin_login=remembered", first["cookie"] or "",
                      "the page has set its cookie")
        window.close()
        self.assertEqual(program.wait_exit(timeout=15), 0, program.output())

        self.launch("/cookie.html")
        pages = self.wait_requests("/cookie.html", 2)
        self.assertIsNone(pages[0]["cookie"])
        self.assertIn("kelvarin_login=remembered", pages[1]["cookie"] or "",
                      "the second start sends the cookie the first one was given")

    def test_page_loads_again_after_its_web_process_is_killed(self):
        program, window = self.launch()
        self.wait_page_shown()
        self.assertEqual(len(self.wait_requests("/colour.html", 1)), 1)
        victims = wait_until(lambda: launcher_web_processes(program.pid),
                             what="the program's web process")
        for pid in victims:
            os.kill(pid, 9)
        self.wait_requests("/colour.html", 2)
        self.wait_page_shown()
        self.assertIn(window, find_windows())
        self.assertTrue(window.viewable())
        self.assertTrue(program.running())
        self.assertFalse(set(launcher_web_processes(program.pid)) & set(victims))


def thread_names(pid):
    names = []
    for thread in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{thread}/comm", encoding="utf-8") as comm:
            names.append(comm.read().strip())
    return names


class LauncherDrawingPathTest(LauncherPageTestCase):
    """Run as shipped, on a desktop whose OpenGL draws on the CPU (Xvfb's): the launcher page's
    web process starts on the path chosen for such desktops, not on the engine's accelerated
    one that it would only be switched away from under the loading page."""

    def test_launcher_page_draws_without_the_compositor_from_its_start(self):
        program, _ = self.launch()
        self.wait_page_shown()
        wait_until(lambda: "web pages draw with" in program.output(),
                   what="the drawing path's decision")
        if not any(reason in program.output()
                   for reason in ("draws on the CPU", "this machine has no GPU device")):
            self.skipTest(f"this desktop has a GPU: {program.output()}")
        [web_process] = wait_until(lambda: launcher_web_processes(program.pid),
                                   what="the program's web process")
        threads = thread_names(web_process)
        # The engine's compositor thread and the software rasterizer's threads, which an
        # accelerated start makes, the latter once per core.
        self.assertFalse([name for name in threads
                          if name.endswith("Compositor") or name.startswith("llvmpipe")],
                         threads)
        # The engine is told of the path through its environment when it starts, and the
        # switch is taken back at once: the processes started later do not inherit it.
        with open(f"/proc/{web_process}/environ", "rb") as environ:
            self.assertNotIn(b"WEBKIT_DISABLE_COMPOSITING_MODE", environ.read())

    def test_a_gpu_device_has_the_driver_read_before_the_path_is_chosen(self):
        """A stand-in DRM node (an empty device), in a mount namespace of the program's own:
        the probe starts the OpenGL driver, which finds no GPU behind the node and either names
        its CPU rasterizer or, where that cannot start in such a namespace, makes no context.
        Either way the decision is the probe's: without a GPU device the driver is never asked."""
        if not shutil.which("bwrap") or os.environ.get("KELVARIN_E2E_SANDBOX") == "0":
            self.skipTest("bwrap cannot run here")
        program = Program({"client_web": self.server.url("/colour.html")})
        self.addCleanup(program.stop)
        # Pages outside the engine's sandbox: a sandbox inside this one is not the point.
        program.start(env={"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"},
                      wrapper=["bwrap", "--dev-bind", "/", "/", "--dev", "/dev", "--dir",
                               "/dev/dri", "--ro-bind", "/dev/null", "/dev/dri/renderD128",
                               "--die-with-parent"])
        wait_until(lambda: any(path.startswith("/colour.html") for path in self.server.paths()),
                   what="the launcher page's request")
        decision = wait_until(lambda: [line for line in program.output().splitlines()
                                       if "web pages draw" in line], what="the path's decision")
        # The device hides any real GPU (the namespace has a /dev of its own).
        self.assertEqual(len(decision), 1, program.output())
        self.assertRegex(decision[0], r'without accelerated compositing: '
                         r'(OpenGL renderer ".+" draws on the CPU|no OpenGL here)$')


def closed_port_url():
    """An address on 127.0.0.1 where nothing listens (a port just given up)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    return f"http://127.0.0.1:{port}/launcher"


class LauncherSilentPageTest(LauncherPageTestCase):
    """The page never opens a dialog, its new windows open in pop-up windows, and no launcher
    address, however bad, keeps the launcher from coming up."""

    def test_script_dialogs_show_nothing_and_do_not_block_the_page(self):
        before = set(find_windows())
        _, window = self.launch("/dialogs.html")
        # A dialog waiting for an answer would hold the page's script before its request.
        wait_until(lambda: any(path.startswith("/done?") for path in self.server.paths()),
                   what="the page to get past its dialogs")
        # Nothing drawn over the page either.
        self.wait_page_shown(colour=(0x50, 0x30, 0x50))
        self.assert_no_new_windows(before | {window})

    def test_new_window_links_open_pop_up_windows_that_close_without_asking(self):
        self.launch("/links.html")
        left, top, width, height = PAGE_RECT
        link = (left + width // 4, top + height // 2)
        button = (left + 3 * width // 4, top + height // 2)
        self.wait_page_shown(colour=(0x3a, 0x6a, 0x3a), point=link)
        before = set(find_windows())
        for name, point in {"target=_blank link": link, "window.open": button}.items():
            with self.subTest(name):
                click(*self.at(point))
                [pop_up] = wait_until(lambda: list(set(find_windows()) - before), 20,
                                      what="a pop-up window")
                # Over the launcher's page: closed, it goes without the exit prompt.
                time.sleep(0.5)
                pop_up.close()
                self.assert_no_new_windows(before)
                time.sleep(1.2)  # a page opens one window a second at most
        self.assertEqual(browser_urls(), [], "none went to the browser")
        self.assertEqual(self.server.paths(), ["/links.html"], "the launcher stays on its page")

    def test_bad_launcher_address_still_brings_up_a_working_launcher(self):
        cases = {
            "empty": "",
            "missing (error)": "error",
            "not a url": "not a url",
            "nothing listening": closed_port_url(),
        }
        for name, address in cases.items():
            with self.subTest(client_web=name):
                before = set(find_windows())
                program, window = self.launch(client_web=address)
                time.sleep(2)  # time for the load to fail and for any dialog to appear
                self.assertEqual(set(find_windows()) - before, {window})
                self.assertEqual(program.windows(), [window])
                self.close_with_yes(program)



class LauncherAddressTest(E2ETestCase):
    """A launcher address that can show no page: the program still starts, as it would, and
    logs once which key holds which value."""

    def test_an_empty_or_script_address_is_logged_once_naming_the_key(self):
        for value, said in (("", "client_web= is empty"),
                            ("javascript:alert(1)",
                             "client_web=javascript:alert(1) is no web address or local file")):
            with self.subTest(value=value):
                program = self.start_program({"client_web": value})
                program.wait_window(title=TITLE)
                wait_until(lambda: said in program.output(), what="the line about the key")
                time.sleep(2)
                self.assertEqual(program.output().count("client_web"), 1, program.output())
                self.assertTrue(program.running(), program.output())
                program.stop()
