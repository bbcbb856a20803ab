"""The harness's own services, checked without the program: the session, the HTTP servers,
the default-browser recorder and the tray host. (Windows, screenshots and input are checked by
the launcher scenarios against tests/e2e/stand_in_launcher.py.)"""

import os
import stat
import urllib.request

from kelvarin_e2e import (HERE, PYTHON, E2ETestCase, Helper, browser_urls, compositor_running,
                          run, scratch_dir, wait_until)

PAGES = os.path.join(HERE, "pages")


class HarnessTest(E2ETestCase):
    def test_session_is_private_and_complete(self):
        runtime = os.environ["XDG_RUNTIME_DIR"]
        self.assertEqual(stat.S_IMODE(os.stat(runtime).st_mode), 0o700)
        for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            self.assertTrue(os.environ[name].startswith(os.path.dirname(runtime)), name)
        for name in ("WEBKIT_DISABLE_COMPOSITING_MODE", "NO_AT_BRIDGE"):
            self.assertEqual(os.environ[name], "1", name)
        # The sandbox is switched off only where the session found that bwrap cannot run.
        sandbox_off = os.environ.get("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS") == "1"
        self.assertEqual(sandbox_off, os.environ["KELVARIN_E2E_SANDBOX"] == "0")
        self.assertEqual(os.environ["GDK_BACKEND"], "x11")
        self.assertEqual(compositor_running(), os.environ["KELVARIN_E2E_COMPOSITOR"] == "1")
        self.assertIn(os.path.basename(runtime) + "/bus", os.environ["DBUS_SESSION_BUS_ADDRESS"])

    def test_http_servers_log_requests_with_cookies_and_set_cookies(self):
        first, second = self.start_http_server(PAGES), self.start_http_server(PAGES)
        self.assertNotEqual(first.port, second.port)

        request = urllib.request.Request(first.url("/blank.html?x=1"), headers={"Cookie": "a=b"})
        with urllib.request.urlopen(request) as response:
            self.assertIn(b"<title>blank</title>", response.read())
            self.assertEqual(response.headers["Cache-Control"], "no-store")
        with urllib.request.urlopen(second.url("/set-cookie?login=ok&max_age=60")) as response:
            self.assertEqual(response.headers["Set-Cookie"], "login=ok; Path=/; Max-Age=60")

        self.assertEqual(first.requests(), [{"method": "GET", "path": "/blank.html?x=1",
                                             "cookie": "a=b", "host": f"127.0.0.1:{first.port}"}])
        self.assertEqual(second.paths(), ["/set-cookie?login=ok&max_age=60"])

    def test_default_browser_records_each_url(self):
        urls = ["http://127.0.0.1:9/a?b=c&d=e", "https://example.invalid/path#frag"]
        for url in urls:
            run("gio", "open", url)
        wait_until(lambda: browser_urls() == urls, what=f"the browser to receive {urls}")

    def test_tray_host_tracks_items_and_hands_them_activations(self):
        watcher = self.start_tray_watcher()
        folder = scratch_dir("item-")
        activations = os.path.join(folder, "activations.txt")

        def start_item():
            item = Helper([PYTHON, os.path.join(HERE, "tray_item.py"), "--log", activations],
                          os.path.join(folder, "output.log"))
            self.addCleanup(item.stop)
            return item

        item = start_item()
        [registered] = watcher.wait_items(1)
        self.assertEqual(registered["path"], "/StatusNotifierItem")
        self.assertTrue(registered["service"].startswith(":"))

        watcher.activate(registered, 3, 4)
        wait_until(lambda: os.path.exists(activations), what="the activation")
        with open(activations, encoding="utf-8") as log:
            self.assertEqual(log.read(), "Activate 3 4\n")

        watcher.stop()
        watcher.start()
        self.assertEqual(len(watcher.wait_items(1)), 1, "the item registers with the new host")

        item.stop()
        watcher.wait_items(0)
        start_item()
        watcher.wait_items(1)
