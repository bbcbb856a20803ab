"""A game window hidden to the tray comes back when the tray can no longer show its item: the
tray host leaves for good, or the session bus goes. F12 then minimizes, as without a tray."""

import time

from test_game_keys import FULL, HIDDEN, MINIMIZED, WINDOWED, GameWindowTestCase
from kelvarin_e2e import key

# A tray host has this long to come back (a panel restarting); the window is back within this.
BACK_WITHIN = 3.0


class TrayLossTest(GameWindowTestCase):
    def hide_then_lose_tray(self, mode, lose):
        """Hides the window in `mode` with F12, takes the tray away with `lose` and checks that
        the window comes back as it was, then that F12 minimizes it."""
        if mode is FULL:
            self.press("F11", FULL)
        self.tray_item()
        key("F12")
        self.wait_mode(HIDDEN)
        lose()
        lost = time.monotonic()
        self.wait_mode(mode, timeout=BACK_WITHIN + 2)
        self.assertLess(time.monotonic() - lost, BACK_WITHIN, "the window came back too late")
        self.assertTrue(self.program.running())
        key("F12")
        self.wait_mode(MINIMIZED)

    def test_tray_host_gone_brings_the_window_back_maximized(self):
        self.open_game()
        self.hide_then_lose_tray(WINDOWED, self.watcher.stop)

    def test_tray_host_gone_brings_the_window_back_in_full_screen(self):
        self.open_game()
        self.hide_then_lose_tray(FULL, self.watcher.stop)

    def test_session_bus_gone_brings_the_window_back_and_the_program_lives_on(self):
        bus = self.start_session_bus()
        self.open_game(bus=bus)
        self.hide_then_lose_tray(WINDOWED, bus.stop)
        self.window.activate()
        self.wait_mode(WINDOWED)
        self.assertTrue(self.program.running(), self.program.output())
