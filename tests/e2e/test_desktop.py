"""The program as a desktop application.

PackageTest builds the Debian package from the build folder (cpack), checks it with lintian,
installs it into scratch roots with dpkg, checks the installed desktop entry and metainfo with
the desktop's validators, starts the installed program through its games/ link with the
config.ini that the package's link beside the real executable leads to, and removes and purges
the package again. WindowIdentityTest checks what a dock and a task bar read from
the windows: WM_CLASS and _NET_WM_ICON of the launcher and of the game window against the
desktop entry and the icon's sizes, and the start-up notification a launch from the desktop
waits for.

KELVARIN_BUILD_DIR names the configured and built build folder (PackageTest only)."""

import configparser
import ctypes
import glob
import gzip
import json
import os
import shutil
import subprocess

from kelvarin_e2e import E2ETestCase, Helper, PYTHON, run, scratch_dir, wait_until
from test_handover import HandOverTestCase, page_path
from xlib_util import Display, libx11

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PAGES = os.path.join(HERE, "pages")
DESKTOP_ID = "io.kelvarin.Launcher"
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
VERSION = "1.1.18.1"


def desktop_entry(path):
    """The keys of the file's [Desktop Entry] group, by name as written."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8") as entry:
        parser.read_file(entry)
    return dict(parser["Desktop Entry"])


def png_size(path):
    """(width, height) from a PNG's IHDR chunk."""
    with open(path, "rb") as png:
        header = png.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise AssertionError(f"{path} is no PNG")
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


# --- The package ----------------------------------------------------------------------------------

