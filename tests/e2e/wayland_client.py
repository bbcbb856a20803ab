#!/usr/bin/python3
"""A minimal Wayland client that speaks the wire protocol itself, for what no command-line tool
of Debian does on a wlroots compositor (sway):

- a virtual pointer (zwlr_virtual_pointer_v1): moves to absolute positions in the output's
  logical pixels, presses and releases buttons;
- a virtual keyboard (zwp_virtual_keyboard_v1) with the default US layout: presses and releases
  keys by their evdev codes (the keyboard lives as long as the helper, as a real one does: a
  keyboard that comes and goes for each key, as wtype's does, loses keys);
- an xdg-activation token (xdg_activation_v1), as a launcher hands a program it starts.

Run as a helper process, it reads one JSON command a line on standard input and answers each
with one JSON line on standard output once the compositor has seen it (a round trip):
    {"move": [x, y]}            {"press": 272}      {"release": 272}     (272: BTN_LEFT)
    {"key": 87}                 (87: KEY_F11, pressed and released)
    {"chord": [29, 13]}         (Ctrl+=: pressed in order, released in reverse)
    {"down": 87}                {"up": 87}          (held down until released)
    {"token": "app.id"}         -> {"token": "..."}
"""

import array
import ctypes
import json
import os
import socket
import struct
import sys

BTN_LEFT = 0x110
# evdev codes of the keys the tests press.
KEYS = {"Return": 28, "Escape": 1, "Shift": 42, "F5": 63, "F11": 87, "F12": 88, "Ctrl": 29,
        "equal": 13, "minus": 12, "0": 11, "m": 50, "x": 45, "KP_Add": 78, "Right": 106, "a": 30}

_DISPLAY_ID = 1
# Requests by interface: name -> opcode.
_DISPLAY = {"sync": 0, "get_registry": 1}
_REGISTRY_BIND = 0
_POINTER_MANAGER_CREATE = 0
_POINTER = {"motion_absolute": 1, "button": 2, "frame": 4}
_ACTIVATION_GET_TOKEN = 1
_TOKEN = {"set_app_id": 1, "commit": 3, "destroy": 4}
_KEYBOARD_MANAGER_CREATE = 0
_KEYBOARD = {"keymap": 0, "key": 1, "modifiers": 2}
# The modifier masks of the default keymap, by the evdev codes of the keys that hold them: the
# compositor takes a virtual keyboard's modifiers from its own requests, not from its keys.
_MODIFIER_MASKS = {42: 0x1, 29: 0x4}  # Shift, Control
_KEYMAP_FORMAT_XKB_V1 = 1
_SEAT_CAPABILITIES = 0  # the event
SEAT_POINTER, SEAT_KEYBOARD = 1, 2


def _default_keymap():
    """The text of xkbcommon's default keymap (US)."""
    xkb = ctypes.CDLL("libxkbcommon.so.0")
    xkb.xkb_context_new.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    xkb.xkb_keymap_get_as_string.restype = ctypes.c_void_p
    xkb.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
    libc = ctypes.CDLL(None)
    libc.free.argtypes = [ctypes.c_void_p]
    keymap = xkb.xkb_keymap_new_from_names(xkb.xkb_context_new(0), None, 0)
    text = xkb.xkb_keymap_get_as_string(keymap, _KEYMAP_FORMAT_XKB_V1)
    try:
        return ctypes.string_at(text) + b"\0"
    finally:
        libc.free(text)


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class Connection:
    def __init__(self, display=None):
        name = display or os.environ["WAYLAND_DISPLAY"]
        path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.next_id = 2
        self.buffer = b""
        self.globals = {}  # interface -> (name, version)
        self.listeners = {}  # object id -> function(opcode, payload)
        registry = self.new_id()
        self.listeners[registry] = self._on_registry
        self.send(_DISPLAY_ID, _DISPLAY["get_registry"], struct.pack("<I", registry))
        self.registry = registry
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, object_id, opcode, payload=b"", fd=None):
        message = struct.pack("<II", object_id, (8 + len(payload)) << 16 | opcode) + payload
        if fd is None:
            self.socket.sendall(message)
        else:
            self.socket.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                              array.array("i", [fd]))])

    def bind(self, interface, version):
        name, offered = self.globals[interface]
        object_id = self.new_id()
        self.send(self.registry, _REGISTRY_BIND,
                  struct.pack("<I", name) + _string(interface)
                  + struct.pack("<II", min(version, offered), object_id))
        return object_id

    def _on_registry(self, opcode, payload):
        if opcode == 0:  # global(name, interface, version)
            name, length = struct.unpack_from("<II", payload)
            interface = payload[8:8 + length - 1].decode()
            version = struct.unpack_from("<I", payload, 8 + length + (-length % 4))[0]
            self.globals[interface] = (name, version)

    def dispatch_one(self):
        while len(self.buffer) < 8 or len(self.buffer) < struct.unpack_from(
                "<II", self.buffer)[1] >> 16:
            data = self.socket.recv(65536)
            if not data:
                raise ConnectionError("the compositor closed the connection")
            self.buffer += data
        object_id, size_opcode = struct.unpack_from("<II", self.buffer)
        size, opcode = size_opcode >> 16, size_opcode & 0xFFFF
        payload, self.buffer = self.buffer[8:size], self.buffer[size:]
        if object_id == _DISPLAY_ID and opcode == 0:  # error(object, code, message)
            raise RuntimeError(f"protocol error: {payload[12:-1].decode(errors='replace')}")
        listener = self.listeners.get(object_id)
        if listener:
            listener(opcode, payload)

    def roundtrip(self):
        callback = self.new_id()
        done = []
        self.listeners[callback] = lambda opcode, payload: done.append(True)
        self.send(_DISPLAY_ID, _DISPLAY["sync"], struct.pack("<I", callback))
        while not done:
            self.dispatch_one()
        del self.listeners[callback]


