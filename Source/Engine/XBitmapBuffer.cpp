/*
 * Sizes and releases the pixel storage; Create starts with Free, so previousDepth is 0 again after
 * either call.
 */
#include "Engine/XBitmapBuffer.h"

void XBitmapBuffer::Create(uint32_t w, uint32_t h, uint32_t depth)
{
    Free();
    width = w;
    height = h;
    bitsPerPixel = depth;
    pixels.assign(size_t(w) * h * depth / 8, 0);
    loaded = true;
}

void XBitmapBuffer::Free()
{
    pixels = {};
    width = height = bitsPerPixel = previousDepth = 0;
    loaded = false;
}
