"""Data and cache folders that cannot be used, with web pages in their sandbox: the program still
starts and shows the launcher page, and says once, in a box over the launcher, which folder it
could not use (logins then last this run; the cache lives in a temporary folder). A data folder
on a full file system counts as one that cannot be used. A damaged cookie store is set aside
once, said in the same box, and logins made afterwards are kept; the engine's warnings about a
store damaged while it runs reach stderr once a minute, with a count."""

import os
import re
import shutil
import sqlite3
import subprocess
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


class DataFolderTestCase(E2ETestCase):
    def boxes(self, program, launcher):
        """The program's windows that stand over the launcher."""
        return [window for window in program.windows() if transient_for(window) == launcher.id]

    def wait_launcher_and_box(self, program):
        """The launcher and the one box over it."""
        # The box bears the launcher's title too; the launcher stands over nothing.
        launcher = wait_until(
            lambda: next((window for window in program.windows(LAUNCHER_TITLE)
                          if transient_for(window) is None), None),
            what="the launcher")
        box = wait_until(lambda: self.boxes(program, launcher), what="the box over the launcher")
        self.assertEqual(len(box), 1, box)
        self.assertEqual(box[0].title(), "Kelvarin")
        return launcher


class DataFolderTest(DataFolderTestCase):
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
                    launcher = self.wait_launcher_and_box(program)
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


