"""The game window's tray icon in an XEmbed notification area, the tray of older panels, where
the icon docks while no StatusNotifierWatcher runs: F12 hides the window until the icon is
clicked, and the hidden window comes back when the tray goes."""

import time
import unittest

from kelvarin_e2e import click, key, screen_size
from test_game_keys import HIDDEN, MINIMIZED, WINDOWED, GameWindowTestCase
from test_tray_loss import BACK_WITHIN


class XEmbedTrayTest(GameWindowTestCase):
    def open_game_beside_tray(self):
        """Starts an XEmbed tray in the screen's bottom-right corner, away from where the tests
        click the game page, then the game without a StatusNotifierWatcher; returns the icon
        docked in the tray."""
        width, height = screen_size()
        self.tray = self.start_xembed_tray(place=(width - 128, height - 32))
        self.open_game(tray_host=False)
        return self.tray.wait_icons(1)[0]

    def test_f12_hides_until_the_icon_is_clicked_keeping_the_mode(self):
        icon = self.open_game_beside_tray()

        def click_icon():
            # The icon sizes itself inside its slot of the tray.
            place = icon.geometry()
            click(place.x + place.width // 2, place.y + place.height // 2)

        self.assert_f12_sends_away_until(HIDDEN, click_icon)
        self.assert_only_game_window()

    def test_tray_gone_brings_the_hidden_window_back_and_f12_then_minimizes(self):
        self.open_game_beside_tray()
        key("F12")
        self.wait_mode(HIDDEN)
        self.tray.stop()
        lost = time.monotonic()
        self.wait_mode(WINDOWED, timeout=BACK_WITHIN + 2)
        self.assertLess(time.monotonic() - lost, BACK_WITHIN, "the window came back too late")
        self.assertTrue(self.program.running(), self.program.output())
        key("F12")
        self.wait_mode(MINIMIZED)


if __name__ == "__main__":
    unittest.main()
