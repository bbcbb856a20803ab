"""The launcher window on a real desktop: size, decorations, placement in the work area,
per-pixel transparency, clicks through transparent pixels, dragging, keys and closing."""

import os
import time
import unittest

from kelvarin_e2e import (E2ETestCase, Rect, click, colour_distance, compositor_running, drag,
                          key, root_colour, work_area)

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
TITLE = "Kelvarin"
SKIN_SIZE = (1257, 877)
# The skin's size enlarged by the caption and borders of the template the window starts with.
ADJUSTED_SIZE = (1257 + 6, 877 + 29)

# Points relative to the window. The skin's top 22 rows are fully transparent; its dark panel
# lies under the web page, which covers (363, 308)..(1020, 733), and the panel's frame line,
# two pixels wide, shows around the page.
TRANSPARENT_POINT = (50, 10)
PANEL_POINTS = ((700, 734), (362, 500), (1021, 600))
PANEL_COLOUR = (44, 61, 93)
PANEL_TOLERANCE = 4
ROOT_TOLERANCE = 2
OPAQUE_POINT = (200, 700)


def half_toward_zero(value):
    return -(-value // 2) if value < 0 else value // 2


def centred_position(area):
    return (area.x + half_toward_zero(area.width - ADJUSTED_SIZE[0]),
            area.y + half_toward_zero(area.height - ADJUSTED_SIZE[1]))


class LauncherTestCase(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server = self.start_http_server(PAGES)

    def launch(self):
        """Starts the program and returns it with its launcher window, once placed."""
        program = self.start_program({"client_web": self.server.url("/blank.html")})
        window = program.wait_window(title=TITLE)
        return program, window, window.settled_geometry()

    def check_transparency(self):
        _, _, rect = self.launch()
        transparent = (rect.x + TRANSPARENT_POINT[0], rect.y + TRANSPARENT_POINT[1])
        panel = [(rect.x + x, rect.y + y) for x, y in PANEL_POINTS]

        def shown(shot):
            return (colour_distance(shot.pixel(*transparent), root_colour()) <= ROOT_TOLERANCE
                    and all(colour_distance(shot.pixel(*point), PANEL_COLOUR) <= PANEL_TOLERANCE
                            for point in panel))
        shot = self.wait_for_screen(shown)
        self.assertColourNear(shot.pixel(*transparent), root_colour(), ROOT_TOLERANCE,
                              "the desktop shows through a fully transparent skin pixel")
        for point in panel:
            self.assertColourNear(shot.pixel(*point), PANEL_COLOUR, PANEL_TOLERANCE,
                                  f"the skin's panel at {point}")

    def check_click_through(self):
        program, window, rect = self.launch()
        target = (rect.x + TRANSPARENT_POINT[0], rect.y + TRANSPARENT_POINT[1])
        probe = self.start_probe(Rect(rect.x + 20, rect.y, 200, 20))
        click(*target)
        presses = [(1,) + target]
        deadline = time.monotonic() + 5
        while probe.presses() != presses and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(probe.presses(), presses,
                         "the window beneath receives the click on a transparent pixel")
        self.assertEqual(window.settled_geometry(), rect)
        self.assertTrue(program.running())


class LauncherWindowTest(LauncherTestCase):
    def test_is_undecorated_skin_sized_and_centred_in_the_work_area(self):
        _, window, rect = self.launch()
        self.assertEqual((rect.width, rect.height), SKIN_SIZE)
        self.assertEqual(window.frame_extents(), (0, 0, 0, 0))
        self.assertEqual((rect.x, rect.y), centred_position(work_area()))
        self.assertEqual(window.title(), TITLE)

    def test_transparent_skin_shows_the_desktop_and_the_panel_is_drawn(self):
        self.check_transparency()

    def test_click_on_transparent_pixel_reaches_the_window_beneath(self):
        self.check_click_through()

    def test_left_drag_on_the_skin_moves_the_window_by_the_drag(self):
        _, window, rect = self.launch()
        start = (rect.x + OPAQUE_POINT[0], rect.y + OPAQUE_POINT[1])
        for dx, dy in ((-150, 60), (90, -40)):
            with self.subTest(by=(dx, dy)):
                drag(start, (start[0] + dx, start[1] + dy))
                expected = Rect(rect.x + dx, rect.y + dy, rect.width, rect.height)
                self.assertEqual(window.settled_geometry(expected), expected)
                rect, start = expected, (start[0] + dx, start[1] + dy)

    def test_enter_and_escape_leave_it_open(self):
        program, window, rect = self.launch()
        window.activate()
        for name in ("Return", "Escape", "KP_Enter"):
            key(name)
        time.sleep(1.0)
        self.assertTrue(program.running(), program.output())
        self.assertTrue(window.viewable())
        self.assertEqual(window.geometry(), rect)

    def test_close_through_the_window_manager_ends_the_process_with_status_0(self):
        program, window, _ = self.launch()
        window.close()
        self.assertEqual(program.wait_exit(timeout=15), 0, program.output())


class LauncherPlacementTest(LauncherTestCase):
    """Centring uses the work area and the adjusted size; odd differences and negative ones
    truncate toward zero."""

    CASES = (
        # panels (edges each reserves), work area, launcher position
        ((), Rect(0, 0, 1920, 1080), (328, 87)),
        (({"bottom": 40},), Rect(0, 0, 1920, 1040), (328, 67)),
        (({"left": 50}, {"top": 37}), Rect(50, 37, 1870, 1043), (353, 105)),
        # 1258 - 1263 = -5 and 901 - 906 = -5: each halves to -2, not -3.
        (({"left": 662}, {"top": 179}), Rect(662, 179, 1258, 901), (660, 177)),
    )

    def test_position_for_each_work_area(self):
        for panels, area, position in self.CASES:
            with self.subTest(work_area=area):
                started = []
                try:
                    started += [self.start_panel(**edges) for edges in panels]
                    self.assertEqual(work_area(), area)
                    program, _, rect = self.launch()
                    self.assertEqual((rect.x, rect.y), position)
                    self.assertEqual((rect.width, rect.height), SKIN_SIZE)
                    program.stop()
                finally:
                    for panel in reversed(started):
                        panel.stop()


class LauncherEdgesTest(LauncherTestCase):
    """The skin fades out before its border: on a white desktop and on a black one, no straight
    edge of the image shows round the launcher."""

    def test_the_outermost_rows_and_columns_show_the_desktop_as_it_is(self):
        _, _, rect = self.launch()
        right, bottom = rect.x + rect.width - 1, rect.y + rect.height - 1
        border = ([(x, y) for x in range(rect.x, right + 1) for y in (rect.y, bottom)]
                  + [(x, y) for y in range(rect.y, bottom + 1) for x in (rect.x, right)])
        panel = (rect.x + PANEL_POINTS[0][0], rect.y + PANEL_POINTS[0][1])
        for name, colour in (("white", (255, 255, 255)), ("black", (0, 0, 0))):
            with self.subTest(desktop=name):
                desktop = self.start_probe(Rect(rect.x - 20, rect.y - 20, rect.width + 40,
                                                rect.height + 40),
                                           colour="#%02x%02x%02x" % colour)
                shot = self.wait_for_screen(lambda shot, colour=colour: colour_distance(
                    shot.pixel(rect.x + TRANSPARENT_POINT[0], rect.y + TRANSPARENT_POINT[1]),
                    colour) <= ROOT_TOLERANCE)
                shown = [point for point in border
                         if colour_distance(shot.pixel(*point), colour) > ROOT_TOLERANCE]
                self.assertEqual(shown, [], f"skin pixels on the border, on {name}")
                self.assertColourNear(shot.pixel(*panel), PANEL_COLOUR, PANEL_TOLERANCE,
                                      "the skin is shown")
                desktop.stop()


class LauncherWithoutCompositorTest(LauncherTestCase):
    """Without a compositing manager the window is shaped by the skin's alpha."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if os.environ.get("KELVARIN_E2E_COMPOSITOR") != "0":
            raise unittest.SkipTest("needs a session with E2E_NO_COMPOSITOR=1")

    def test_no_compositing_manager_runs(self):
        self.assertFalse(compositor_running())

    def test_transparent_skin_shows_the_desktop_and_the_panel_is_drawn(self):
        self.check_transparency()

    def test_click_on_transparent_pixel_reaches_the_window_beneath(self):
        self.check_click_through()


if __name__ == "__main__":
    unittest.main()
