#!/usr/bin/env python3
"""Writes the hand-made seed corpus of the surface-map reader into corpus/srf/."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "srf")


def srf(cell_size, rows, columns, cells, horizon, wall):
    out = struct.pack("<iii", cell_size, rows, columns) + bytes(cells)
    return out + b"".join(struct.pack("<i", v) for v in horizon + wall)


def main():
    os.makedirs(HERE, exist_ok=True)
    garden = srf(16, 4, 8, [(r * 8 + c) % 15 for r in range(4) for c in range(8)],
                 [300 + 5 * c for c in range(8)], [40 + c for c in range(8)])
    seeds = {
        "garden": garden,
        "one_cell": srf(1, 1, 1, [2], [10], [0]),
        "wide_cells": srf(512, 2, 3, [1, 3, 8, 0, 5, 2], [700, -5, 2**31 - 1], [0, 0, 0]),
        "cut_short": garden[:-3],
        "zero_rows": srf(16, 0, 8, [], [0] * 8, [0] * 8),
        "huge_sizes": struct.pack("<iii", 16, 65536, 65536),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
