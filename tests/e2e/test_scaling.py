"""The launcher on a desktop scaled to 200 % (GDK_SCALE=2 on a 3840 x 2160 screen): its layout in
logical pixels, drawn at device resolution from the 2x artwork, with an input shape as fine as
the drawing and a page rendered at the device scale; and how a page that is slow to come looks
(the panel's colour, never white, and a progress line while it loads)."""

import os
import time

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

from kelvarin_e2e import (E2ETestCase, Rect, click, colour_distance, mouse_move,  # noqa: E402
                          root_colour, wait_until, work_area)
from launcher_page_util import SkinModel  # noqa: E402
from test_launcher_window import ADJUSTED_SIZE, half_toward_zero  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages", "launcher")
SKIN_2X = os.path.join(HERE, "..", "..", "res", "images", "skin-158@2x.png")

TITLE = "Kelvarin"
SKIN_SIZE = (1257, 877)
# Rectangles relative to the launcher window in logical pixels: (left, top, width, height).
PAGE_RECT = (363, 308, 658, 426)
CLOSE_RECT = (1018, 249, 58, 88)
TRANSPARENT_POINT = (30, 10)  # the skin's top rows are clear
PAGE_COLOUR = (0xc8, 0x50, 0x1e)  # colour.html
PANEL_COLOUR = (18, 22, 45)  # the views' background until a page has been shown
LINE_COLOUR = (112, 176, 255)  # the progress line
TOLERANCE = 8


