/*
 * Keeps one uncompressed picture in memory, fills it from bitmap data, converts its depth and
 * copies it to drawing surfaces. The makers free the old picture, check the input, call Create and
 * then copy row by row, dropping the filler bytes that packed bitmaps have. Conversions build a
 * complete new pixel array and swap it in through Replace. Both drawing methods let Place work out
 * the clipped rectangle and the matching stored pixels, then write to a surface whose memory
 * starts with its bottom row.
 */
#include "Engine/pictures/XBitmapBuffer.h"

#include "Engine/draw/XAbstractDraw.h"
#include "Engine/draw/XPixelSpan.h"
#include "Engine/pictures/XBitmapHeader.h"
#include "Engine/pictures/Xdib.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kPictureKey = 250;
constexpr uint8_t kTransparent = 253;
constexpr size_t kHeaderSize = 40;

bool KnownDepth(uint32_t depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

using dibfile::U32;

// Widens each 5-bit part to 8 bits by moving it to the top of its byte, so the brightest value is
// 248, not 255. The highest bit is ignored. For example 0x7C00 gives blue 0, green 0, red 248.
void From16(uint16_t p, uint8_t* bgr)
{
    bgr[0] = uint8_t(p << 3);
    bgr[1] = uint8_t((p >> 2) & 248);
    bgr[2] = uint8_t((p >> 7) & 248);
}

// Where a picture lands on a surface: the visible rectangle in surface rows counted from the top, and the
// stored row and column of its top-left pixel. Rows go down (first stored row on top) or up.
struct Placement {
    XRect visible;
    int column = 0;
    int row = 0;
    bool rowsDown = true;

    // Maps a surface row inside the visible rectangle to a stored row, counting away from the one
    // that belongs to visible.top.
    int StoredRow(int surfaceRow) const
    {
        return rowsDown ? row + (surfaceRow - visible.top) : row - (surfaceRow - visible.top);
    }
};

// Intersects the picture's full footprint with the surface and, if given, with r; false means
// nothing is left to draw. With r from (10,10) to (50,50), origin 0, cut (5,0) and a 100 x 100
// picture, the footprint starts at (5,10), so drawing begins at stored column 5, row 0.
bool Place(XAbstractDraw& target, const XRect* r, const XPoint* cut, int width, int height, Placement& out)
{
    const XRect bounds = target.GetBounds();
    const XPoint o = target.GetOrigin();
    const XPoint c = cut ? *cut : XPoint();
    XRect footprint;
    XRect visible = bounds;
    if (r) {
        XRect area = *r;
        area.Offset(o);
        footprint.Set(area.left - c.x, area.top - c.y, area.left - c.x + width, area.top - c.y + height);
        visible.Intersect(visible, area);
        out.rowsDown = true;
    } else {
        // Without r the picture stands on the surface's bottom edge and the origin plays no part.
        // On a surface 100 high, an 80-row picture with no cut covers rows 20 to 99: row 20 shows
        // stored row 79 and row 99 shows stored row 0.
        const int bottom = bounds.bottom - c.y;
        footprint.Set(-c.x, bottom - height, -c.x + width, bottom);
        out.rowsDown = false;
    }
    visible.Intersect(visible, footprint);
    if (visible.IsEmpty()) return false;
    out.visible = visible;
    out.column = visible.left - footprint.left;
    out.row = out.rowsDown ? visible.top - footprint.top : footprint.bottom - 1 - visible.top;
    return true;
}

} // namespace

void XBitmapBuffer::Create(uint32_t w, uint32_t h, uint32_t depth)
{
    Free();
    width = w;
    height = h;
    bitsPerPixel = depth;
    pixels.assign(size_t(w) * h * depth / 8, 0);
    // Set only once the pixels exist, so a failed allocation leaves the buffer marked as not
    // loaded.
    loaded = true;
}

void XBitmapBuffer::Free()
{
    pixels = {};
    width = height = bitsPerPixel = previousDepth = 0;
    std::fill(std::begin(spare), std::end(spare), 0u);
    loaded = kept32 = false;
}

bool XBitmapBuffer::Clear()
{
    std::fill(pixels.begin(), pixels.end(), uint8_t{0});
    return true;
}

bool XBitmapBuffer::CreateFromBMP(const uint8_t* file, size_t size, bool keepStoredOrder, bool to24)
{
    Free();
    if (!file) return false;
    DibBlock dib;
    DibLayout d;
    if (ReadBmpBytes(file, size, dib) != kErrNone || !GetDibLayout(dib.data(), dib.size(), d)) return false;
    const uint32_t bits = d.header.biBitCount;
    if (!KnownDepth(bits)) return false;
    Create(uint32_t(d.header.biWidth), uint32_t(d.header.biHeight), bits);
    // Only RowBytes() of each stored row are taken, which drops the padding: 3 pixels of 24 bits
    // use 9 of 12 bytes.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(Row(y), dib.data() + d.bitsOffset + size_t(y) * d.rowBytes, RowBytes());

    // An 8-bit picture speaks of its own colours; the table past its colour count reads as black.
    uint8_t table[1024] = {};
    if (bits == 8)
        std::memcpy(table, dib.data() + kHeaderSize, size_t(std::min(d.colors, 256)) * 4);
    else
        std::memcpy(table, XAbstractDraw::theirIdealBitmap.colors, sizeof table);
    if (!(to24 ? ConvertTo24(table) : ConvertTo32(table))) {
        Free();
        return false;
    }
    if (!keepStoredOrder) FlipRows();
    return true;
}

