#!/usr/bin/env python3
"""Writes the hand-made seed corpus of the WAVE reader into corpus/wave/."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "wave")


def chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(tag, channels, rate, bits, align, extra=None):
    b = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if extra is not None:
        b += struct.pack("<H", len(extra)) + extra
    return chunk(b"fmt ", b)


def ima_block(channels, align, seed):
    head = b"".join(struct.pack("<hBB", (seed * 977 + c * 131) % 20000 - 10000, (seed + c * 7) % 89, 0)
                    for c in range(channels))
    data = bytes((seed * 37 + i * 11) & 0xFF for i in range(align - len(head)))
    return head + data


pcm = bytes((i * 7) & 0xFF for i in range(200))
seeds = {
    "pcm16_mono.wav": riff(fmt(1, 1, 22050, 16, 2), chunk(b"data", pcm)),
    "pcm8_stereo.wav": riff(fmt(1, 2, 11025, 8, 2), chunk(b"data", pcm)),
    "data_first.wav": riff(chunk(b"data", pcm[:50]), fmt(1, 2, 44100, 16, 4)),
    "odd_chunk.wav": riff(fmt(1, 1, 22050, 16, 2), chunk(b"LIST", b"abc"), chunk(b"data", pcm[:33])),
    "ima_mono.wav": riff(fmt(0x11, 1, 22050, 4, 256, struct.pack("<H", 505)),
                         chunk(b"data", ima_block(1, 256, 1) + ima_block(1, 256, 2)[:100])),
    "ima_stereo.wav": riff(fmt(0x11, 2, 11025, 4, 72, b""), chunk(b"data", ima_block(2, 72, 3) * 2)),
    "fmt_only.wav": riff(fmt(1, 1, 22050, 16, 2)),
    "truncated.wav": riff(fmt(1, 1, 22050, 16, 2), chunk(b"data", pcm))[:60],
    "ms_adpcm.wav": riff(fmt(2, 1, 22050, 4, 256, b"\0" * 32), chunk(b"data", pcm)),
}

os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
