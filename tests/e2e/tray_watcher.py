#!/usr/bin/python3
"""A StatusNotifierWatcher (tray host) on the session bus, for end-to-end tests.

Owns org.kde.StatusNotifierWatcher and serves /StatusNotifierWatcher. It keeps the registered
items, drops an item when its bus name vanishes, and writes its state to --state (JSON, replaced
atomically on each change):
    {"items": [{"service": ":1.7", "path": "/StatusNotifierItem"}, ...],
     "registrations": <count of RegisterStatusNotifierItem calls so far>}
The file first appears once the name is owned, so its existence means "ready".
"""

import argparse
import json
import os
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = "org.kde.StatusNotifierWatcher"
OBJECT_PATH = "/StatusNotifierWatcher"
INTERFACE = "org.kde.StatusNotifierWatcher"
DEFAULT_ITEM_PATH = "/StatusNotifierItem"

INTROSPECTION = f"""
<node>
  <interface name="{INTERFACE}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


class Watcher:
    def __init__(self, state_path):
        self.state_path = state_path
        self.items = []  # dicts: service, path, watch (bus name watch id)
        self.registrations = 0
        self.connection = None

    @staticmethod
    def item_id(item):
        return item["service"] + item["path"]

    def write_state(self):
        state = {"items": [{"service": item["service"], "path": item["path"]}
                           for item in self.items],
                 "registrations": self.registrations}
        partial = self.state_path + ".part"
        with open(partial, "w", encoding="utf-8") as state_file:
            json.dump(state, state_file)
        os.replace(partial, self.state_path)

    def emit(self, signal_name, parameters):
        self.connection.emit_signal(None, OBJECT_PATH, INTERFACE, signal_name, parameters)

    def register_item(self, sender, argument):
        # The argument is either a bus name (the item at the default path) or an object path
        # on the caller's own connection.
        if argument.startswith("/"):
            service, path = sender, argument
        else:
            service, path = argument, DEFAULT_ITEM_PATH
        self.registrations += 1
        if not any(item["service"] == service and item["path"] == path for item in self.items):
            item = {"service": service, "path": path}
            item["watch"] = Gio.bus_watch_name_on_connection(
                self.connection, service, Gio.BusNameWatcherFlags.NONE, None,
                lambda _connection, _name: self.drop_item(item))
            self.items.append(item)
            self.emit("StatusNotifierItemRegistered", GLib.Variant("(s)", (self.item_id(item),)))
        self.write_state()

    def drop_item(self, item):
        if item in self.items:
            self.items.remove(item)
            Gio.bus_unwatch_name(item["watch"])
            self.emit("StatusNotifierItemUnregistered", GLib.Variant("(s)", (self.item_id(item),)))
            self.write_state()

    def on_method_call(self, _connection, sender, _path, _interface, method, parameters,
                       invocation):
        if method == "RegisterStatusNotifierItem":
            self.register_item(sender, parameters.unpack()[0])
        elif method == "RegisterStatusNotifierHost":
            self.emit("StatusNotifierHostRegistered", None)
        invocation.return_value(None)

    def on_get_property(self, _connection, _sender, _path, _interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [self.item_id(item) for item in self.items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def on_bus_acquired(self, connection, _name):
        self.connection = connection
        interface = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]
        connection.register_object(OBJECT_PATH, interface, self.on_method_call,
                                   self.on_get_property, None)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--state", required=True, help="JSON file that receives the state")
    args = parser.parse_args(argv)

    loop = GLib.MainLoop()
    watcher = Watcher(args.state)
    status = {"code": 0}

    def on_name_lost(_connection, _name):
        print(f"tray watcher: could not own {BUS_NAME}", file=sys.stderr)
        status["code"] = 1
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
                     watcher.on_bus_acquired, lambda _c, _n: watcher.write_state(),
                     on_name_lost)
    for number in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, number, lambda: loop.quit() or False)
    loop.run()
    return status["code"]


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
