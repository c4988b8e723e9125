// Builds RIFF WAVE images for the sound tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavetest {

// Builds WAVE files in memory, byte by byte. Multi-byte numbers go through the two little-endian
// writers, format and sample data become chunks with an id and a body, and Riff joins the chunks
// in the order given and fills in the sizes. Chunks are not checked against each other, so a test
// can also put together odd files.
inline void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
};

inline Chunk FmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                      std::vector<uint8_t> extra = {}, bool withCbSize = false)
{
    Chunk c{"fmt ", {}};
    Put16(c.body, tag);
    Put16(c.body, channels);
    Put32(c.body, rate);
    // Bytes per second: mono 16-bit at 22050 has a block of 2 bytes, so 44100.
    Put32(c.body, rate * blockAlign);
    Put16(c.body, blockAlign);
    Put16(c.body, bits);
    // Without the size word the body is 16 bytes; with it 18 plus the extra bytes, even when there
    // are none.
    if (withCbSize || !extra.empty()) {
        Put16(c.body, uint16_t(extra.size()));
        c.body.insert(c.body.end(), extra.begin(), extra.end());
    }
    return c;
}

inline Chunk PcmFmt(uint16_t channels, uint32_t rate, uint16_t bits)
{
    return FmtChunk(1, channels, rate, bits, uint16_t(channels * bits / 8));
}

inline Chunk DataChunk(std::vector<uint8_t> bytes) { return Chunk{"data", std::move(bytes)}; }

inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks)
{
    std::vector<uint8_t> v{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        v.insert(v.end(), c.id.begin(), c.id.end());
        Put32(v, uint32_t(c.body.size()));
        v.insert(v.end(), c.body.begin(), c.body.end());
        // Pads an odd body to an even length; the chunk's own size leaves the pad out, the RIFF
        // size counts it.
        if (c.body.size() & 1) v.push_back(0);
    }
    uint32_t riff = uint32_t(v.size() - 8);
    std::memcpy(v.data() + 4, &riff, 4);
    return v;
}

inline std::vector<uint8_t> Samples16(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> v;
    for (int16_t x : s) Put16(v, uint16_t(x));
    return v;
}

// A mono 16-bit PCM image of the given samples.
inline std::vector<uint8_t> PcmMono16(const std::vector<int16_t>& s, uint32_t rate = 22050)
{
    return Riff({PcmFmt(1, rate, 16), DataChunk(Samples16(s))});
}

} // namespace wavetest