class FullDataFolderTest(DataFolderTestCase):
    def mount_small_tmpfs(self):
        """A tmpfs of 1 MiB of its own, unmounted when the test ends; skips the test where no
        file system can be mounted (mounting needs root)."""
        folder = scratch_dir("full-")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs",
                                  folder], capture_output=True, text=True, check=False)
        if mounted.returncode != 0:
            self.skipTest(f"cannot mount a tmpfs: {mounted.stderr.strip() or mounted.returncode}")
        self.addCleanup(subprocess.run, ["umount", "-l", folder], check=False)
        return folder

    def test_a_full_data_file_system_is_said_like_an_unusable_folder(self):
        server = self.start_http_server(LAUNCHER_PAGES)
        data_home = self.mount_small_tmpfs()
        os.mkdir(os.path.join(data_home, "kelvarin"), 0o700)
        # Filled to the last block: folders and empty files can still be made, data not.
        filler = os.open(os.path.join(data_home, "filler"), os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(filler, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(filler)
        program = self.start_program({"client_web": server.url("/cookie.html")},
                                     env={"XDG_DATA_HOME": data_home})
        launcher = self.wait_launcher_and_box(program)
        data_folder = os.path.join(data_home, "kelvarin")
        wait_until(lambda: any(request["path"] == "/cookie-set"
                               and "kelvarin_login=remembered" in (request["cookie"] or "")
                               for request in server.requests()),
                   what="the page's cookie sent back")
        self.assertIn(f"cannot use the data folder {data_folder}: No space left on device",
                      program.output())
        time.sleep(1)
        self.assertTrue(program.running(), program.output())
        self.assertEqual(len(self.boxes(program, launcher)), 1, "said once")


def sound_cookie_store(path):
    """A cookie store of the engine's form holding 200 cookies of another site: several pages."""
    with sqlite3.connect(path) as database:
        database.execute("CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT,"
                         " host TEXT, path TEXT, expiry INTEGER, lastAccessed INTEGER,"
                         " isSecure INTEGER, isHttpOnly INTEGER, sameSite INTEGER)")
        database.executemany(
            "INSERT INTO moz_cookies (name, value, host, path, expiry) VALUES (?, ?, ?, ?, ?)",
            [(f"old{i}", "v" * 100, "old.example", "/", 4000000000) for i in range(200)])
    database.close()


def logins_sent(server):
    """The requests of the cookie page that carried its login cookie."""
    return [request for request in server.requests() if request["path"] == "/cookie-set"
            and "kelvarin_login=remembered" in (request["cookie"] or "")]


class DamagedCookieStoreTest(DataFolderTestCase):
    def test_a_damaged_store_is_set_aside_once_and_new_logins_are_kept(self):
        server = self.start_http_server(LAUNCHER_PAGES)

        def garbage(path):
            with open(path, "wb") as store:
                store.write(os.urandom(64 * 1024))

        def truncated(path):
            sound_cookie_store(path)
            with open(path, "r+b") as store:
                store.truncate(os.path.getsize(path) // 2)

        for what, damage in (("garbage", garbage), ("cut in half", truncated)):
            with self.subTest(what):
                data_home = scratch_dir("data-")
                folder = os.path.join(data_home, "kelvarin")
                os.mkdir(folder, 0o700)
                store = os.path.join(folder, "cookies.sqlite")
                damage(store)
                with open(store, "rb") as damaged:
                    damaged_bytes = damaged.read()
                # What an older damaged store left: replaced, its companion gone.
                for older in ("cookies.sqlite.damaged", "cookies.sqlite.damaged-shm"):
                    with open(os.path.join(folder, older), "wb") as stale:
                        stale.write(b"older")
                env = {"XDG_DATA_HOME": data_home}

                # Counted before the start: the page may send its login before the box is seen.
                sent = len(logins_sent(server))
                program = self.start_program({"client_web": server.url("/cookie.html")}, env=env)
                launcher = self.wait_launcher_and_box(program)
                wait_until(lambda: len(logins_sent(server)) > sent, what="the new login sent back")
                time.sleep(2)  # the engine stores the cookie, and would warn about each write
                self.assertEqual(len(self.boxes(program, launcher)), 1, "said once")
                program.stop()
                self.assertIn(f"set it aside as {store}.damaged", program.output())
                store_lines = [line for line in program.output().splitlines()
                               if re.search(r"sqlite|database|cookie", line, re.IGNORECASE)]
                self.assertLessEqual(len(store_lines), 3, program.output())
                with open(store + ".damaged", "rb") as aside:
                    self.assertEqual(aside.read(), damaged_bytes)
                self.assertFalse(os.path.exists(store + ".damaged-shm"))

                # The login made then is there after a restart, and nothing is said any more.
                program = self.start_program({"client_web": server.url("/cookie.html")}, env=env)
                wait_until(lambda: len(logins_sent(server)) > sent + 1,
                           what="the login kept across the restart")
                launcher = wait_until(
                    lambda: next((window for window in program.windows(LAUNCHER_TITLE)
                                  if transient_for(window) is None), None),
                    what="the launcher")
                time.sleep(2)
                self.assertEqual(self.boxes(program, launcher), [])
                self.assertNotIn("damaged", program.output())
                program.stop()


class StoreDamagedWhileRunningTest(DataFolderTestCase):
    def test_the_engines_warnings_about_it_are_held_to_one_a_minute_with_a_count(self):
        pages = scratch_dir("pages-")
        shutil.copy(os.path.join(LAUNCHER_PAGES, "cookie-burst.html"), pages)
        server = self.start_http_server(pages)
        data_home = scratch_dir("data-")
        store = os.path.join(data_home, "kelvarin", "cookies.sqlite")
        program = self.start_program({"client_web": server.url("/cookie-burst.html")},
                                     env={"XDG_DATA_HOME": data_home})
        wait_until(lambda: "/go-ready.txt" in server.paths() and os.path.exists(store),
                   what="the page and the cookie store")
        # Overwritten in place: the engine's open store is garbage from now on, and each
        # cookie the page sets fails to be stored.
        with open(store, "r+b") as damaged:
            damaged.write(os.urandom(max(os.path.getsize(store), 8192)))
        with open(os.path.join(pages, "go-ready.txt"), "w", encoding="utf-8") as ready:
            ready.write("go\n")
        wait_until(lambda: "/burst-done" in server.paths(), 60, what="the page's cookies set")
        time.sleep(2)
        warnings = [line for line in program.output().splitlines() if " **: " in line]
        self.assertGreaterEqual(len(warnings), 1, program.output())
        self.assertLessEqual(len(warnings), 3, program.output())
        # The count of those held back is said once their minute is over.
        counted = wait_until(lambda: re.findall(r"kelvarin: (\d+) more like this were held back "
                                                r"in the last minute: .* \*\*: ",
                                                program.output()),
                             150, interval=1, what="the count of the warnings held back")
        self.assertGreater(sum(int(count) for count in counted), 100, program.output())
        self.assertLessEqual(len([line for line in program.output().splitlines()
                                  if " **: " in line]), 6, program.output())
        self.assertTrue(program.running(), program.output())