class PackageTest(E2ETestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        build = os.environ.get("KELVARIN_BUILD_DIR")
        if not build or not os.path.isfile(os.path.join(build, "CPackConfig.cmake")):
            raise AssertionError(f"KELVARIN_BUILD_DIR names no configured build: {build!r}")
        out = scratch_dir("package-")
        run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
            "-B", out, timeout=300)
        [cls.deb] = glob.glob(os.path.join(out, "*.deb"))
        cls.root = cls.install(cls.deb)

    @staticmethod
    def dpkg(root, *arguments):
        """dpkg on the scratch root: its own database, no log outside it; the package's
        dependencies are libraries of this machine, not of the scratch root; the maintainer
        scripts run without a chroot, on the root's files through DPKG_ROOT. Returns what dpkg
        and the scripts said."""
        result = subprocess.run(
            ["dpkg", f"--root={root}", "--log=/dev/null", "--force-depends", "--force-not-root",
             "--force-script-chrootless", *arguments],
            capture_output=True, text=True, timeout=60, env=dict(os.environ, LC_ALL="C"),
            check=False)
        if result.returncode != 0:
            raise AssertionError(f"dpkg {' '.join(arguments)} failed: {result.stderr}")
        return result.stdout + result.stderr

    @classmethod
    def install(cls, deb):
        root = scratch_dir("root-")
        os.makedirs(os.path.join(root, "var", "lib", "dpkg", "info"))
        os.makedirs(os.path.join(root, "var", "lib", "dpkg", "updates"))
        open(os.path.join(root, "var", "lib", "dpkg", "status"), "w").close()
        cls.dpkg(root, "--install", deb)
        return root

    def installed(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    @staticmethod
    def files_in(root):
        """Every file and folder under the scratch root but dpkg's own database."""
        return sorted(os.path.relpath(os.path.join(folder, name), root)
                      for folder, folders, files in os.walk(root) for name in folders + files
                      if not os.path.relpath(os.path.join(folder, name), root).startswith("var"))

    def test_lintian_finds_no_error_and_no_warning(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb],
                                capture_output=True, text=True, timeout=300, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(tags, [])

    def test_documentation_is_where_debian_puts_it(self):
        doc = self.installed("/usr/share/doc/kelvarin")
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as copyright_file:
            self.assertRegex(copyright_file.read(), r"^Format: https://www\.debian\.org/doc/"
                                                    r"packaging-manuals/copyright-format/1\.0/\n")
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as changelog:
            self.assertTrue(changelog.readline().startswith(f"kelvarin ({VERSION}) "))
        self.assertTrue(os.path.isfile(self.installed("/usr/share/man/man6/kelvarin.6.gz")))

    def test_control_fields_name_the_version_and_computed_dependencies(self):
        fields = {}
        for name in ("Package", "Version", "Maintainer", "Description", "Depends"):
            fields[name] = run("dpkg-deb", "--field", self.deb, name).strip()
        self.assertEqual(fields["Package"], "kelvarin")
        self.assertEqual(fields["Version"], VERSION)
        self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        self.assertTrue(fields["Description"].splitlines()[0].strip())
        depends = {part.split()[0] for part in fields["Depends"].split(",")}
        self.assertLessEqual({"libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libspng0"},
                             depends)
        # Every dependency is met on this machine, which runs the built program.
        simulated = subprocess.run(["apt-get", "install", "--simulate", self.deb],
                                   capture_output=True, text=True, env=dict(os.environ,
                                                                            LC_ALL="C"))
        self.assertEqual(simulated.returncode, 0, simulated.stdout + simulated.stderr)
        self.assertRegex(simulated.stdout, rf"(?m)^Inst kelvarin \({VERSION}\b")

    def test_installed_layout_and_metadata_pass_the_validators(self):
        executable = self.installed("/usr/lib/kelvarin/kelvarin")
        link = self.installed("/usr/games/kelvarin")
        self.assertTrue(os.path.islink(link))
        self.assertFalse(os.path.isabs(os.readlink(link)), "the link works in any root")
        self.assertEqual(os.path.realpath(link), os.path.realpath(executable))
        self.assertTrue(os.access(executable, os.X_OK))

        entry_path = self.installed(f"/usr/share/applications/{DESKTOP_ID}.desktop")
        metainfo_path = self.installed(f"/usr/share/metainfo/{DESKTOP_ID}.metainfo.xml")
        run("desktop-file-validate", entry_path)
        run("appstreamcli", "validate", "--no-net", metainfo_path, timeout=60)
        # The tree as a whole: the metainfo's launchable is the entry installed beside it.
        run("appstreamcli", "validate-tree", "--no-net", self.root, timeout=60)

        entry = desktop_entry(entry_path)
        self.assertEqual(entry["Exec"], "/usr/games/kelvarin")
        self.assertEqual(entry["StartupWMClass"], DESKTOP_ID)
        self.assertEqual(entry["StartupNotify"], "true")
        with open(metainfo_path, encoding="utf-8") as metainfo:
            text = metainfo.read()
        self.assertIn(f'<launchable type="desktop-id">{DESKTOP_ID}.desktop</launchable>', text)
        self.assertRegex(text, rf'<release version="{VERSION}" date="\d{{4}}-\d\d-\d\d"/>')
        self.assertIn("<content_rating", text)
        self.assertNotIn("<screenshot", text, "no screenshot image ships with the package")

        for size in ICON_SIZES:
            icon = self.installed(f"/usr/share/icons/hicolor/{size}x{size}/apps/"
                                  f"{entry['Icon']}.png")
            self.assertEqual(png_size(icon), (size, size), icon)

    def test_started_through_the_link_it_opens_the_page_of_the_configuration_file(self):
        # The package's config.ini beside the executable leads to its configuration file, by an
        # absolute link that a chroot resolves in itself; in this scratch root it is made to lead
        # to the root's own file, as a chroot would.
        beside = self.installed("/usr/lib/kelvarin/config.ini")
        self.assertEqual(os.readlink(beside), "/etc/kelvarin/config.ini")
        root = scratch_dir("linked-")
        shutil.copytree(self.root, root, symlinks=True, dirs_exist_ok=True)
        beside = os.path.join(root, "usr/lib/kelvarin/config.ini")
        os.remove(beside)
        os.symlink(os.path.join(root, "etc/kelvarin/config.ini"), beside)

        server = self.start_http_server(PAGES)
        path = page_path("/blank.html", installed=os.getpid())
        program = self.start_program({"client_web": server.url(path)},
                                     launch=os.path.join(root, "usr/games/kelvarin"))
        self.assertEqual(program.config_path, beside)
        program.wait_window(title="Kelvarin", timeout=30)
        wait_until(lambda: path in server.paths(), 20, what=f"a request of {path}")

    def test_remove_keeps_the_settings_and_says_so_purge_leaves_nothing(self):
        root = self.install(self.deb)
        listed = self.dpkg(root, "--listfiles", "kelvarin").split()
        self.assertIn("/usr/lib/kelvarin/kelvarin", listed)
        said = self.dpkg(root, "--remove", "kelvarin")
        self.assertNotIn("not empty", said)
        self.assertIn("kept the settings in /etc/kelvarin/config.ini", said)
        self.assertIn("~/.local/share/kelvarin", said)
        self.assertEqual(self.files_in(root), ["etc", "etc/kelvarin", "etc/kelvarin/config.ini"])
        self.assertIn("Status: deinstall ok config-files",
                      self.dpkg(root, "--status", "kelvarin"))
        self.dpkg(root, "--purge", "kelvarin")
        self.assertEqual(self.files_in(root), [], "everything but dpkg's own database is gone")

    def test_a_config_ini_placed_by_hand_is_moved_aside_not_lost(self):
        # Earlier packages had config.ini placed beside the executable by hand.
        root = scratch_dir("root-")
        os.makedirs(os.path.join(root, "var", "lib", "dpkg", "info"))
        os.makedirs(os.path.join(root, "var", "lib", "dpkg", "updates"))
        open(os.path.join(root, "var", "lib", "dpkg", "status"), "w").close()
        os.makedirs(os.path.join(root, "usr/lib/kelvarin"))
        with open(os.path.join(root, "usr/lib/kelvarin/config.ini"), "w") as placed:
            placed.write("[qn]\nclient_web=https://launcher.example.com/own\n")
        said = self.dpkg(root, "--install", self.deb)
        self.assertIn("moved /usr/lib/kelvarin/config.ini to "
                      "/etc/kelvarin/config.ini.placed-by-hand", said)
        with open(os.path.join(root, "etc/kelvarin/config.ini.placed-by-hand")) as kept:
            self.assertIn("client_web=https://launcher.example.com/own", kept.read())
        self.assertTrue(os.path.islink(os.path.join(root, "usr/lib/kelvarin/config.ini")))
        self.dpkg(root, "--purge", "kelvarin")
        self.assertEqual(self.files_in(root), [])


# --- The windows on the desktop -------------------------------------------------------------------

class StartupWatch(Helper):
    """startup_watch.py: the start-up notification messages sent on this desktop."""

    def __init__(self):
        folder = scratch_dir("startup-")
        self.log = os.path.join(folder, "messages.jsonl")
        super().__init__([PYTHON, os.path.join(HERE, "startup_watch.py"), "--log", self.log],
                         os.path.join(folder, "output.log"))
        self.wait_ready(lambda: os.path.exists(self.log), "the start-up notification watcher")

    def messages(self):
        with open(self.log, encoding="utf-8") as log:
            return [json.loads(line)["text"] for line in log]


_XA_CARDINAL = 6
libx11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
libx11.XFree.argtypes = [ctypes.c_void_p]


def window_icons(window):
    """_NET_WM_ICON as [(width, height, [0xAARRGGBB, ...]), ...] in the order given."""
    with Display() as display:
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        count, remaining, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = libx11.XGetWindowProperty(
            display.handle, window.id, display.atom("_NET_WM_ICON"), 0, 1 << 24, 0,
            _XA_CARDINAL, ctypes.byref(actual_type), ctypes.byref(actual_format),
            ctypes.byref(count), ctypes.byref(remaining), ctypes.byref(data))
        if status != 0 or not data.value:
            return []
        try:
            # Format-32 properties come back as C longs, whatever their size.
            values = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value]
        finally:
            libx11.XFree(data)
    icons = []
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons.append((width, height, [v & 0xFFFFFFFF for v in values[2:2 + width * height]]))
        values = values[2 + width * height:]
    return icons


