#!/usr/bin/env python3
"""Seeds for menu_sync_fuzz: for each menu scene, as host and as two guests,
twelve frames of well-formed records (the scene's number, an order 0..6)."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
numbers = (root / "src/app/scene/scene_no.h").read_text()


def scene_no(name):
    return int(re.search(r"TSceneNo %s = (\d+);" % name, numbers).group(1))


# In the order the target chooses them from its first byte.
scenes = ["scTitle", "scModeSelect", "scTeamSelect", "scVersus", "scPosSelect", "scOption"]
keys = [0x00, 0x10, 0x20, 0x01, 0x00]  # packed: none, up, down, button 1, none
for i, name in enumerate(scenes):
    for own in (0, 1, 2):
        data = bytearray([i, own, 0x0F])
        for frame in range(12):
            data.append(keys[frame % len(keys)])
            for member in range(4):
                rec = bytearray(24)
                rec[0], rec[1], rec[2] = frame % 3, frame % 2, member % 3
                rec[5:12] = bytes(range(7))
                rec[12:19] = bytes(range(7))
                rec[22], rec[23] = scene_no(name), frame
                data += rec
        (out / f"{name}_{own}").write_bytes(bytes(data))