def fine_clear_pixel():
    """A device pixel that the 2x skin leaves clear, with as many clear neighbours as can be
    found, inside a logical pixel that neither the 1x skin nor the 2x skin's other three device
    pixels leave clear: a shape in logical pixels would take its clicks."""
    single = GdkPixbuf.Pixbuf.new_from_file(os.path.join(os.path.dirname(SKIN_2X),
                                                         "skin-158.png"))
    double = GdkPixbuf.Pixbuf.new_from_file(SKIN_2X)
    s1, p1 = single.get_rowstride(), single.get_pixels()
    s2, p2 = double.get_rowstride(), double.get_pixels()
    width, height = double.get_width(), double.get_height()

    def clear(x, y):
        return not (0 <= x < width and 0 <= y < height) or p2[y * s2 + 4 * x + 3] == 0
    best = None
    for y in range(height):
        for x in range(width):
            block = [(x // 2 * 2 + dx, y // 2 * 2 + dy) for dx in (0, 1) for dy in (0, 1)]
            if (clear(x, y) and p1[(y // 2) * s1 + 4 * (x // 2) + 3] > 0
                    and not all(clear(*p) for p in block)):
                around = sum(clear(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
                if best is None or around > best[0]:
                    best = (around, x, y)
    return best[1:]


def centred_position(area, scale=1):
    """The centring rule: the window, with the frame its template style would give, in the
    middle of the work area."""
    return (area.x + half_toward_zero(area.width - ADJUSTED_SIZE[0] * scale),
            area.y + half_toward_zero(area.height - ADJUSTED_SIZE[1] * scale))


def scaled(rect, scale):
    return tuple(v * scale for v in rect)


def lighter(a, b):
    return all(x >= y for x, y in zip(a, b)) and sum(a) - sum(b) >= 15


def grey_crop(shot, left, top, width, height):
    """A rectangle of a screenshot as rows of grey levels."""
    rows = []
    for y in range(top, top + height):
        start = 3 * (y * shot.width + left)
        row = shot.rgb[start:start + 3 * width]
        rows.append([(row[i] + row[i + 1] + row[i + 2]) / 3 for i in range(0, len(row), 3)])
    return rows


def upscaled_twice(rows):
    """Bilinear enlargement by 2, as a desktop stretches a program that ignores its scale."""
    height, width = len(rows), len(rows[0])
    data = bytes(int(v) for row in rows for v in row for _ in range(3))
    pixbuf = GdkPixbuf.Pixbuf.new_from_bytes(
        gi.repository.GLib.Bytes.new(data), GdkPixbuf.Colorspace.RGB, False, 8, width, height,
        3 * width)
    big = pixbuf.scale_simple(2 * width, 2 * height, GdkPixbuf.InterpType.BILINEAR)
    pixels, stride = big.get_pixels(), big.get_rowstride()
    return [[pixels[y * stride + 3 * x] for x in range(2 * width)] for y in range(2 * height)]


def gradient_energy(rows):
    """Mean squared difference between neighbouring pixels: sharp edges score high."""
    total = count = 0
    for y in range(len(rows) - 1):
        row, below = rows[y], rows[y + 1]
        for x in range(len(row) - 1):
            total += (row[x + 1] - row[x]) ** 2 + (below[x] - row[x]) ** 2
            count += 1
    return total / count


class ScaledLauncherTest(E2ETestCase):
    """GDK_SCALE=2 on a 3840 x 2160 screen (E2E_SCREEN)."""

    SCALE = 2

    def setUp(self):
        super().setUp()
        self.server = self.start_http_server(PAGES)

    def launch(self, path="/colour.html", scale=SCALE):
        program = self.start_program({"client_web": self.server.url(path)},
                                     env={"GDK_SCALE": str(scale)})
        window = program.wait_window(title=TITLE)
        return program, window, window.settled_geometry()

    def at(self, rect, point, scale=SCALE):
        return rect.x + point[0] * scale, rect.y + point[1] * scale

    def wait_page(self, rect, colour=PAGE_COLOUR):
        middle = (PAGE_RECT[0] + PAGE_RECT[2] // 2, PAGE_RECT[1] + PAGE_RECT[3] // 2)
        shot = self.wait_for_screen(
            lambda shot: colour_distance(shot.pixel(*self.at(rect, middle)), colour) <= TOLERANCE,
            timeout=20)
        self.assertColourNear(shot.pixel(*self.at(rect, middle)), colour, TOLERANCE,
                              "the page in the middle of its rectangle")
        return shot

    def test_covers_twice_its_size_centred_and_drawn_from_the_2x_skin(self):
        _, _, rect = self.launch()
        self.assertEqual((rect.width, rect.height), scaled(SKIN_SIZE, self.SCALE))
        # The centring rule works in logical pixels, so the device position is twice a whole
        # logical one: within a pixel of centring the device pixels themselves.
        area = work_area()
        logical = Rect(area.x // self.SCALE, area.y // self.SCALE, area.width // self.SCALE,
                       area.height // self.SCALE)
        self.assertEqual((rect.x, rect.y),
                         tuple(v * self.SCALE for v in centred_position(logical)))
        device = centred_position(area, self.SCALE)
        self.assertLessEqual(abs(rect.x - device[0]), 1)
        self.assertLessEqual(abs(rect.y - device[1]), 1)

        shot = self.wait_page(rect)
        skin = SkinModel(root_colour(), SKIN_2X)
        # Device pixels of the 2x skin, one by one: around the lanterns, on the ink-brush edge
        # and on the title, where a stretched 1x skin would differ.
        points = [(2 * 1000 + dx, 2 * 230 + dy) for dx in range(0, 40, 7) for dy in range(0, 9, 3)]
        points += [(2 * 500 + dx, 2 * 250 + dy) for dx in range(0, 41, 5) for dy in (1, 2)]
        for point in points:
            self.assertColourNear(shot.pixel(rect.x + point[0], rect.y + point[1]),
                                  skin.shown(*point), 4, f"the 2x skin at device pixel {point}")

    def test_transparent_pixel_shows_and_takes_clicks_for_the_window_beneath(self):
        program, window, rect = self.launch()
        target = self.at(rect, TRANSPARENT_POINT)
        shot = self.wait_for_screen(
            lambda shot: colour_distance(shot.pixel(*target), root_colour()) <= 4)
        self.assertColourNear(shot.pixel(*target), root_colour(), 4,
                              "the desktop through a transparent skin pixel")
        probe = self.start_probe(Rect(target[0] - 20, target[1] - 10, 200, 20))
        click(*target)
        presses = [(1,) + target]
        wait_until(lambda: probe.presses() == presses, 5, what="the click beneath the launcher")

        # The shape is as fine as the drawing: a device pixel that the 2x skin leaves clear
        # lets the click through even where the 1x skin's pixel around it is not clear.
        pixel = fine_clear_pixel()
        device = rect.x + pixel[0], rect.y + pixel[1]
        fine = self.start_probe(Rect(device[0] - 10, device[1] - 10, 20, 20))
        click(*device)
        wait_until(lambda: fine.presses() == [(1,) + device], 5,
                   what=f"the click through device pixel {pixel}")
        self.assertEqual(window.settled_geometry(), rect)
        self.assertTrue(program.running())

    def test_close_button_turns_hot_over_its_scaled_rectangle(self):
        _, _, rect = self.launch()
        self.wait_page(rect)
        left, top, width, height = CLOSE_RECT
        # On the lantern's paper under the dome, away from the white cross and the flame.
        middle = self.at(rect, (left + 25, top + 20))
        mouse_move(rect.x + 40, rect.y + 10)
        time.sleep(0.5)
        normal = self.screenshot().pixel(*middle)
        # The rectangle's first device column, between the minimize button and the page that
        # overlap the rectangle above and below, and its last device row.
        for inside in [middle, self.at(rect, (left, 300)),
                       (rect.x + (left + width // 2) * self.SCALE,
                        rect.y + (top + height) * self.SCALE - 1)]:
            mouse_move(*inside)
            shot = self.wait_for_screen(lambda shot: lighter(shot.pixel(*middle), normal), 10)
            self.assertTrue(lighter(shot.pixel(*middle), normal),
                            f"hot with the pointer at {inside}: {shot.pixel(*middle)}")
            mouse_move(rect.x + 40, rect.y + 10)
            self.wait_for_screen(lambda shot: not lighter(shot.pixel(*middle), normal), 10)
        # Just outside the rectangle's left edge (device pixels) the button stays normal.
        mouse_move(rect.x + left * self.SCALE - 1, rect.y + 300 * self.SCALE)
        time.sleep(1)
        self.assertFalse(lighter(self.screenshot().pixel(*middle), normal), "not hot outside")

    def test_page_text_is_sharper_than_a_stretched_1x_page(self):
        crops = {}
        for scale in (1, 2):
            program, window, rect = self.launch("/text.html", scale)
            # Wait until text has drawn: dark pixels in the first lines of the page.
            left, top = self.at(rect, PAGE_RECT[:2], scale)
            width, height = 300 * scale, 60 * scale

            def has_text(shot):
                return (min(shot.pixel(left + 2 * scale, top + 2 * scale)) >= 250
                        and any(sum(shot.pixel(left + x, top + 17 * scale)) < 200
                                for x in range(0, width)))
            shot = self.wait_for_screen(has_text, timeout=20)
            self.assertTrue(has_text(shot), "the page's text")
            crops[scale] = grey_crop(shot, left, top, width, height)
            program.stop()
            wait_until(lambda: not window.exists(), what="the launcher to go")
        sharp = gradient_energy(crops[2])
        stretched = gradient_energy(upscaled_twice(crops[1]))
        self.assertGreater(sharp, 1.3 * stretched,
                           f"gradient energy at 2x {sharp:.0f}, 1x stretched {stretched:.0f}")


    def test_launcher_and_game_pages_render_at_the_device_scale(self):
        program, _, _ = self.launch("/scale.html")
        # Each page reports window.devicePixelRatio to the server.
        for page in ("launcher", "game"):
            wait_until(lambda: any(r["path"].startswith(f"/ratio?{page}=")
                                   for r in self.server.requests()), 30,
                       what=f"the {page} page's report")
        ratios = {r["path"] for r in self.server.requests() if r["path"].startswith("/ratio?")}
        self.assertEqual(ratios, {f"/ratio?launcher={self.SCALE}", f"/ratio?game={self.SCALE}"})
        self.assertTrue(program.running(), program.output())


class TextScaleTest(E2ETestCase):
    """The desktop's fractional text scaling (GDK_DPI_SCALE) reaches the page; the launcher keeps
    its size."""

    def test_page_text_follows_the_text_scale(self):
        server = self.start_http_server(PAGES)
        heights = {}
        for text_scale in ("1", "1.5"):
            program = self.start_program({"client_web": server.url("/lines.html")},
                                         env={"GDK_DPI_SCALE": text_scale})
            window = program.wait_window(title=TITLE)
            rect = window.settled_geometry()
            self.assertEqual((rect.width, rect.height), SKIN_SIZE)
            left, top = rect.x + PAGE_RECT[0], rect.y + PAGE_RECT[1]

            def inked_rows(shot):
                return [y for y in range(PAGE_RECT[3])
                        if any(sum(shot.pixel(left + x, top + y)) < 300
                               for x in range(0, PAGE_RECT[2], 2))]
            shot = self.wait_for_screen(lambda shot: min(shot.pixel(left + 2, top + 2)) >= 250
                                        and len(inked_rows(shot)) > 20, timeout=20)
            rows = inked_rows(shot)
            # From the top of the first line of text to the foot of the last.
            heights[text_scale] = rows[-1] - rows[0]
            program.stop()
            wait_until(lambda: not window.exists(), what="the launcher to go")
        self.assertAlmostEqual(heights["1.5"] / heights["1"], 1.5, delta=0.1, msg=str(heights))


class SlowPageTest(E2ETestCase):
    """A launcher page that its server holds back for 2 s."""

    def wait_until_drawn(self, point):
        # The window is mapped a moment before its first frame reaches the screen; on a busy
        # machine a screenshot can fall in between and show the desktop through it.
        self.wait_for_screen(
            lambda shot: colour_distance(shot.pixel(*point), root_colour()) > TOLERANCE)

    def test_panel_colour_and_progress_line_while_waiting_then_the_page(self):
        server = self.start_http_server(PAGES)
        program = self.start_program({"client_web": server.url("/colour.html?server_delay=2")})
        window = program.wait_window(title=TITLE)
        rect = window.settled_geometry()
        left, top, width, height = PAGE_RECT
        x0, y0 = rect.x + left, rect.y + top
        line_point = (x0 + 4, y0 + 1)
        middle = (x0 + width // 2, y0 + height // 2)

        def page_shown(shot):
            return colour_distance(shot.pixel(*middle), PAGE_COLOUR) <= TOLERANCE

        self.wait_until_drawn(middle)
        waiting, line_seen = 0, False
        while True:
            shot = self.screenshot()
            if page_shown(shot):
                break
            waiting += 1
            line_seen |= colour_distance(shot.pixel(*line_point), LINE_COLOUR) <= TOLERANCE
            white = [(x, y) for y in range(y0, y0 + height, 3) for x in range(x0, x0 + width, 3)
                     if min(shot.pixel(x, y)) >= 235]
            self.assertEqual(white[:5], [], "white pixels in the browser rectangle while waiting")
            self.assertColourNear(shot.pixel(*middle), PANEL_COLOUR, TOLERANCE,
                                  "the panel's colour while the page is awaited")
            self.assertLess(waiting, 200, "the page never came")
        self.assertGreater(waiting, 2, "screenshots taken while the page was awaited")
        self.assertTrue(line_seen, "the progress line along the top while the page loads")

        time.sleep(1)
        shot = self.screenshot()
        for x in (x0 + 4, x0 + width // 3, x0 + width - 5):
            for y in (y0, y0 + 1, y0 + 2):
                self.assertColourNear(shot.pixel(x, y), PAGE_COLOUR, TOLERANCE,
                                      f"the page, no line, at ({x}, {y}) after the load")
        self.assertTrue(program.running())

    def test_a_page_without_a_background_shows_on_white_once_loaded(self):
        server = self.start_http_server(PAGES)
        program = self.start_program({"client_web": server.url("/plain.html?server_delay=3")})
        window = program.wait_window(title=TITLE)
        rect = window.settled_geometry()
        left, top, width, height = PAGE_RECT
        middle = (rect.x + left + width // 2, rect.y + top + height // 2)
        self.wait_until_drawn(middle)
        self.assertColourNear(self.screenshot().pixel(*middle), PANEL_COLOUR, TOLERANCE,
                              "the panel's colour while the page is awaited")
        self.wait_for_screen(lambda shot: min(shot.pixel(*middle)) >= 250, timeout=20)
        self.assertTrue(program.running())
