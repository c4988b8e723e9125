#!/usr/bin/env python3
"""Writes the seed corpora of the heredity readers (genome, attitudes, associations, vet history, family tree,
comments, the whole pet record) into corpus/<name>/. Each seed starts with the byte that picks the stream:
0 seekable, 1 one-way (the pet record's bit 1 picks the older version)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def i32(*values):
    return b"".join(struct.pack("<i", v) for v in values)


def i16(v):
    return struct.pack("<h", v)


def allele(value=-1, spread=0, state=0, weight=100, weighting=1, no_blend=0):
    return i32(value, spread) + bytes([state]) + i32(weight) + bytes([weighting, no_blend])


def chromosome(alleles):
    return i32(len(alleles)) + b"".join(alleles)


def genome(sprite_len=41, behavior_len=22, looks_len=25):
    sprite = [allele(state=1 if i <= 7 or 37 <= i <= 39 else 0, value=(1 << (i % 8)) if i <= 7 else 30 + i)
              for i in range(sprite_len)]
    behavior = [allele(50 + i, i % 20, weighting=0) for i in range(behavior_len)]
    looks = [allele(4001, 77, weighting=1) for _ in range(looks_len)]
    one_set = chromosome(sprite) + chromosome(behavior) + chromosome(looks)
    return one_set + one_set


def data_value(value=-1, spread=0, state=0, offset=0, period=60):
    return allele(value, spread, state) + i32(offset, period)


def descriptor(values):
    return i32(len(values)) + b"".join(values)


def matrix():
    guid = bytes(range(16))
    sprite_keys = i32(2) + i32(2, 0, 2) + bytes(16) + i16(1234) + i32(1, 1) + guid + i16(4001)
    goal_keys = i32(2) + i32(2, 0, 1) + i16(20047) + i32(1, 2) + i16(20000)
    values = i32(3, 12, -40, 0)
    times = i32(3, 1700000000, 1700000100, 1700000200)
    relations = i32(1) + guid + i32(2, 30, 4, -5) + bytes([1])
    return sprite_keys + goal_keys + values + times + relations


def vet_history():
    play = i32(0x504C4159, 30, 2, 1700000000, 1700000060, 2, 1, 1)
    mate = i32(0x4D415445, 30, 1, 1700003600, 1, 1)
    snapshot = i32(50, 50, 50, 0, 0, 0, 10, 3, 40, 1700000000)
    return i32(2) + play + mate + i32(1) + snapshot


def text(s):
    return i32(len(s)) + s


def ancestry_node(name, breed, adopter, female, mother=None, father=None, depth=1):
    out = bytes(range(16)) + text(name) + text(breed) + text(adopter) + i32(1700000000, 0, depth)
    out += bytes([1 | (2 if female else 0)])
    out += bytes([1]) + mother if mother else bytes([0])
    out += bytes([1]) + father if father else bytes([0])
    return out


SECTION = b"t.o.lvanekoviIII\0"
ATTITUDES = b"ToLvAnEkOvIIII\0"


def saved_colours():
    return bytes([1, 0]) + i32(-1) + i32(512) + bytes(512) + i32(15) + i32(*([-1] * 15)) + i32(512) + i32(*([-1] * 512))


def body_list(entries=18, seed=4242):
    empty_description = b"\0" + struct.pack("<I", 0x03BBCCAA)
    clothing = b"".join(i32(0) + bytes(64) + bytes(128) for _ in range(entries))
    return empty_description * 2 + struct.pack("<I", seed) + clothing + i32(0)


def pet_record(older=False, pregnant=False, young=0, comments=1):
    out = SECTION + bytes([1]) + i32(*range(100, 106)) + i32(107, 108) + bytes([0]) + i32(*([1700000000] * 8))
    out += bytes(2400) + i32(50, 50, 50, 0, 0, 0, 10, 0, 31) + i32(0x1234) + saved_colours() + i32(0)
    out += SECTION + body_list(17 if older else 18) + SECTION
    out += bytes([1, 0, 0, 1 if pregnant else 0]) + vet_history() + genome()
    litter = 2 if pregnant else 0
    if not older:
        out += i32(litter)
    if pregnant:
        count = 1 if older else litter
        out += genome() + b"".join(body_list(17 if older else 18, 11) for _ in range(count))
        out += ancestry_node(b"", b"", b"", True) + i32(1700001000) + bytes([1])
    out += SECTION + descriptor([data_value(50 + i, 5) for i in range(41)])
    out += descriptor([data_value(50, 0, period=3) for _ in range(22)]) + matrix() + ATTITUDES
    out += i32(77) + ancestry_node(b"Biscuit", b"Terrier", b"Ann", False) + text(b"Ann")
    out += text(b"Good dog") + i32(5) + i32(comments) + (text(b"Ate the sofa") + i32(6)) * comments
    out += bytes([1 if young else 0])
    for _ in range(young):
        out += pet_record(older, comments=0)
    if not older:
        out += i32(*([3] * 10)) + i32(1) + bytes(16) + bytes([1, 0, 0, 0])
    out += i32(123456, 0, 1700002000) + bytes([1])
    mate = bytes(range(16)) + i32(1700003000, 2)
    out += i32(1) + mate + i32(0) + i32(2) + mate + mate
    return out


def main():
    gran = ancestry_node(b"Gran", b"Setter", b"", True)
    mum = ancestry_node(b"Mum", b"Setter", b"Ann", True, mother=gran, depth=2)
    dad = ancestry_node(b"Dad", b"", b"", False)
    corpora = {
        "pet_record": {
            "plain": pet_record(),
            "pregnant": pet_record(pregnant=True),
            "with_young": pet_record(pregnant=True, young=2),
            "older": pet_record(older=True),
            "cut": pet_record()[:9000],
        },
        "genome": {
            "default": genome(),
            "short": genome(2, 30, 0),
            "cut": genome()[:100],
        },
        "goal_descriptor": {
            "expressed": descriptor([data_value(50 + i, 5, offset=(i % 3) - 1, period=1 + i) for i in range(22)]),
            "states": descriptor([data_value(0b101, 0, 1) for _ in range(4)]),
            "bad_period": descriptor([data_value(50, 0, period=0)]),
        },
        "association_matrix": {
            "learned": matrix(),
            "empty": i32(0, 0, 0, 0, 0),
            "index_outside": i32(1, 1, 9) + bytes(16) + i16(1) + i32(0, 0, 0, 0),
        },
        "vet_history": {
            "history": vet_history(),
            "empty": i32(0, 0),
            "unequal": i32(1, 0x504C4159, 30, 2, 1, 2, 1, 7, 0),
        },
        "ancestry": {
            "three_generations": ancestry_node(b"Biscuit", b"Terrier", b"Ann", False, mother=mum, father=dad,
                                               depth=3),
            "lone": ancestry_node(b"", b"", b"", False),
            "long_name": bytes(16) + i32(100000) + b"x",
        },
        "comment_info": {
            "note": text(b"Loves the ball") + i32(1700000000),
            "empty": i32(0, 0),
            "too_long": i32(50) + b"short",
        },
    }
    for name, seeds in corpora.items():
        folder = os.path.join(HERE, name)
        os.makedirs(folder, exist_ok=True)
        for seed, data in seeds.items():
            older = 2 if seed == "older" else 0
            for mode, tag in ((0, "seek"), (1, "pipe")):
                with open(os.path.join(folder, f"{seed}_{tag}"), "wb") as f:
                    f.write(bytes([mode | older]) + data)


if __name__ == "__main__":
    main()
