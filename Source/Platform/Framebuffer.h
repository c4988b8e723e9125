// Pixels of a window as the window layer keeps them for reading back (headless windows, screenshots):
// top-down rows of red, green, blue bytes. Also the clipping rule that every present call follows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Platform/XGeometry.h"

namespace platform {

// A 24-bit bottom-up blue-green-red buffer as the stage hands it over: rowBytes is at least 3 * width.
struct BgrBuffer {
    const uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int rowBytes = 0;

    bool IsValid() const;
    // The first byte of row y counted from the top.
    const uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(height - 1 - y) * rowBytes; }
};

// The part of rect (buffer coordinates) that lies in the buffer and, moved by origin, in a target of
// targetWidth x targetHeight; empty when nothing is left.
XRect ClipPresentRect(const XRect& rect, const BgrBuffer& buffer, XPoint origin, int targetWidth, int targetHeight);

struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    // A new size keeps the pixels both sizes share; new pixels are black.
    void Resize(int newWidth, int newHeight);
    // 0xRRGGBB, or 0 outside.
    uint32_t Pixel(int x, int y) const;
    void Fill(uint32_t colour);
    // Copies only the given rectangles of the buffer, its (0, 0) placed at origin. False for a bad buffer.
    bool CopyRects(const BgrBuffer& buffer, std::span<const XRect> rects, XPoint origin);
    // Writes an 8-bit RGB PNG; on failure no partial file is left and error says why.
    bool WritePng(const std::string& path, std::string* error = nullptr) const;
};

} // namespace platform
