#!/usr/bin/env python3
"""Writes the seed corpus of the body mixer into corpus/lnz_mate/: two of our own descriptions, each ended by a
zero byte, then one byte per looks trait (bit 0 of an ancestor trait's byte picks the ancestor)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")


def read(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as f:
        return f.read()


TANSY = read("Content", "Breeds", "Cat", "Tansy", "Tansy.lnz")
DAPPLE = read("Content", "Breeds", "Dog", "Dapple", "Dapple.lnz")
BRAMBLE = read("Tests", "Kovi", "heredity", "fixtures", "Bramble", "Bramble.lnz")
CRITTER = read("Tests", "fuzz", "corpus", "lnz", "critter.lnz")
FLAT = b"[Species]\n1\n[Num Glomz]\n67\n[Default Scales]\n0\n130\n"


def seed(name, first, second, choices):
    out = os.path.join(HERE, "corpus", "lnz_mate")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name), "wb") as f:
        f.write(first + b"\0" + second + b"\0" + bytes(choices))


# Spot seed first, then traits 1 to 24; number traits are stored as byte - 60.
MIXED = [9, 1, 157, 0, 1, 0, 1, 1, 0, 1, 1, 0, 107, 74, 65, 61, 62, 67, 61, 150, 130, 1, 0, 68, 50]
seed("tansy_bramble", TANSY, BRAMBLE, MIXED)
seed("bramble_only", TANSY, BRAMBLE, [3] + [1] * 11 + [107, 74, 68, 60, 60, 60, 60, 160, 160, 1, 1, 80, 10])
seed("cat_and_dog", TANSY, DAPPLE, MIXED)
seed("critters", CRITTER, CRITTER, [200] * 25)
seed("flat_refused", BRAMBLE, FLAT, MIXED)
seed("few_choices", DAPPLE, BRAMBLE, [1, 0, 1])
