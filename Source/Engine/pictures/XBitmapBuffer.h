// An uncompressed picture: the single picture a filmstrip can hold, and a scratch image for photographs.
// Rows have no filler bytes; each maker says whether the first stored row is the top or the bottom (the
// filmstrip keeps its pictures top row first). Pixels: 8 bits a palette index, 16 bits 5-5-5 blue low,
// 24 bits blue, green, red, 32 bits the same and a fourth byte.
#pragma once
#include "Platform/XGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class XAbstractDraw;

class XBitmapBuffer {
public:
    // Frees old pixels and allocates width x height pixels of depth bits, all 0.
    void Create(uint32_t width, uint32_t height, uint32_t depth);
    void Free();
    // Zeroes the pixels of a loaded buffer.
    bool Clear();

    // A BMP file (or bare DIB) of 8, 16, 24 or 32 bits, checked against its size. An 8-bit one takes its own
    // colour table, the others the fixed palette; the pixels then go to 24 bits (to24) or 32 with alpha, top
    // row first unless keepStoredOrder. False for anything it cannot read.
    bool CreateFromBMP(const uint8_t* file, size_t size, bool keepStoredOrder, bool to24);
    // A packed bitmap whose rows follow its header directly (as CreateDIB makes them), in the stored order.
    bool CreateFromDIB(const std::vector<uint8_t>& dib);
    // A packed bitmap of the pixels: a 40-byte header (positive height) and rows padded to 4 bytes, in the
    // stored order. Empty when nothing is loaded.
    std::vector<uint8_t> CreateDIB() const;

    // colourTable: 256 entries of blue, green, red, reserved; needed for 8-bit pixels.
    bool ConvertTo24(const uint8_t* colourTable);
    // Alpha 0 for index 253, for black, and for the table's entry 253 in a 24-bit picture; else 255.
    bool ConvertTo32(const uint8_t* colourTable);
    void FlipRows();
    // Copies the source's rows centred in this buffer and moved by (dx, dy); what falls outside is left out.
    // False when either is not loaded, the depths differ or the source is larger.
    bool CopyCentered(const XBitmapBuffer* source, int dx, int dy);

    // Into a 24- or 32-bit surface. With r: the picture placed at r's corner less the cut, first stored row at
    // the top, drawn only inside r. Without r: first stored row on the surface's bottom row, going up. 8-bit
    // pixels of index 250 are not drawn. Everything is clipped to the surface. False when nothing is drawn.
    bool DrawToPort(XAbstractDraw* target, const XRect* r, const XPoint* cut) const;
    // An 8-bit picture into an 8-bit surface, byte for byte, placed as DrawToPort places it with r.
    bool Draw8BitToPort(XAbstractDraw* target, const XRect* r, const XPoint* cut) const;

    uint32_t RowBytes() const { return width * bitsPerPixel / 8; }
    uint8_t* Row(uint32_t y) { return pixels.data() + size_t(y) * RowBytes(); }
    const uint8_t* Row(uint32_t y) const { return pixels.data() + size_t(y) * RowBytes(); }

    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t bitsPerPixel = 0;
    std::vector<uint8_t> pixels;
    uint32_t spare[4] = {};
    bool loaded = false;
    // Set when ConvertTo32 found 32-bit pixels already.
    bool kept32 = false;
    // The depth before the last conversion; 0 after every fill.
    uint32_t previousDepth = 0;

private:
    bool Replace(std::vector<uint8_t> newPixels, uint32_t depth);
};