class WindowIdentityTest(HandOverTestCase):
    def setUp(self):
        super().setUp()
        self.entry = desktop_entry(os.path.join(SOURCE, "res", "desktop",
                                                f"{DESKTOP_ID}.desktop.in"))

    def assertIdentity(self, window, what):
        instance, window_class = window.wm_class()
        self.assertEqual(window_class, self.entry["StartupWMClass"], what)
        self.assertEqual(window_class, DESKTOP_ID, f"{what}: the class is the entry's id")
        self.assertEqual(instance, "kelvarin", what)

        icons = window_icons(window)
        self.assertEqual(sorted((width, height) for width, height, _ in icons),
                         [(size, size) for size in ICON_SIZES], what)
        for width, height, pixels in icons:
            self.assertEqual(len(pixels), width * height)
            middle = pixels[height // 2 * width + width // 2]
            self.assertEqual(middle >> 24, 0xFF, f"{what}: the {width} px icon is drawn")

    def test_launcher_and_game_window_carry_the_entry_class_and_every_icon_size(self):
        watch = StartupWatch()
        self.addCleanup(watch.stop)
        startup_id = f"kelvarin-e2e-{os.getpid()}_TIME0"
        launcher_path = page_path("/launcher.html", game=self.server.url("/game.html"))
        program = self.start_program({"client_web": self.server.url(launcher_path)},
                                     env={"DESKTOP_STARTUP_ID": startup_id})
        launcher = program.wait_window(title="Kelvarin", timeout=30)

        # The launch the desktop started ends once the first window is on screen.
        done = {f'remove: ID={startup_id}', f'remove: ID="{startup_id}"'}
        wait_until(lambda: done & set(watch.messages()), 20,
                   what=f"the start-up notification of {startup_id} to complete")
        self.assertTrue(launcher.viewable())
        self.assertIdentity(launcher, "the launcher")

        self.wait_requests(launcher_path, 1)
        self.play(launcher)
        game = self.wait_game(program)
        self.assertIdentity(game, "the game window")
        # Resizing sets the game window's icon again: still every size.
        run("wmctrl", "-i", "-r", hex(game.id), "-b", "remove,maximized_vert,maximized_horz")
        wait_until(lambda: not {"_NET_WM_STATE_MAXIMIZED_VERT"} <= game.wm_state(), 10,
                   what="the game window restored")
        self.assertIdentity(game, "the game window after a resize")
