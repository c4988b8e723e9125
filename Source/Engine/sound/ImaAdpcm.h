// Our IMA ADPCM decoder: 4 bits a sample in the block layout of WAVE files (a 4-byte header per
// channel, then 4-byte groups of eight samples per channel in turn).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The step sizes and the index moves of the format, shared by the decoder and our encoder.
extern const int16_t kImaStepTable[89];
extern const int8_t kImaIndexTable[16];

struct ImaAdpcmLayout {
    uint16_t channels = 0;
    uint16_t blockAlign = 0;
    uint16_t samplesPerBlock = 0; // per channel, the header sample included; 0 = as many as a block holds
};

// Checks the layout against what a block can hold and fills in samplesPerBlock when it is 0.
bool ImaAdpcmCheckLayout(ImaAdpcmLayout& layout);

// Decodes every block, the last one possibly short, into interleaved 16-bit samples appended to out.
// False when the layout is bad or a block header is corrupt.
bool ImaAdpcmDecode(const ImaAdpcmLayout& layout, const uint8_t* data, size_t size, std::vector<int16_t>& out);
