"""A data folder that cannot be used: the program still starts and shows the launcher page,
and says once, in a box over the launcher, that logins will not be kept."""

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


class DataFolderTest(E2ETestCase):
    def boxes(self, program, launcher):
        """The program's windows that stand over the launcher."""
        return [window for window in program.windows() if transient_for(window) == launcher.id]

    def test_unusable_data_folder_is_said_once_and_the_page_still_loads(self):
        # A regular file where the folder should be: no user, root included, can use it.
        data_home = scratch_dir("data-")
        with open(os.path.join(data_home, "kelvarin"), "w") as blocker:
            blocker.write("not a folder\n")
        server = self.start_http_server(LAUNCHER_PAGES)
        program = self.start_program({"client_web": server.url("/cookie.html")},
                                     env={"XDG_DATA_HOME": data_home})
        # The box bears the launcher's title too; the launcher stands over nothing.
        launcher = wait_until(lambda: next((window for window in program.windows(LAUNCHER_TITLE)
                                            if transient_for(window) is None), None),
                              what="the launcher")
        box = wait_until(lambda: self.boxes(program, launcher), what="the box over the launcher")
        self.assertEqual(len(box), 1, box)
        self.assertEqual(box[0].title(), "Kelvarin")
        # The page loads and works: its cookie reaches the server on the next request.
        wait_until(lambda: any(request["path"] == "/cookie-set"
                               and "kelvarin_login=remembered" in (request["cookie"] or "")
                               for request in server.requests()),
                   what="the page's cookie sent back")
        self.assertTrue(program.running(), program.output())
        time.sleep(2)
        self.assertEqual(len(self.boxes(program, launcher)), 1, "said once")
        self.assertIn(os.path.join(data_home, "kelvarin"), program.output())
