// An uncompressed picture: the single picture a filmstrip can hold. Rows are stored top row first,
// without filler bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class XBitmapBuffer {
public:
    // Frees old pixels and allocates width x height pixels of depth bits, all 0.
    void Create(uint32_t width, uint32_t height, uint32_t depth);
    void Free();

    uint32_t RowBytes() const { return width * bitsPerPixel / 8; }
    uint8_t* Row(uint32_t y) { return pixels.data() + size_t(y) * RowBytes(); }
    const uint8_t* Row(uint32_t y) const { return pixels.data() + size_t(y) * RowBytes(); }

    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t bitsPerPixel = 0;
    std::vector<uint8_t> pixels;
    bool loaded = false;
    // The depth of the picture the pixels were made from.
    uint32_t previousDepth = 0;
};