bool XBitmapBuffer::CreateFromDIB(const std::vector<uint8_t>& dib)
{
    Free();
    if (dib.size() < kHeaderSize) return false;
    const uint32_t headerSize = U32(dib.data());
    XBitmapInfoHeader h;
    std::memcpy(&h, dib.data(), kHeaderSize);
    // A negative height is accepted and used as its magnitude, with the rows left in stored order.
    // The header size read from the data must lie within the block, because the pixels are looked
    // for right behind it.
    if (headerSize < kHeaderSize || headerSize > dib.size() || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || !KnownDepth(h.biBitCount))
        return false;
    const uint64_t w = uint64_t(h.biWidth), rows = uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
    // Worked out in 64 bits, where even the largest width and height cannot overflow. Five pixels
    // of 24 bits are 15 bytes tight and 16 padded, so two rows need 32 bytes after the header.
    const uint64_t tight = w * h.biBitCount / 8, padded = (tight + 3) & ~uint64_t{3};
    if (padded * rows > dib.size() - headerSize || tight * rows > INT32_MAX) return false;
    Create(uint32_t(w), uint32_t(rows), h.biBitCount);
    for (uint32_t y = 0; y < height; ++y) std::memcpy(Row(y), dib.data() + headerSize + y * padded, RowBytes());
    return true;
}

std::vector<uint8_t> XBitmapBuffer::CreateDIB() const
{
    if (!loaded) return {};
    // The padding bytes stay 0 from the allocation. A 3 x 2 picture of 24 bits has 12-byte rows
    // and gives 40 + 24 = 64 bytes. No colour table is written, even for 8 bits.
    const size_t rowBytes = (size_t(RowBytes()) + 3) & ~size_t{3};
    std::vector<uint8_t> dib(kHeaderSize + rowBytes * height, 0);
    XBitmapInfoHeader h;
    h.biWidth = int32_t(width);
    h.biHeight = int32_t(height);
    h.biBitCount = uint16_t(bitsPerPixel);
    h.biSizeImage = uint32_t(rowBytes * height);
    std::memcpy(dib.data(), &h, kHeaderSize);
    for (uint32_t y = 0; y < height; ++y) std::memcpy(dib.data() + kHeaderSize + y * rowBytes, Row(y), RowBytes());
    return dib;
}

// Changes pixels and depth together, since RowBytes and Row depend on both agreeing. The new array
// must already hold width * height pixels of the new depth.
bool XBitmapBuffer::Replace(std::vector<uint8_t> newPixels, uint32_t depth)
{
    pixels = std::move(newPixels);
    bitsPerPixel = depth;
    return true;
}

bool XBitmapBuffer::ConvertTo24(const uint8_t* table)
{
    if (bitsPerPixel == 8 && !table && !pixels.empty()) return false;
    // Must be noted before Replace overwrites bitsPerPixel.
    previousDepth = bitsPerPixel;
    if (pixels.empty()) return true;
    const size_t n = size_t(width) * height;
    std::vector<uint8_t> out(n * 3, 0);
    const uint8_t* in = pixels.data();
    // Rows have no filler, so the whole picture can be walked as one run of pixels. A table entry
    // is 4 bytes, of which 3 are used: index 2 takes bytes 8 to 10.
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = &out[i * 3];
        switch (bitsPerPixel) {
        case 8: std::memcpy(p, table + 4 * in[i], 3); break;
        case 16: From16(uint16_t(in[2 * i] | in[2 * i + 1] << 8), p); break;
        case 24: std::memcpy(p, in + 3 * i, 3); break;
        case 32: std::memcpy(p, in + 4 * i, 3); break;
        default: break;
        }
    }
    return Replace(std::move(out), 24);
}

bool XBitmapBuffer::ConvertTo32(const uint8_t* table)
{
    if (bitsPerPixel == 8 && !table && !pixels.empty()) return false;
    previousDepth = bitsPerPixel;
    if (pixels.empty()) return true;
    // Pixels that are 32-bit already keep their own fourth byte; the alpha rules below are not
    // applied to them.
    if (bitsPerPixel == 32) {
        kept32 = true;
        return true;
    }
    const size_t n = size_t(width) * height;
    std::vector<uint8_t> out(n * 4, 0);
    const uint8_t* in = pixels.data();
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = &out[i * 4];
        switch (bitsPerPixel) {
        case 8:
            std::memcpy(p, table + 4 * in[i], 3);
            p[3] = in[i] == kTransparent ? 0 : 255;
            break;
        case 16:
            From16(uint16_t(in[2 * i] | in[2 * i + 1] << 8), p);
            // The colour is not tested here, so a black 16-bit pixel gets 255 too.
            p[3] = 255;
            break;
        case 24: {
            std::memcpy(p, in + 3 * i, 3);
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            // The table is optional for 24-bit pixels; without one, only black becomes
            // transparent.
            const bool keyed = table && std::memcmp(p, table + 4 * kTransparent, 3) == 0;
            p[3] = black || keyed ? 0 : 255;
            break;
        }
        default: break;
        }
    }
    return Replace(std::move(out), 32);
}

