"""Data and cache folders that cannot be used, with web pages in their sandbox: the program still
starts and shows the launcher page, and says once, in a box over the launcher, which folder it
could not use (logins then last this run; the cache lives in a temporary folder)."""

import os
import re
import time

from kelvarin_e2e import E2ETestCase, run, scratch_dir, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
LAUNCHER_PAGES = os.path.join(HERE, "pages", "launcher")
LAUNCHER_TITLE = "Kelvarin"


def transient_for(window):
    """The window that `window` stands over (WM_TRANSIENT_FOR), or None."""
    match = re.search(r"window id # (0x[0-9a-f]+)", run("xprop", "-id", window.id,
                                                         "WM_TRANSIENT_FOR", check=False))
    return int(match.group(1), 16) if match else None


def block(path):
    """A regular file where a folder should be: no user, root included, can make it there."""
    with open(path, "w", encoding="utf-8") as blocker:
        blocker.write("not a folder\n")


class DataFolderTest(E2ETestCase):
    def boxes(self, program, launcher):
        """The program's windows that stand over the launcher."""
        return [window for window in program.windows() if transient_for(window) == launcher.id]

    def test_unusable_data_or_cache_folder_is_said_once_and_the_page_still_loads(self):
        # Where the file stands: the program's folder itself, or the user's base folder (which
        # the web engine's sandbox binds folders from).
        cases = (
            ("the program's data folder", "XDG_DATA_HOME", "kelvarin"),
            ("the user's data folder", "XDG_DATA_HOME", ""),
            ("the program's cache folder", "XDG_CACHE_HOME", "kelvarin"),
            ("the user's cache folder", "XDG_CACHE_HOME", ""),
        )
        server = self.start_http_server(LAUNCHER_PAGES)
        for what, variable, below in cases:
            with self.subTest(what):
                home = scratch_dir("home-")
                folders = {name: os.path.join(home, name.lower())
                           for name in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME")}
                for folder in folders.values():
                    os.mkdir(folder)
                blocked = os.path.join(folders[variable], below) if below else folders[variable]
                if not below:
                    os.rmdir(blocked)
                block(blocked)
                cookies_before = sum(1 for request in server.requests()
                                     if request["path"] == "/cookie-set"
                                     and "kelvarin_login=remembered" in (request["cookie"] or ""))
                program = self.start_program({"client_web": server.url("/cookie.html")},
                                             env=folders)
                try:
                    # The box bears the launcher's title too; the launcher stands over nothing.
                    launcher = wait_until(
                        lambda: next((window for window in program.windows(LAUNCHER_TITLE)
                                      if transient_for(window) is None), None),
                        what="the launcher")
                    box = wait_until(lambda: self.boxes(program, launcher),
                                     what="the box over the launcher")
                    self.assertEqual(len(box), 1, box)
                    self.assertEqual(box[0].title(), "Kelvarin")
                    # The page loads and works: its cookie reaches the server on the next
                    # request.
                    wait_until(lambda: sum(1 for request in server.requests()
                                           if request["path"] == "/cookie-set"
                                           and "kelvarin_login=remembered"
                                           in (request["cookie"] or "")) > cookies_before,
                               what="the page's cookie sent back")
                    time.sleep(2)
                    self.assertTrue(program.running(), program.output())
                    self.assertEqual(len(self.boxes(program, launcher)), 1, "said once")
                    self.assertIn(blocked, program.output())
                finally:
                    program.stop()
                # The temporary folder that stood in for the user's goes with the program.
                for temporary in re.findall(r"using (\S+) for this run", program.output()):
                    self.assertFalse(os.path.exists(temporary), temporary)
