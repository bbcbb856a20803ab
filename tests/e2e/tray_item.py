#!/usr/bin/python3
"""A minimal StatusNotifierItem, to check the tray host of the harness on its own.

Serves /StatusNotifierItem on its own session-bus connection, registers it with the watcher
(again whenever the watcher reappears) and appends "Activate X Y" to --log for each click.
"""

import argparse
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierItem"
INTROSPECTION = """
<node>
  <interface name="org.kde.StatusNotifierItem">
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <property name="Id" type="s" access="read"/>
  </interface>
</node>
"""


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log", required=True)
    args = parser.parse_args(argv)

    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def on_call(_connection, _sender, _path, _interface, method, parameters, invocation):
        with open(args.log, "a", encoding="utf-8") as log:
            log.write(f"{method} {' '.join(map(str, parameters.unpack()))}\n")
        invocation.return_value(None)

    interface = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]
    connection.register_object(PATH, interface, on_call,
                               lambda *_args: GLib.Variant("s", "harness-item"), None)

    def register(_connection, _name, _owner):
        connection.call_sync(WATCHER, "/StatusNotifierWatcher", WATCHER,
                             "RegisterStatusNotifierItem", GLib.Variant("(s)", (PATH,)), None,
                             Gio.DBusCallFlags.NONE, -1, None)

    Gio.bus_watch_name_on_connection(connection, WATCHER, Gio.BusNameWatcherFlags.NONE,
                                     register, None)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
