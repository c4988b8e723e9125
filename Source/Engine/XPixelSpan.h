// The rasteriser's inner loops: palette colours and texture bytes written as blue-green-red spans.
#pragma once
#include "Engine/XAbstractDraw.h"

#include <bit>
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
        uint8_t pattern[24];
        for (int i = 0; i < 8; ++i) Put24(pattern + 3 * i, bgr);
        std::memcpy(m_q, pattern, sizeof m_q);
        m_bgr = bgr;
        m_flat = ((bgr ^ (bgr >> 8)) & 0xFFFF) == 0;
    }
    uint32_t Color() const { return m_bgr; }
    void Span(uint8_t* p, int n) const
    {
        if (n <= 0) return;
        if (m_flat) {
            std::memset(p, static_cast<int>(m_bgr & 0xFF), static_cast<size_t>(n) * 3);
            return;
        }
        for (; n >= 8; n -= 8, p += 24) std::memcpy(p, m_q, 24);
        for (; n > 0; --n, p += 3) Put24(p, m_bgr);
    }

private:
    uint64_t m_q[3];
    uint32_t m_bgr;
    bool m_flat;
};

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

// n texture bytes into n pixels; each pixel but the last is stored as four bytes, the fourth being
// overwritten by the next pixel.
inline void TextureSpan24(uint8_t* p, const uint8_t* tex, int n, const ShadeRule& rule)
{
    if (n <= 0) return;
    const XRGBQuad* pal = XAbstractDraw::theirIdealBitmap.colors;
    auto run = [&](auto map) {
        for (int i = 0; i < n - 1; ++i, p += 3) std::memcpy(p, &pal[map(tex[i])], 4);
        std::memcpy(p, &pal[map(tex[n - 1])], 3);
    };
    if (rule.lowOnly)
        run([&](uint8_t t) { return t < 10 ? static_cast<uint8_t>(t + rule.shade) : t; });
    else if (rule.shade != 0)
        run([&](uint8_t t) { return static_cast<uint8_t>(t + rule.shade); });
    else
        run([](uint8_t t) { return t; });
}

} // namespace xpix
