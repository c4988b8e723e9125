// Hand-made BMP files for the picture tests: every header field written here, pixels from a fixed pattern
// whose colours the tests can predict.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace bmpmaker {

struct Shape {
    int bits = 8;
    int width = 5;
    int height = 3;
    bool fileHeader = true; // the 14-byte "BM" header; without it the bytes are a bare DIB
    bool core = false;      // the 12-byte header with 3-byte colour entries
    uint32_t clrUsed = 0;   // stored colours-used (40-byte header only); 0 means the depth's full table
};

inline void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    v[at] = uint8_t(x), v[at + 1] = uint8_t(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

inline int TableSize(const Shape& s)
{
    if (s.clrUsed && !s.core) return int(s.clrUsed);
    return s.bits <= 8 ? 1 << s.bits : 0;
}

inline int RowBytes(int bits, int width) { return (bits * width + 31) / 32 * 4; }

// Colour-table entry i as blue, green, red.
inline uint32_t TableEntry(int i) { return uint32_t((i * 5) & 255) | uint32_t(255 - (i & 255)) << 8 | uint32_t((i * 11 + 7) & 255) << 16; }

// The stored value of pixel (x, y), y counted from the top: an index, a 16-bit word or a colour.
inline uint32_t PixelValue(const Shape& s, int x, int y)
{
    switch (s.bits) {
    case 1: case 4: case 8: {
        const int colours = TableSize(s) ? TableSize(s) : 1;
        return uint32_t((x * 3 + y * 5) % colours);
    }
    case 16: return uint32_t(x * 1234 + y * 4321) & 0x7FFF;
    default: return uint32_t(x * 40 & 255) | uint32_t(y * 60 & 255) << 8 | uint32_t((x * 7 + y) & 255) << 16;
    }
}

// What the picture shows at (x, y): blue, green, red.
inline uint32_t ExpectedBGR(const Shape& s, int x, int y)
{
    const uint32_t v = PixelValue(s, x, y);
    switch (s.bits) {
    case 1: case 4: case 8: return TableEntry(int(v));
    case 16: return ((v & 31) << 3) | (((v >> 2) & 248) << 8) | (((v >> 7) & 248) << 16);
    default: return v;
    }
}

inline std::vector<uint8_t> Make(const Shape& s)
{
    const size_t head = s.fileHeader ? 14 : 0, info = s.core ? 12 : 40;
    const int colours = TableSize(s), entry = s.core ? 3 : 4;
    const size_t tableAt = head + info, bitsAt = tableAt + size_t(colours) * entry;
    const int row = RowBytes(s.bits, s.width);
    std::vector<uint8_t> v(bitsAt + size_t(row) * s.height, 0);
    if (s.fileHeader) {
        v[0] = 'B', v[1] = 'M';
        Put32(v, 2, uint32_t(v.size()));
        Put32(v, 10, uint32_t(bitsAt));
    }
    Put32(v, head, uint32_t(info));
    if (s.core) {
        Put16(v, head + 4, uint32_t(s.width));
        Put16(v, head + 6, uint32_t(s.height));
        Put16(v, head + 8, 1);
        Put16(v, head + 10, uint32_t(s.bits));
    } else {
        Put32(v, head + 4, uint32_t(s.width));
        Put32(v, head + 8, uint32_t(s.height));
        Put16(v, head + 12, 1);
        Put16(v, head + 14, uint32_t(s.bits));
        Put32(v, head + 32, s.clrUsed);
    }
    for (int i = 0; i < colours; ++i) {
        const uint32_t c = TableEntry(i);
        v[tableAt + size_t(i) * entry] = uint8_t(c);
        v[tableAt + size_t(i) * entry + 1] = uint8_t(c >> 8);
        v[tableAt + size_t(i) * entry + 2] = uint8_t(c >> 16);
    }
    for (int y = 0; y < s.height; ++y) {
        uint8_t* r = v.data() + bitsAt + size_t(s.height - 1 - y) * row;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t p = PixelValue(s, x, y);
            switch (s.bits) {
            case 1: r[x / 8] |= uint8_t(p << (7 - x % 8)); break;
            case 4: r[x / 2] |= uint8_t(x % 2 ? p : p << 4); break;
            case 8: r[x] = uint8_t(p); break;
            case 16: r[2 * x] = uint8_t(p), r[2 * x + 1] = uint8_t(p >> 8); break;
            case 24: std::memcpy(r + 3 * x, &p, 3); break;
            default: std::memcpy(r + 4 * x, &p, 3), r[4 * x + 3] = 0xAB; break;
            }
        }
    }
    return v;
}

} // namespace bmpmaker
