#!/usr/bin/env python3
"""Writes the seed corpus of the property-list fuzz target: the configuration files and a user
defaults file in both forms, every value type, texts in ASCII and UTF-16, and files the reader must
refuse (a key holding NUL, a cut-short file)."""
import datetime, os, plistlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)

values = {
    "config": {"game_id": "1001", "platform_id": "256", "channel_id": "ios", "sdk_version": "3.2"},
    "info": {"CFBundleIdentifier": "com.example.game", "CFBundleShortVersionString": "1.0.3",
             "CFBundleURLTypes": [{"CFBundleURLSchemes": ["game1001", "wx1234"]}], "LSRequiresIPhoneOS": True},
    "defaults": {"kxjh_users": [{"user": "玩家", "sign": "abc", "time": 1717243200}], "agreed": True,
                 "volume": 0.75, "last": datetime.datetime(2024, 6, 1, 12, 0, 0), "blob": b"\x00\x01\xfe\xff"},
    "numbers": [0, -1, 2 ** 63 - 1, -2 ** 63, 1.5, -0.0, 1e300, 255, 65535, 2 ** 32],
    "texts": {"ascii": "plain", "utf16": "中文 é ✓", "emoji": "😀", "empty": "", "quote": "<&'\">"},
    "nested": {"a": [[{"b": [1, {"c": []}]}], {}]},
}
for name, value in values.items():
    with open(os.path.join(here, name + ".bin"), "wb") as f:
        f.write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
    with open(os.path.join(here, name + ".xml"), "wb") as f:
        f.write(plistlib.dumps(value, fmt=plistlib.FMT_XML))

with open(os.path.join(here, "nul_key.bin"), "wb") as f:
    f.write(plistlib.dumps({"\u00e9\x00": 1}, fmt=plistlib.FMT_BINARY))
with open(os.path.join(here, "nul_value.bin"), "wb") as f:
    f.write(plistlib.dumps({"a": "x\x00y"}, fmt=plistlib.FMT_BINARY))
cut = plistlib.dumps(values["defaults"], fmt=plistlib.FMT_BINARY)
with open(os.path.join(here, "cut_short.bin"), "wb") as f:
    f.write(cut[: len(cut) // 2])
