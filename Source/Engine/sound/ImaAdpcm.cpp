/*
 * Turns IMA ADPCM blocks into interleaved 16-bit samples. ImaAdpcmDecode first has
 * ImaAdpcmCheckLayout complete or refuse the layout, then walks the data one block at a time. Each
 * block header sets every channel's state afresh, so nothing carries over from one block to the
 * next. Within a block, each nibble goes through Channel::Decode, which moves that channel's
 * predictor and its place in the step table.
 */
#include "Engine/sound/ImaAdpcm.h"

#include <algorithm>

const int16_t kImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t kImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

namespace {

struct Channel {
    int32_t predictor;
    int32_t index;

    // The index must be 0 to 88 on entry; the clamp keeps it so for the next nibble. From
    // predictor 0 and index 0, nibble 7 has step 7 and diff 0 + 7 + 3 + 1 = 11, which leaves
    // predictor 11 and index 8.
    int16_t Decode(uint8_t nibble)
    {
        int32_t step = kImaStepTable[index];
        int32_t diff = step >> 3;
        if (nibble & 4) diff += step;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 1) diff += step >> 2;
        predictor = std::clamp(nibble & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        index = std::clamp(index + kImaIndexTable[nibble], 0, 88);
        return int16_t(predictor);
    }
};

// Mono data is a plain run of nibbles, low first; with two channels it comes in 4-byte groups of eight
// samples per channel in turn, and a ragged last group cannot be decoded.
size_t NibblesPerChannel(uint32_t channels, size_t dataBytes)
{
    // For two channels, 20 bytes make 20 / 8 = 2 whole groups, so 16 nibbles per channel; the last
    // 4 bytes are dropped.
    return channels == 1 ? dataBytes * 2 : dataBytes / (4 * channels) * 8;
}

} // namespace

bool ImaAdpcmCheckLayout(ImaAdpcmLayout& layout)
{
    const uint32_t ch = layout.channels;
    if (ch < 1 || ch > 2) return false;
    const uint32_t header = 4 * ch;
    // Keeps the subtraction below from wrapping, and gives the decoder's loop a block size above 0
    // to advance by.
    if (layout.blockAlign <= header) return false;
    // The 1 added is the header's own sample: a mono block of 256 bytes holds 252 * 2 + 1 = 505.
    const uint32_t most = uint32_t(NibblesPerChannel(ch, layout.blockAlign - header)) + 1;
    if (most < 2) return false;
    if (layout.samplesPerBlock == 0) layout.samplesPerBlock = uint16_t(std::min<uint32_t>(most, 0xFFFF));
    return layout.samplesPerBlock <= most;
}

bool ImaAdpcmDecode(const ImaAdpcmLayout& given, const uint8_t* data, size_t size, std::vector<int16_t>& out)
{
    ImaAdpcmLayout layout = given;
    if (!ImaAdpcmCheckLayout(layout)) return false;
    if (size && !data) return false;
    const uint32_t ch = layout.channels;
    const size_t header = 4 * ch;
    const size_t groupBytes = 4 * ch; // one 4-byte group (8 samples) of every channel
    out.reserve(out.size() + (size / layout.blockAlign + 1) * layout.samplesPerBlock * ch);

    for (size_t at = 0; at < size; at += layout.blockAlign) {
        const size_t blockBytes = std::min<size_t>(layout.blockAlign, size - at);
        if (blockBytes < header) break; // a tail too short for its header holds no samples
        const uint8_t* block = data + at;
        Channel state[2];
        for (uint32_t c = 0; c < ch; ++c) {
            const uint8_t* h = block + 4 * c;
            state[c].predictor = int16_t(uint16_t(h[0] | (h[1] << 8)));
            state[c].index = h[2];
            // A larger index would read past the step table. Blocks decoded before this one stay
            // in out.
            if (state[c].index > 88) return false;
        }
        const size_t nibbles = NibblesPerChannel(ch, blockBytes - header);
        // A short last block yields only the samples its bytes hold.
        const uint32_t samples = uint32_t(std::min<size_t>(layout.samplesPerBlock, nibbles + 1));
        const size_t base = out.size();
        out.resize(base + size_t(samples) * ch);
        for (uint32_t c = 0; c < ch; ++c) out[base + c] = int16_t(state[c].predictor);
        for (uint32_t s = 1; s < samples; ++s) {
            const uint32_t n = s - 1; // nibble number within the channel
            const size_t group = n / 8;
            const uint32_t inGroup = n % 8;
            for (uint32_t c = 0; c < ch; ++c) {
                // Stereo sample 11 has n = 10, so group 1 and inGroup 2; for channel 1 that is
                // byte 8 + 8 + 4 + 1 = 21, low nibble.
                const uint8_t byte = block[header + group * groupBytes + 4 * c + inGroup / 2];
                const uint8_t nibble = inGroup & 1 ? byte >> 4 : byte & 0x0F;
                out[base + size_t(s) * ch + c] = state[c].Decode(nibble);
            }
        }
    }
    return true;
}
