// A small IMA ADPCM encoder for the tests, with its own tables. It returns the blocks and the samples a
// correct decoder must give back (the encoder's own reconstruction).
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace imatest {

inline const int kSteps[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428,
    4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350,
    22385, 24623, 27086, 29794, 32767};
inline const int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct Coder {
    int predictor = 0;
    int index = 0;

    uint8_t Encode(int sample)
    {
        int step = kSteps[index];
        int diff = sample - predictor;
        uint8_t code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        int delta = step >> 3;
        if (diff >= step) { code |= 4; diff -= step; delta += step; }
        if (diff >= step >> 1) { code |= 2; diff -= step >> 1; delta += step >> 1; }
        if (diff >= step >> 2) { code |= 1; delta += step >> 2; }
        predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
        index = std::clamp(index + kIndexShift[code & 7], 0, 88);
        return code;
    }
};

struct Encoded {
    std::vector<uint8_t> bytes;
    std::vector<int16_t> decoded; // interleaved, what the decoder must give
};

// Interleaved input; blocks of blockAlign bytes, the last one cut short after its last byte (choose lengths
// that fill whole bytes, or whole 4-byte groups with two channels, or the decoder sees padding nibbles).
inline Encoded Encode(const std::vector<int16_t>& input, int channels, int blockAlign, int startIndex = 0)
{
    Encoded out;
    const int header = 4 * channels;
    const int perBlock = (blockAlign - header) * 2 / channels + 1;
    const size_t frames = input.size() / channels;
    std::vector<Coder> coders(channels);
    for (int c = 0; c < channels; ++c) coders[c].index = startIndex;
    for (size_t first = 0; first < frames; first += perBlock) {
        const size_t count = std::min<size_t>(perBlock, frames - first);
        std::vector<uint8_t> block(blockAlign, 0);
        for (int c = 0; c < channels; ++c) {
            int16_t s = input[first * channels + c];
            coders[c].predictor = s;
            block[4 * c] = uint8_t(s);
            block[4 * c + 1] = uint8_t(uint16_t(s) >> 8);
            block[4 * c + 2] = uint8_t(coders[c].index);
            out.decoded.push_back(s);
        }
        size_t used = header;
        for (size_t n = 1; n < count; ++n) {
            for (int c = 0; c < channels; ++c) {
                const size_t k = n - 1;
                const size_t at = header + (k / 8) * 4 * channels + 4 * c + (k % 8) / 2;
                uint8_t code = coders[c].Encode(input[(first + n) * channels + c]);
                block[at] |= (k % 2) ? uint8_t(code << 4) : code;
                out.decoded.push_back(int16_t(coders[c].predictor));
                used = std::max(used, at + 1);
            }
        }
        out.bytes.insert(out.bytes.end(), block.begin(), block.begin() + std::min<size_t>(used, blockAlign));
    }
    return out;
}

} // namespace imatest
