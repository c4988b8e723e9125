// The run coding of ".spr" frames: one walker serves drawing, checking and recolouring, so all three
// agree on where a run starts and how many bytes it takes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sprrun {

enum class Op : uint8_t {
    Skip,       // n pixels left as they are
    Index,      // n palette indices follow
    IndexKeyed, // n palette indices follow; 253 leaves its pixel
    Fill,       // one palette index follows and fills n pixels (253 fills nothing)
    Colour,     // 3 n bytes of blue, green, red follow
    BlendLight, // 3 n bytes follow; each target byte becomes (2 target + byte) / 3
    BlendHeavy, // 3 n bytes follow; each target byte becomes (target + 2 byte) / 3
};

// The bytes one pixel of a run takes in the coded data.
constexpr unsigned BytesPerPixel(Op op)
{
    switch (op) {
    case Op::Index:
    case Op::IndexKeyed:
        return 1;
    case Op::Colour:
    case Op::BlendLight:
    case Op::BlendHeavy:
        return 3;
    default:
        return 0;
    }
}

constexpr bool KnownEncoding(int32_t encoding) { return encoding >= 1 && encoding <= 4; }

// Calls run(op, n, data) for each run of the coded bytes [p, end), data pointing at the run's own bytes.
// run answers false to stop. False when the bytes end inside a run; an unknown encoding has no runs.
template <class Run>
bool Walk(int32_t encoding, const uint8_t* p, const uint8_t* end, Run&& run)
{
    if (!KnownEncoding(encoding)) return true;
    while (p < end) {
        const unsigned c = *p++;
        Op op;
        unsigned n;
        size_t bytes;
        if (encoding == 3) {
            n = (c & 63) ? (c & 63) : 64;
            static constexpr Op kOps[4] = {Op::Skip, Op::BlendLight, Op::BlendHeavy, Op::Colour};
            op = kOps[c >> 6];
            bytes = size_t(BytesPerPixel(op)) * n;
        } else {
            n = (c & 127) ? (c & 127) : 128;
            if (encoding == 4) {
                op = c >= 128 ? Op::Fill : Op::IndexKeyed;
                bytes = c >= 128 ? 1 : n;
            } else if (c >= 128) {
                op = Op::Skip;
                bytes = 0;
            } else {
                op = encoding == 1 ? Op::Index : Op::Colour;
                bytes = size_t(BytesPerPixel(op)) * n;
            }
        }
        if (size_t(end - p) < bytes) return false;
        if (!run(op, n, p)) return true;
        p += bytes;
    }
    return true;
}

} // namespace sprrun
