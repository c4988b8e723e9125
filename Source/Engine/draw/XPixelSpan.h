// The rasteriser's inner loops: palette colours and texture bytes written as blue-green-red spans.
#pragma once
#include "Engine/draw/XAbstractDraw.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "pixel packing assumes a little-endian host");

namespace xpix {

// Blue, green, red of a palette entry in the low three bytes.
inline uint32_t PaletteBGR(uint8_t index)
{
    uint32_t v;
    std::memcpy(&v, &XAbstractDraw::theirIdealBitmap.colors[index], 4);
    return v & 0xFFFFFFu;
}

inline void Put24(uint8_t* p, uint32_t bgr)
{
    p[0] = static_cast<uint8_t>(bgr);
    p[1] = static_cast<uint8_t>(bgr >> 8);
    p[2] = static_cast<uint8_t>(bgr >> 16);
}

// One solid colour, packed once so that a span is written eight pixels (24 bytes) at a time.
class Fill24 {
public:
    explicit Fill24(uint32_t bgr)
    {
        const uint64_t v = bgr & 0xFFFFFFu;
        const uint64_t c0 = v & 0xFF, c2 = v >> 16;
        // Bytes 0-47 repeat blue, green, red.
        const uint64_t p = v | (v << 24) | (v << 48);
        m_q[0] = m_q[3] = p;
        m_q[1] = m_q[4] = (p >> 16) | ((c2 | (c0 << 8)) << 48);
        m_q[2] = m_q[5] = (p >> 8) | (c2 << 56);
        m_bgr = static_cast<uint32_t>(v);
        m_flat = ((v ^ (v >> 8)) & 0xFFFF) == 0;
    }
    uint32_t Color() const { return m_bgr; }
    // Inlined: most callers write a few pixels, where a call costs as much as the writes.
    [[gnu::always_inline]] void Span(uint8_t* p, int n) const
    {
        if (n <= 0) return;
        // Most spans (a ball's rows and edges) are short, where a general fill costs more to start than to run.
        if (m_flat && n >= kLongSpan) {
            std::memset(p, static_cast<int>(m_bgr & 0xFF), static_cast<size_t>(n) * 3);
            return;
        }
        // The pattern repeats every pixel, so the last chunk may overlap the one before it at a whole pixel.
        uint8_t* const end = p + static_cast<ptrdiff_t>(n) * 3;
        if (n >= 16) {
            // Sixteen pixels a step.
            for (; end - p >= 48; p += 48) std::memcpy(p, m_q, 48);
            if (p != end) std::memcpy(end - 48, m_q, 48);
            return;
        }
        if (n >= 8) {
            std::memcpy(p, m_q, 24);
            std::memcpy(end - 24, m_q, 24);
            return;
        }
        if (n >= 4) {
            std::memcpy(p, m_q, 12);
            std::memcpy(end - 12, m_q, 12);
            return;
        }
        // One to three pixels: two stores that overlap at the same pattern bytes.
        const auto* q = reinterpret_cast<const uint8_t*>(m_q);
        const size_t bytes = static_cast<size_t>(n) * 3;
        if (n == 3) {
            std::memcpy(p, q, 8);
            std::memcpy(p + 1, q + 1, 8);
        } else if (n == 2) {
            std::memcpy(p, q, 4);
            std::memcpy(p + bytes - 4, q + bytes - 4, 4);
        } else {
            std::memcpy(p, q, 2);
            std::memcpy(p + 1, q + 1, 2);
        }
    }

private:
    static constexpr int kLongSpan = 128;
    uint64_t m_q[6];
    uint32_t m_bgr;
    bool m_flat;
};

// A span of ready pixels. Short spans are copied as two overlapping fixed-size moves, which stay
// inside the span and avoid the start-up cost of a general copy.
inline void CopySpan(uint8_t* dst, const uint8_t* src, size_t n)
{
    auto twice = [&](auto chunk) {
        constexpr size_t k = sizeof chunk;
        std::memcpy(&chunk, src, k);
        decltype(chunk) tail;
        std::memcpy(&tail, src + n - k, k);
        std::memcpy(dst, &chunk, k);
        std::memcpy(dst + n - k, &tail, k);
    };
    struct Bytes16 {
        uint64_t a, b;
    };
    struct Bytes32 {
        uint64_t a, b, c, d;
    };
    if (n >= 64)
        std::memcpy(dst, src, n);
    else if (n >= 32)
        twice(Bytes32{});
    else if (n >= 16)
        twice(Bytes16{});
    else if (n >= 8)
        twice(uint64_t{});
    else if (n >= 4)
        twice(uint32_t{});
    else
        for (; n > 0; --n) *dst++ = *src++;
}

// How a texture byte becomes a palette index: with lowOnly the shade lifts only indices below 10,
// otherwise it is added to every byte (wrapping at 256).
struct ShadeRule {
    int shade = 0;
    bool lowOnly = false;
    uint8_t operator()(uint8_t t) const
    {
        if (lowOnly) return t < 10 ? static_cast<uint8_t>(t + shade) : t;
        return static_cast<uint8_t>(t + shade);
    }
};

} // namespace xpix