def seat_capabilities(connection):
    """The capabilities the compositor's seat announces: a mask of SEAT_POINTER, SEAT_KEYBOARD."""
    seat = connection.bind("wl_seat", 1)
    announced = []
    connection.listeners[seat] = (
        lambda opcode, payload: opcode == _SEAT_CAPABILITIES
        and announced.append(struct.unpack_from("<I", payload)[0]))
    connection.roundtrip()
    return announced[-1]


class VirtualInput:
    """The commands of the module docstring on one connection."""

    def __init__(self, connection):
        self.connection = connection
        self.time = 0
        self.held_modifiers = 0
        self.pointer = None
        self.keyboard = None

    def _pointer(self):
        if self.pointer is None:
            manager = self.connection.bind("zwlr_virtual_pointer_manager_v1", 1)
            self.pointer = self.connection.new_id()
            # No seat: the compositor's default one.
            self.connection.send(manager, _POINTER_MANAGER_CREATE,
                                 struct.pack("<II", 0, self.pointer))
        return self.pointer

    def _pointer_event(self, request, *values):
        self.time += 10
        pointer = self._pointer()
        self.connection.send(pointer, _POINTER[request], struct.pack("<I", self.time)
                             + struct.pack(f"<{len(values)}I", *values))
        self.connection.send(pointer, _POINTER["frame"])

    def move(self, x, y, extent):
        self._pointer_event("motion_absolute", x, y, *extent)

    def button(self, code, pressed):
        self._pointer_event("button", code, 1 if pressed else 0)

    def _keyboard(self):
        if self.keyboard is None:
            seat = self.connection.bind("wl_seat", 1)
            manager = self.connection.bind("zwp_virtual_keyboard_manager_v1", 1)
            self.keyboard = self.connection.new_id()
            self.connection.send(manager, _KEYBOARD_MANAGER_CREATE,
                                 struct.pack("<II", seat, self.keyboard))
            keymap = _default_keymap()
            fd = os.memfd_create("keymap")
            os.write(fd, keymap)
            self.connection.send(self.keyboard, _KEYBOARD["keymap"],
                                 struct.pack("<II", _KEYMAP_FORMAT_XKB_V1, len(keymap)), fd=fd)
            os.close(fd)
        return self.keyboard

    def key(self, code, states=(1, 0)):
        for state in states:
            self._send_key(code, state)

    def chord(self, codes):
        """Presses the keys in order and releases them in reverse, as a modifier is held: the
        compositor keeps the modifiers' state from the keys themselves."""
        for code in codes:
            self._send_key(code, 1)
        for code in codes[::-1]:
            self._send_key(code, 0)

    def _send_key(self, code, state):
        keyboard = self._keyboard()
        self.time += 10
        self.connection.send(keyboard, _KEYBOARD["key"], struct.pack("<III", self.time, code, state))
        if code in _MODIFIER_MASKS:
            mask = _MODIFIER_MASKS[code]
            self.held_modifiers = self.held_modifiers | mask if state else self.held_modifiers & ~mask
            self.connection.send(keyboard, _KEYBOARD["modifiers"],
                                 struct.pack("<IIII", self.held_modifiers, 0, 0, 0))

    def token(self, app_id):
        activation = self.connection.bind("xdg_activation_v1", 1)
        token = self.connection.new_id()
        received = []
        self.connection.listeners[token] = (
            lambda opcode, payload: received.append(payload[4:4 + struct.unpack_from(
                "<I", payload)[0] - 1].decode()))
        self.connection.send(activation, _ACTIVATION_GET_TOKEN, struct.pack("<I", token))
        self.connection.send(token, _TOKEN["set_app_id"], _string(app_id))
        self.connection.send(token, _TOKEN["commit"])
        while not received:
            self.connection.dispatch_one()
        self.connection.send(token, _TOKEN["destroy"])
        return received[0]


def main():
    extent = [int(part) for part in sys.argv[1:3]]  # the layout's logical size
    client = VirtualInput(Connection())
    # The devices exist before the clients under test start, so that each of them gets a pointer
    # and keyboard of its own from the start; a client that binds a pointer later gets no enter
    # event for where the pointer already is.
    client.move(0, 0, extent)
    client._keyboard()
    client.connection.roundtrip()
    print(json.dumps({"ready": True}), flush=True)
    for line in sys.stdin:
        command = json.loads(line)
        answer = {}
        if "move" in command:
            client.move(*command["move"], extent)
        elif "press" in command:
            client.button(command["press"], True)
        elif "release" in command:
            client.button(command["release"], False)
        elif "key" in command:
            client.key(command["key"])
        elif "chord" in command:
            client.chord(command["chord"])
        elif "down" in command:
            client.key(command["down"], states=(1,))
        elif "up" in command:
            client.key(command["up"], states=(0,))
        elif "token" in command:
            answer["token"] = client.token(command["token"])
        client.connection.roundtrip()
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