void XBitmapBuffer::FlipRows()
{
    if (height < 2 || pixels.empty()) return;
    const size_t rowBytes = RowBytes();
    std::vector<uint8_t> temp(rowBytes);
    // Swaps rows from the outside in, and an odd middle row stays put: of 5 rows, 0 and 4 then 1
    // and 3 change places.
    for (uint32_t i = 0; i < height / 2; ++i) {
        uint8_t* a = Row(i);
        uint8_t* b = Row(height - 1 - i);
        std::memcpy(temp.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, temp.data(), rowBytes);
    }
}

bool XBitmapBuffer::CopyCentered(const XBitmapBuffer* source, int dx, int dy)
{
    if (!source || !loaded || !source->loaded || source->bitsPerPixel != bitsPerPixel) return false;
    // The depths are equal at this point, so comparing row bytes compares the widths.
    if (source->RowBytes() > RowBytes() || source->height > height) return false;
    const int bpp = int(bitsPerPixel / 8);
    if (bpp == 0) return false;
    // Signed 64-bit values allow a negative position and large offsets. With width 10, a source
    // width of 4 and dx 5, left is 3 + 5 = 8, so columns 8 and 9 receive the source's columns 0
    // and 1.
    const int64_t left = (int64_t(width) - source->width) / 2 + dx, top = (int64_t(height) - source->height) / 2 + dy;
    // Only the part of the source that lands inside this buffer is copied.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + source->width, width);
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + source->height, height);
    for (int64_t y = y0; y < y1 && x0 < x1; ++y)
        std::memcpy(Row(uint32_t(y)) + x0 * bpp, source->Row(uint32_t(y - top)) + (x0 - left) * bpp,
                    size_t(x1 - x0) * bpp);
    return true;
}

bool XBitmapBuffer::DrawToPort(XAbstractDraw* target, const XRect* r, const XPoint* cut) const
{
    if (!loaded || !target || pixels.empty()) return false;
    const int depth = target->GetDepth();
    uint8_t* bits = target->GetBits();
    if (!bits || (depth != 24 && depth != 32)) return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return true;
    Placement p;
    if (!Place(*target, r, cut, int(width), int(height), p)) return false;

    const int surfaceHeight = target->GetBounds().bottom;
    const ptrdiff_t rowBytes = target->GetRowBytes();
    const int step = depth / 8, n = p.visible.Width();
    for (int y = p.visible.top; y < p.visible.bottom; ++y) {
        const uint8_t* from = Row(uint32_t(p.StoredRow(y))) + size_t(p.column) * (bitsPerPixel / 8);
        // Surface rows are counted from the top but stored from the bottom: on a surface 100 high,
        // row 0 lies at 99 * rowBytes.
        uint8_t* to = bits + ptrdiff_t(surfaceHeight - 1 - y) * rowBytes + ptrdiff_t(p.visible.left) * step;
        switch (bitsPerPixel) {
        case 8:
            for (int x = 0; x < n; ++x)
                if (from[x] != kPictureKey) xpix::Put24(to + x * step, xpix::PaletteBGR(from[x]));
            break;
        case 24:
            // With equal pixel sizes a row is copied in one go; on a 32-bit surface the fourth
            // byte of each pixel is left as it was.
            if (step == 3)
                std::memcpy(to, from, size_t(n) * 3);
            else
                for (int x = 0; x < n; ++x) std::memcpy(to + 4 * x, from + 3 * x, 3);
            break;
        default:
            // The picture's alpha is not consulted: pixels with alpha 0 are written like the
            // others.
            for (int x = 0; x < n; ++x) std::memcpy(to + x * step, from + 4 * x, 3);
            break;
        }
    }
    target->CloseBits();
    return true;
}

bool XBitmapBuffer::Draw8BitToPort(XAbstractDraw* target, const XRect* r, const XPoint* cut) const
{
    if (!loaded || bitsPerPixel != 8 || !target || !r || pixels.empty()) return false;
    uint8_t* bits = target->GetBits();
    if (!bits || target->GetDepth() != 8) return false;
    Placement p;
    if (!Place(*target, r, cut, int(width), int(height), p)) return false;
    const int surfaceHeight = target->GetBounds().bottom;
    const ptrdiff_t rowBytes = target->GetRowBytes();
    // Indices are copied without a key test, so index 250 is written here, unlike in DrawToPort.
    for (int y = p.visible.top; y < p.visible.bottom; ++y)
        std::memcpy(bits + ptrdiff_t(surfaceHeight - 1 - y) * rowBytes + p.visible.left,
                    Row(uint32_t(p.StoredRow(y))) + p.column, size_t(p.visible.Width()));
    target->CloseBits();
    return true;
}
