#!/usr/bin/python3
"""Start-up of the launcher beside the smallest WebKitGTK window, on the desktop it runs in.

Runs the launcher and the reference window (minimal_window.c) one after the other, alternating
which goes first in each round, each with fresh data and cache folders, against the same page
of a local HTTP server, and prints the medians of:
  - exec -> window mapped: from just before the process is started to the X server's report
    that a new top-level window was mapped (on Wayland, sway's report of a new window, which it
    makes when the window's first frame arrives);
  - exec -> page load event: to the moment the page's load handler reaches the server;
  - PSS: the proportional set size of the whole process tree (the program and every process it
    started: web, network and sandbox processes), 3 s after the load event.
With --against, a second launcher build (another revision) runs as a third contender in the
same rounds, each round in a rotated order, and its ratios are printed beside the launcher's.
With --floor, the reference window run so that it shows its empty window before it makes its
web view (minimal_window --window-first) runs as another contender: the earliest any program of
these toolkits puts a window on screen here, the floor under the launcher's window figure.
It prints figures and never fails on them. Run it through bench/startup/run.

    startup_bench.py --launcher BINARY --reference BINARY [--against BINARY --against-name REV]
                     [--floor] [--rounds N]
"""

import argparse
import ctypes
import http.server
import json
import os
import queue
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
from handover_util import descendants, running  # noqa: E402
from xlib_util import libx11 as _x11  # noqa: E402

SETTLE_SECONDS = 3.0  # between the load event and the memory reading
TIMEOUT_SECONDS = 30.0

# A launcher page of a usual size: some text, styles and a script; its load handler reports to
# the server, which notes the time it arrives.
PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Start-up benchmark</title>
<style>
body { margin: 0; font: 14px sans-serif; background: #12162d; color: #dde; }
main { padding: 24px; } h1 { font-size: 20px; } li { margin: 4px 0; }
</style></head>
<body><main><h1>News</h1><ul>%s</ul></main>
<script>
addEventListener('load', () => { fetch('/loaded?run=%s', {cache: 'no-store'}); });
</script></body></html>
"""
NEWS = "".join(f"<li>Update {n}: the servers are open again.</li>" for n in range(40))


# --- X server: which top-level windows get mapped, and when -----------------------------------

_MAP_NOTIFY = 19
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _XMapEvent), ("pad", ctypes.c_long * 24)]


_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
_x11.XFlush.argtypes = [ctypes.c_void_p]


class MapWatcher(threading.Thread):
    """Puts (monotonic time, window) in `maps` for every window mapped as a child of the root:
    with a reparenting window manager, the frame that holds a new window, once it shows."""

    def __init__(self):
        super().__init__(daemon=True)
        self.maps = queue.Queue()
        self._display = _x11.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("cannot open the X display")
        _x11.XSelectInput(self._display, _x11.XDefaultRootWindow(self._display),
                          _SUBSTRUCTURE_NOTIFY_MASK)
        _x11.XFlush(self._display)

    def run(self):
        fd = _x11.XConnectionNumber(self._display)
        event = _XEvent()
        while True:
            if not _x11.XPending(self._display):
                select.select([fd], [], [])
                continue
            _x11.XNextEvent(self._display, ctypes.byref(event))
            if event.type == _MAP_NOTIFY:
                self.maps.put((time.monotonic(), event.xmap.window))

    def drain(self):
        while not self.maps.empty():
            self.maps.get_nowait()


class SwayMapWatcher(threading.Thread):
    """The same for sway: puts (monotonic time, container id) in `maps` for every new window."""

    def __init__(self):
        super().__init__(daemon=True)
        self.maps = queue.Queue()
        self._events = subprocess.Popen(["swaymsg", "-r", "-m", "-t", "subscribe", '["window"]'],
                                        stdout=subprocess.PIPE, text=True)

    def run(self):
        for line in self._events.stdout:
            event = json.loads(line)
            if event.get("change") == "new":
                self.maps.put((time.monotonic(), event["container"]["id"]))

    def drain(self):
        while not self.maps.empty():
            self.maps.get_nowait()


# --- The page server ---------------------------------------------------------------------------

class PageServer:
    """Serves PAGE on 127.0.0.1 and notes when each run's load report arrives."""

    def __init__(self):
        self._loaded = {}
        self._arrived = threading.Condition()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                run = dict(urllib.parse.parse_qsl(url.query)).get("run", "")
                if url.path == "/loaded":
                    with server._arrived:
                        server._loaded[run] = time.monotonic()
                        server._arrived.notify_all()
                    body = b""
                else:
                    body = (PAGE % (NEWS, run)).encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self._httpd.serve_forever, daemon=True).start()

    def url(self, run):
        return f"http://127.0.0.1:{self._httpd.server_address[1]}/launcher.html?run={run}"

    def wait_loaded(self, run, timeout):
        with self._arrived:
            self._arrived.wait_for(lambda: run in self._loaded, timeout)
            return self._loaded.get(run)


