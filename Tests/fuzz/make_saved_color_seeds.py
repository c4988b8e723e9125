#!/usr/bin/env python3
"""Writes the hand-made seed corpus of the saved-colour reader into corpus/saved_colors/."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "saved_colors")


def record(valid, imported, eyelid, marks, groups, colours):
    out = struct.pack("<BBi", valid, imported, eyelid)
    out += struct.pack("<i", len(marks)) + bytes(marks)
    out += struct.pack("<i", len(groups)) + b"".join(struct.pack("<i", g) for g in groups)
    out += struct.pack("<i", len(colours)) + b"".join(struct.pack("<i", c) for c in colours)
    return out


def main():
    os.makedirs(HERE, exist_ok=True)
    marks = [1 if b in (3, 7, 40) else 0 for b in range(512)]
    colours = [47 if m else -1 for m in marks]
    groups = [-1] * 15
    groups[4] = 32
    seeds = {
        "painted": record(1, 0, 56, marks, groups, colours),
        "imported": record(1, 1, -1, marks, [-1] * 15, colours),
        "longer_lists": record(1, 0, 12, marks + [1, 1], groups + [7], colours + [9, 9, 9]),
        "short_lists": record(0, 0, -1, marks[:10], groups[:3], colours[:5]),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
