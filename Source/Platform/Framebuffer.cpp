/*
 * Keeps a window's pixels as top-down RGB and fills them from bottom-up BGR buffers. CopyRects
 * checks the buffer, clips each rectangle with ClipPresentRect and then converts row by row
 * without further bounds tests, so it relies on that clipping. Resize keeps width, height and the
 * byte vector in step, which the index arithmetic elsewhere needs. The pixels can be read one at a
 * time or written out as a PNG through libpng.
 */
#include "Platform/Framebuffer.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace platform {

// The shifts in CopyRects expect the first byte in memory to be the lowest of the word.
static_assert(std::endian::native == std::endian::little, "pixel copies move whole words");

// Window sizes are bounded; a buffer beyond this is a caller's fault, not a picture.
static constexpr int kMaxSide = 16384;

bool BgrBuffer::IsValid() const
{
    // The sides are bounded before 3 * width is worked out, so the product cannot overflow.
    return bits && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           rowBytes >= 3 * width;
}

XRect ClipPresentRect(const XRect& rect, const BgrBuffer& buffer, XPoint origin, int targetWidth, int targetHeight)
{
    XRect inBuffer;
    inBuffer.Intersect(rect, XRect(0, 0, buffer.width, buffer.height));
    if (inBuffer.IsEmpty()) return {};
    // The target, seen in buffer coordinates.
    XRect target(-origin.x, -origin.y, targetWidth - origin.x, targetHeight - origin.y);
    XRect clipped;
    clipped.Intersect(inBuffer, target);
    return clipped.IsEmpty() ? XRect() : clipped;
}

void Framebuffer::Resize(int newWidth, int newHeight)
{
    newWidth = std::clamp(newWidth, 0, kMaxSide);
    newHeight = std::clamp(newHeight, 0, kMaxSide);
    if (newWidth == width && newHeight == height) return;
    // The new vector starts as zeros, which makes added pixels black. Rows are copied one by one
    // because their length changes with the width.
    std::vector<uint8_t> pixels(static_cast<size_t>(newWidth) * newHeight * 3);
    int keepWidth = std::min(width, newWidth), keepHeight = std::min(height, newHeight);
    for (int y = 0; y < keepHeight; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * newWidth * 3], &rgb[static_cast<size_t>(y) * width * 3],
                    static_cast<size_t>(keepWidth) * 3);
    rgb.swap(pixels);
    width = newWidth;
    height = newHeight;
}

uint32_t Framebuffer::Pixel(int x, int y) const
{
    // The result 0 also means black, so callers that must tell the two apart check the bounds
    // themselves.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

void Framebuffer::Fill(uint32_t colour)
{
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        rgb[i] = static_cast<uint8_t>(colour >> 16);
        rgb[i + 1] = static_cast<uint8_t>(colour >> 8);
        rgb[i + 2] = static_cast<uint8_t>(colour);
    }
}

bool Framebuffer::CopyRects(const BgrBuffer& buffer, std::span<const XRect> rects, XPoint origin)
{
    // A bad buffer is refused before a pixel changes; rectangles that clip to nothing still count
    // as success.
    if (!buffer.IsValid()) return false;
    for (const XRect& r : rects) {
        XRect c = ClipPresentRect(r, buffer, origin, width, height);
        for (int y = c.top; y < c.bottom; ++y) {
            const uint8_t* src = buffer.Row(y) + static_cast<size_t>(c.left) * 3;
            uint8_t* dst = &rgb[(static_cast<size_t>(y + origin.y) * width + c.left + origin.x) * 3];
            // Two pixels a load and a store; the two bytes written past them belong to the next pixel, so the
            // last pixel or two go byte by byte.
            int x = c.left;
            // The strict test leaves at least three pixels, 9 bytes, for each 8-byte access. A row
            // of 5 takes two double steps and one single; a row of 4 takes one double step and two
            // singles.
            for (; x + 2 < c.right; x += 2, src += 6, dst += 6) {
                uint64_t bgr;
                std::memcpy(&bgr, src, 8);
                const uint64_t reversed = __builtin_bswap64(bgr); // bytes: ? ? r1 g1 b1 r0 g0 b0
                // The first shift brings r0 g0 b0 to the low three bytes, the second puts r1 g1 b1
                // above them. The top two bytes are zero and are overwritten by the next step.
                const uint64_t two = reversed >> 40 | (reversed >> 16 & 0xFFFFFFu) << 24;
                std::memcpy(dst, &two, 8);
            }
            for (; x < c.right; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
    }
    return true;
}

bool Framebuffer::WritePng(const std::string& path, std::string* error) const
{
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0) return fail("empty picture");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail("cannot create the file");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // volatile: it is read after libpng's longjmp.
    volatile bool ok = false;
    // A libpng error jumps back here with a value other than 0, which skips the block and leaves
    // ok false, so the cleanup below serves both outcomes.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]));
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may reach the disk only at closing, so a full disk can first show here.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        std::remove(path.c_str());
        return fail("cannot write the picture");
    }
    return true;
}

} // namespace platform