# --- Processes ---------------------------------------------------------------------------------

def pss_kib(pids):
    """PSS of `pids` in KiB by program name, and how many of them could not be read."""
    by_name = {}
    unread = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm", encoding="utf-8") as comm:
                name = comm.read().strip()
            with open(f"/proc/{pid}/smaps_rollup", encoding="utf-8") as rollup:
                pss = next(int(line.split()[1]) for line in rollup if line.startswith("Pss:"))
        except (OSError, StopIteration, ValueError):
            unread += 1
            continue
        by_name[name] = by_name.get(name, 0) + pss
    return by_name, unread


def end_tree(process, pids):
    """Ends the process group this benchmark started, then waits until `pids` are gone."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            process.poll()
            if not any(running(pid) for pid in pids):
                process.wait()
                return
            time.sleep(0.05)
        if sig == signal.SIGKILL:
            for pid in pids:  # a child that left the group, such as a sandbox helper
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
    process.wait()


# --- One run -----------------------------------------------------------------------------------

class Contender:
    def __init__(self, name, command, scratch):
        self.name = name
        self.command = command  # run number -> argv
        self.scratch = scratch
        self.mapped = []
        self.loaded = []
        self.pss = []
        self.processes = []
        self.pss_by_name = {}  # program name -> PSS of each run in which it ran


def run_once(contender, run, watcher, server, env, keep):
    profile = tempfile.mkdtemp(prefix="profile-", dir=contender.scratch)
    run_env = dict(env, XDG_DATA_HOME=os.path.join(profile, "data"),
                   XDG_CACHE_HOME=os.path.join(profile, "cache"))
    log = open(os.path.join(profile, "output.log"), "wb")
    watcher.drain()
    start = time.monotonic()
    process = subprocess.Popen(contender.command(run), env=run_env, stdin=subprocess.DEVNULL,
                               stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                               cwd=profile)
    pids = [process.pid]
    try:
        mapped = None
        deadline = start + TIMEOUT_SECONDS
        while mapped is None and time.monotonic() < deadline:
            try:
                mapped, _ = watcher.maps.get(timeout=0.2)
            except queue.Empty:
                if process.poll() is not None:
                    break
        loaded = server.wait_loaded(run, max(0.0, deadline - time.monotonic()))
        if mapped is None or loaded is None:
            raise RuntimeError(f"{contender.name}: run {run} showed no "
                               f"{'window' if mapped is None else 'page load'} within "
                               f"{TIMEOUT_SECONDS:.0f} s (exit status {process.poll()})")
        time.sleep(max(0.0, loaded + SETTLE_SECONDS - time.monotonic()))
        pids = [process.pid] + descendants(process.pid)
        by_name, unread = pss_kib(pids)
        total = sum(by_name.values())
        for name, pss in by_name.items():
            contender.pss_by_name.setdefault(name, []).append(pss)
        if unread:
            print(f"  note: {unread} of {len(pids)} processes of {contender.name} could not be "
                  "read", file=sys.stderr)
        return (mapped - start) * 1000, (loaded - start) * 1000, total, len(pids)
    finally:
        end_tree(process, pids)
        log.close()
        if not keep:
            shutil.rmtree(profile, ignore_errors=True)


def median(values):
    return statistics.median(values) if values else float("nan")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--launcher", required=True, help="the kelvarin binary")
    parser.add_argument("--reference", required=True, help="the minimal window's binary")
    parser.add_argument("--against", help="a launcher of another revision, run as a third")
    parser.add_argument("--against-name", default="against", help="that revision's name")
    parser.add_argument("--floor", action="store_true",
                        help="also run the reference window showing its window first")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--keep", action="store_true", help="keep each run's folder and output")
    args = parser.parse_args(argv)

    scratch = tempfile.mkdtemp(prefix="kelvarin-startup-", dir=os.environ.get("KELVARIN_E2E_TMP"))
    server = PageServer()
    watcher = SwayMapWatcher() if os.environ.get("KELVARIN_E2E_WAYLAND") else MapWatcher()
    watcher.start()

    # A launcher reads its page's address from config.ini beside its executable.
    def launcher_contender(name, binary):
        folder = os.path.join(scratch, name)
        os.mkdir(folder)
        launcher = os.path.join(folder, "kelvarin")
        shutil.copy2(binary, launcher)
        config = os.path.join(folder, "config.ini")

        def command(run):
            with open(config, "w", encoding="utf-8") as ini:
                ini.write(f"[qn]\nclient_web={server.url(run)}\n")
            return [launcher]
        return Contender(name, command, scratch)

    reference = os.path.abspath(args.reference)
    ours = launcher_contender("launcher", args.launcher)
    minimal = Contender("minimal", lambda run: [reference, server.url(run)], scratch)
    contenders = [ours, minimal]
    compared = [ours]  # those whose ratios to the minimal window are printed
    if args.against:
        before = launcher_contender("against", args.against)
        contenders.insert(1, before)
        compared.append(before)
    if args.floor:
        floor = Contender("floor", lambda run: [reference, "--window-first", server.url(run)],
                          scratch)
        contenders.insert(1, floor)
        compared.append(floor)
    env = dict(os.environ)

    order_word = "in a rotating order" if len(contenders) > 2 else "alternating"
    print(f"{args.rounds} rounds, {order_word}; one warm-up run of each first, not counted")
    print("contenders: " + ", ".join(c.name for c in contenders) +
          (f"; against is the launcher of {args.against_name}" if args.against else ""))
    for contender in contenders:
        run_once(contender, f"warm-{contender.name}", watcher, server, env, args.keep)
    for round_number in range(args.rounds):
        # Each contender goes first, and follows each other one, equally often.
        shift = round_number % len(contenders)
        order = contenders[shift:] + contenders[:shift]
        if round_number // len(contenders) % 2:
            order = order[::-1]
        for contender in order:
            mapped, loaded, pss, count = run_once(contender, f"{round_number}-{contender.name}",
                                                  watcher, server, env, args.keep)
            contender.mapped.append(mapped)
            contender.loaded.append(loaded)
            contender.pss.append(pss)
            contender.processes.append(count)
            print(f"  round {round_number + 1:2d} {contender.name:8s} window {mapped:7.1f} ms"
                  f"  load {loaded:7.1f} ms  PSS {pss / 1024:6.1f} MiB in {count} processes",
                  flush=True)

    # The window's target on Wayland leaves room for the compositor's configure round trip.
    window_target = "<= 0.60" if os.environ.get("KELVARIN_E2E_WAYLAND") else "<= 0.55"
    rows = [
        ("exec -> window mapped (ms)", "mapped", 1, window_target),
        ("exec -> page load event (ms)", "loaded", 1, "<= 1.00"),
        ("PSS 3 s after load (MiB)", "pss", 1024, "<= 1.00"),
    ]
    names = "".join(f"{c.name:>10s}" for c in contenders)
    ratios = "".join(f"{c.name + '/minimal':>18s}" for c in compared)
    print()
    print(f"{f'medians of {args.rounds} runs each':30s}{names}{ratios}   target")
    for name, field, unit, target in rows:
        theirs = median(getattr(minimal, field)) / unit
        mine = {c.name: median(getattr(c, field)) / unit for c in compared}
        print(f"{name:30s}" + "".join(f"{mine.get(c.name, theirs):10.1f}" for c in contenders) +
              "".join(f"{mine[c.name] / theirs:18.3f}" for c in compared) + f"   {target}")
    print(f"{'processes in the tree':30s}" +
          "".join(f"{median(c.processes):10.0f}" for c in contenders))
    for contender in contenders:
        parts = sorted(contender.pss_by_name.items(), key=lambda item: -median(item[1]))
        print(f"PSS medians by program, {contender.name}: " +
              ", ".join(f"{name} {median(values) / 1024:.1f} MiB" for name, values in parts))
    if args.keep:
        print(f"run folders kept in {scratch}")
    else:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
