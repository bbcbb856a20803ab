#!/usr/bin/env python3
"""Writes res/dialogs/103.dlginit: the control initialisation records of the launcher overlay.

Each record is: control id (u16), message (u16), data length (u32), data; a u16 zero ends them.
"""
import struct
import sys
import uuid


def guid_bytes(text):
    return uuid.UUID(text).bytes_le


def browser_state():
    block = struct.pack("<III", 76, 1482, 794) + bytes(24)
    block += struct.pack("<I", 76) + bytes(8) + struct.pack("<I", 1)
    block += guid_bytes("0057D0E0-3573-11CF-AE69-08002B2E1262") + bytes(8)
    link = struct.pack("<I", 76) + guid_bytes("00021401-0000-0000-C000-000000000046")
    link += struct.pack("<I", 0x80)  # link flags: IsUnicode
    link += bytes(4 + 8 * 3 + 4 + 4)  # attributes, three file times, file size, icon index
    link += struct.pack("<I", 1)  # show command SW_SHOWNORMAL
    link += bytes(2 + 2 + 4 + 4)  # hot key, two reserved words, reserved dword
    link = link[:76].ljust(76, b"\0")
    data = bytes(4) + block + link + bytes(4)
    assert len(data) == 160, len(data)
    return data


def button_settings(full_text_tool, image_type):
    settings = [
        ("MFCButton_Style", "6"),
        ("MFCButton_Autosize", "FALSE"),
        ("MFCButton_Tooltip", ""),
        ("MFCButton_FullTextTool", full_text_tool),
        ("MFCButton_CursorType", "12"),
        ("MFCButton_ImageType", image_type),
        ("MFCButton_ImageOnTop", "FALSE"),
        ("MFCButton_ImageOnRight", "FALSE"),
    ]
    return "".join(f"<{name}>{value}</{name}>" for name, value in settings).encode("ascii")


def record(control_id, message, data):
    return struct.pack("<HHI", control_id, message, len(data)) + data


def main(path):
    out = record(1005, 0x0376, browser_state())
    out += record(1004, 0x037C, button_settings("FALSE", "10"))
    out += record(1012, 0x037C, button_settings("TRUE", "8"))
    out += struct.pack("<H", 0)
    assert len(out) == 926, len(out)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "res/dialogs/103.dlginit")
