#!/usr/bin/python3
"""A window standing in for a desktop's launcher on a Wayland compositor that hands out
xdg-activation tokens only for a user's input (mutter): once a click on it has ended with the
window focused, it asks GTK for the token that GTK gives a program it starts (tied to the click's
serial and the window's surface) and prints it as one JSON line, {"token": "..."}. It prints
{"pointer": true} as the pointer enters it. It fills the screen, so that any click lands on it
where no other window lies."""

import json
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, Gtk  # noqa: E402


def say(message):
    print(json.dumps(message), flush=True)


def main():
    window = Gtk.Window(title="kelvarin-e2e-launcher")
    window.fullscreen()
    window.connect("destroy", Gtk.main_quit)
    # Any application will do: the token depends on the click, not on what is started.
    app = Gio.AppInfo.create_from_commandline("true", "kelvarin-e2e", Gio.AppInfoCreateFlags.NONE)
    clicked = [False]

    def hand_out_token(*_):
        if clicked[0] and window.is_active():
            clicked[0] = False
            context = window.get_display().get_app_launch_context()
            say({"token": context.get_startup_notify_id(app, [])})

    def on_release(*_):
        clicked[0] = True
        hand_out_token()

    window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK | Gdk.EventMask.BUTTON_RELEASE_MASK
                      | Gdk.EventMask.ENTER_NOTIFY_MASK)
    window.connect("enter-notify-event", lambda *_: say({"pointer": True}))
    window.connect("button-release-event", on_release)
    window.connect("notify::is-active", hand_out_token)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
