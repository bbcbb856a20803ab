#!/usr/bin/python3
"""A stand-in file manager for end-to-end tests: an undecorated window at a given place, above
the others, from which a file can be dragged (XDND, as GTK's drag and drop does it), as a local
file (text/uri-list) and as its address in text (text/plain).

Each drag it starts is appended to a file as one JSON object a line: {"event": "begin"} when the
drag starts, then {"event": "dropped"} when a target took the drop, or {"event": "refused",
"result": "..."} when none did (GtkDragResult's name: no-target, error, ...)."""

import argparse
import json
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

from probe_window import parse_geometry  # noqa: E402

URI_LIST, TEXT = 0, 1


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--geometry", type=parse_geometry, required=True, help="WxH+X+Y")
    parser.add_argument("--title", required=True)
    parser.add_argument("--uri", required=True, help="the file's address, file://...")
    parser.add_argument("--events", required=True, help="file to which each drag is appended")
    args = parser.parse_args(argv)

    def record(**event):
        with open(args.events, "a", encoding="utf-8") as events:
            events.write(json.dumps(event) + "\n")

    width, height, x, y = args.geometry
    window = Gtk.Window(title=args.title)
    window.set_decorated(False)
    window.set_default_size(width, height)
    window.set_size_request(width, height)
    window.move(x, y)
    # Above the game window too, which is maximized.
    window.set_keep_above(True)
    window.set_accept_focus(False)
    source = Gtk.EventBox()
    source.add(Gtk.Label(label="dropped.html"))
    window.add(source)
    targets = [Gtk.TargetEntry.new("text/uri-list", 0, URI_LIST),
               Gtk.TargetEntry.new("text/plain", 0, TEXT)]
    source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, targets,
                           Gdk.DragAction.COPY | Gdk.DragAction.MOVE | Gdk.DragAction.LINK)

    def on_data_get(_widget, _context, data, info, _time):
        if info == URI_LIST:
            data.set_uris([args.uri])
        else:
            data.set_text(args.uri, -1)

    source.connect("drag-begin", lambda *_: record(event="begin"))
    source.connect("drag-data-get", on_data_get)
    # drag-failed comes before drag-end when no target took the drop.
    refused = []

    def on_failed(_widget, _context, result):
        refused.append(result)
        record(event="refused", result=result.value_nick)
        return True  # no animation of the file flying back

    def on_end(*_):
        if not refused:
            record(event="dropped")
        refused.clear()

    source.connect("drag-failed", on_failed)
    source.connect("drag-end", on_end)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
