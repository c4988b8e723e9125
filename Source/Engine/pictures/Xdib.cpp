/*
 * Turns BMP and JPEG data into packed DIBs, and packed DIBs into 24-bit ports that can be copied,
 * stretched and drawn. Foreign bytes enter through ReadBmpBytes, which checks them and rebuilds
 * them behind a 40-byte header; functions that read a DIB's pixels first go through GetDibLayout,
 * which proves that header, table and rows lie inside the block. A DIB lives in a DibBlock or in
 * an XMemory block, and the XMemory versions lock the block and run the same helpers on its bytes.
 * Stretching samples a 24-bit view of the source into a scratch port, which XCopyBits carries to
 * the target. Several functions clear a thrown ErrorType and answer null, empty or false instead,
 * so callers must test the result.
 */
#include "Engine/pictures/Xdib.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/Kovifopen.h"
#include "Engine/files/XMemory.h"
#include "Engine/pictures/JpegReader.h"
#include "Platform/AtomicFile.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <sys/stat.h>

// ParseInfoHeader assembles its fields byte by byte, but ReadBmpBytes, DibFromBitmap and
// XResizeDib write the header struct with memcpy, which gives the file's byte order on a
// little-endian machine alone.
static_assert(std::endian::native == std::endian::little, "headers are copied as stored");

namespace {

constexpr size_t kInfoSize = 40;
constexpr size_t kCoreSize = 12;
constexpr size_t kFileHeaderSize = 14;
constexpr uint16_t kBmpType = 0x4D42; // "BM"
// A DIB must fit a memory block, whose size is a signed 32-bit count.
constexpr uint64_t kMaxDibSize = INT32_MAX;

// Built from single bytes, so p may be unaligned, as fields behind the 14-byte file header can be.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
using dibfile::U32;
void Put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads 40 bytes without judging them, so the caller must have checked the length first and must
// test the fields afterwards.
XBitmapInfoHeader ParseInfoHeader(const uint8_t* p)
{
    XBitmapInfoHeader h;
    h.biSize = U32(p);
    h.biWidth = static_cast<int32_t>(U32(p + 4));
    h.biHeight = static_cast<int32_t>(U32(p + 8));
    h.biPlanes = U16(p + 12);
    h.biBitCount = U16(p + 14);
    h.biCompression = U32(p + 16);
    h.biSizeImage = U32(p + 20);
    h.biXPelsPerMeter = static_cast<int32_t>(U32(p + 24));
    h.biYPelsPerMeter = static_cast<int32_t>(U32(p + 28));
    h.biClrUsed = U32(p + 32);
    h.biClrImportant = U32(p + 36);
    return h;
}

bool ValidDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// A table longer than its depth can index is damage, not a choice.
int64_t MaxColors(int bits) { return bits <= 8 ? int64_t{1} << bits : 256; }

// Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes. The width must be positive, since a negative one would wrap in the unsigned
// product.
uint64_t RowBytes(int bits, int64_t width) { return (static_cast<uint64_t>(bits) * width + 31) / 32 * 4; }

// Colour of one pixel as blue, green, red in the low three bytes.
uint32_t TableColor(const uint8_t* table, int colors, unsigned index)
{
    // A colour table may be shorter than the depth can index, so a pixel can name an entry that
    // does not exist; it becomes black instead of reading into the pixel rows.
    if (index >= static_cast<unsigned>(colors)) return 0;
    const uint8_t* q = table + 4 * index;
    return q[0] | q[1] << 8 | q[2] << 16;
}

void StoreBGR(uint8_t* p, uint32_t bgr)
{
    p[0] = static_cast<uint8_t>(bgr);
    p[1] = static_cast<uint8_t>(bgr >> 8);
    p[2] = static_cast<uint8_t>(bgr >> 16);
}

// One DIB row turned into 24-bit blue, green, red.
void RowTo24(const DibLayout& d, const uint8_t* table, const uint8_t* from, uint8_t* to)
{
    const int width = d.header.biWidth;
    switch (d.header.biBitCount) {
    case 1:
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and shifts it
        // right by 7 - 2 = 5.
        for (int x = 0; x < width; ++x) StoreBGR(to + 3 * x, TableColor(table, d.colors, (from[x >> 3] >> (7 - (x & 7))) & 1));
        break;
    case 4:
        // Two pixels share a byte, the even x in the high four bits and the odd x in the low four.
        for (int x = 0; x < width; ++x)
            StoreBGR(to + 3 * x, TableColor(table, d.colors, (from[x >> 1] >> ((x & 1) ? 0 : 4)) & 15));
        break;
    case 8:
        for (int x = 0; x < width; ++x) StoreBGR(to + 3 * x, TableColor(table, d.colors, from[x]));
        break;
    case 16:
        for (int x = 0; x < width; ++x) {
            // Five bits each of blue, green and red from the bottom up, with the top bit ignored.
            // Each value is moved to the upper five bits of its byte, so a full 31 becomes 248,
            // not 255.
            const unsigned p = U16(from + 2 * x);
            to[3 * x] = static_cast<uint8_t>((p & 31) << 3);
            to[3 * x + 1] = static_cast<uint8_t>((p >> 2) & 248);
            to[3 * x + 2] = static_cast<uint8_t>((p >> 7) & 248);
        }
        break;
    case 24:
        std::memcpy(to, from, static_cast<size_t>(width) * 3);
        break;
    default:
        // What remains after GetDibLayout's depth check is 32 bits; the fourth byte of each pixel
        // is dropped.
        for (int x = 0; x < width; ++x) std::memcpy(to + 3 * x, from + 4 * x, 3);
        break;
    }
}

std::unique_ptr<XDrawPort> PortFromDib(const uint8_t* dib, size_t size)
{
    DibLayout d;
    // The layout check comes before any allocation, and RowTo24 relies on it, having no bounds
    // checks of its own on the rows.
    if (!GetDibLayout(dib, size, d)) return nullptr;
    try {
        auto port = std::make_unique<XDrawPort>();
        const XRect bounds(0, 0, d.header.biWidth, d.header.biHeight);
        port->XInitPort(&bounds, 24, false, true, false);
        const uint8_t* table = dib + kInfoSize;
        uint8_t* bits = port->GetBits();
        // Both run bottom-up, so memory row i of the one is memory row i of the other.
        for (int32_t y = 0; y < d.header.biHeight; ++y)
            RowTo24(d, table, dib + d.bitsOffset + y * d.rowBytes, bits + static_cast<size_t>(y) * port->GetRowBytes());
        return port;
    } catch (ErrorType) {
        XApex::ClearError();
        return nullptr;
    }
}

// Works in place on the caller's bytes. The pixel replacement sweeps whole rows including their
// padding, which does no harm because the row readers stop at the width.
bool RemapDibBytes(uint8_t* dib, size_t size, uint8_t from, uint8_t to)
{
    DibLayout d;
    if (!GetDibLayout(dib, size, d)) return false;
    // Deep pictures usually have no table and short tables may lack this entry; then there is no
    // colour to set. The reserved byte of an existing entry is left alone.
    if (to < d.colors) {
        const XRGBQuad& c = XAbstractDraw::theirIdealBitmap.colors[to];
        uint8_t* q = dib + kInfoSize + 4 * size_t{to};
        q[0] = c.blue, q[1] = c.green, q[2] = c.red;
    }
    // Only an 8-bit pixel is an index; in deeper pictures the byte is part of a colour.
    if (d.header.biBitCount == 8) std::replace(dib + d.bitsOffset, dib + d.bitsOffset + d.imageSize, from, to);
    return true;
}

bool InfoOf(const uint8_t* dib, size_t size, XBitmapInfoHeader& out)
{
    DibLayout d;
    if (!GetDibLayout(dib, size, d)) return false;
    out = d.header;
    if (out.biSizeImage == 0) out.biSizeImage = static_cast<uint32_t>(d.imageSize);
    // For pictures above 8 bits without a table this stays 0, because the layout's colour count is
    // 0 too.
    if (out.biClrUsed == 0) out.biClrUsed = static_cast<uint32_t>(d.colors);
    return true;
}

// The port's pixels as 24-bit rows, converted through a scratch port when it has another depth.
struct Pixels24 {
    // Points either into the viewed port's own memory or into `converted`, so the view must not
    // outlive that port, and `converted` must stay alive while the pixels are in use.
    const uint8_t* bits = nullptr;
    int width = 0, height = 0, rowBytes = 0;
    XDrawPort converted;
};

bool View24(XDrawPort* port, Pixels24& out)
{
    if (!port || !port->GetBits()) return false;
    const XPoint size = port->GetSize();
    out.width = size.x, out.height = size.y;
    if (port->GetDepth() == 24) {
        out.bits = port->GetBits();
        out.rowBytes = port->GetRowBytes();
        return true;
    }
    const XRect bounds(0, 0, size.x, size.y);
    out.converted.XInitPort(&bounds, 24, false, true, false);
    XRect whole = bounds;
    // XCopyBits takes the source rectangle in the port's own coordinates, where the top-left pixel
    // is minus the origin. With origin (10, 5), a 100 x 50 port spans (-10, -5) to (90, 45).
    whole.Offset(-port->GetOrigin().x, -port->GetOrigin().y);
    port->XCopyBits(&out.converted, whole, bounds);
    out.bits = out.converted.GetBits();
    out.rowBytes = out.converted.GetRowBytes();
    return true;
}

// The destination pixels [first, last) along one axis whose nearest source pixel lies inside the source.
bool MapAxis(int dstStart, int dstExtent, int srcStart, int srcExtent, int srcLimit, int visibleFrom, int visibleTo,
             int& first, int& last)
{
    // These start values make the final test fail when no pixel qualifies, so an axis that is
    // wholly clipped answers false.
    first = INT_MAX, last = INT_MIN;
    for (int v = std::max(dstStart, visibleFrom); v < std::min(dstStart + dstExtent, visibleTo); ++v) {
        // The product is taken in 64 bits so large extents cannot overflow it. Stretching 8 source
        // pixels over 4 target pixels samples 0, 2, 4 and 6. Since s never falls as v rises, the
        // accepted pixels form one unbroken run, which first and last can describe.
        const int64_t s = srcStart + static_cast<int64_t>(v - dstStart) * srcExtent / dstExtent;
        if (s < 0 || s >= srcLimit) continue;
        first = std::min(first, v);
        last = std::max(last, v + 1);
    }
    return first < last;
}

// Nearest-pixel stretch of a source rectangle (top-down coordinates) of 24-bit rows into a target rectangle,
// both clipped: only target pixels inside the target whose source lies inside the source are written.
bool Stretch24(const Pixels24& src, const XRect& srcRect, XDrawPort* target, const XRect& dstRect)
{
    if (!target || !target->GetBits() || srcRect.IsEmpty() || dstRect.IsEmpty()) return false;
    const XPoint origin = target->GetOrigin(), size = target->GetSize();
    XRect d = dstRect;
    // From here on `d` counts pixels from the port's top-left corner, so clipping can compare it
    // with 0 and the size; the origin is taken off again for the final copy.
    d.Offset(origin.x, origin.y);
    int x0, x1, y0, y1;
    if (!MapAxis(d.left, d.Width(), srcRect.left, srcRect.Width(), src.width, 0, size.x, x0, x1) ||
        !MapAxis(d.top, d.Height(), srcRect.top, srcRect.Height(), src.height, 0, size.y, y0, y1))
        return false;
    // The scratch port covers just the clipped part, so a huge destination costs no more than the
    // visible pixels. It is always 24-bit, and the closing XCopyBits deals with the target's own
    // depth.
    XDrawPort scratch;
    const XRect part(0, 0, x1 - x0, y1 - y0);
    scratch.XInitPort(&part, 24, false, true, false);
    for (int y = y0; y < y1; ++y) {
        // Must use the same formula as MapAxis, which has shown that it stays inside the source
        // for each y in the range; the column formula below follows the same rule.
        const int64_t sy = srcRect.top + static_cast<int64_t>(y - d.top) * srcRect.Height() / d.Height();
        // Coordinates run top-down but rows lie bottom-up in memory: in a source 10 rows high, sy
        // = 0 is memory row 9. The scratch row is flipped the same way.
        const uint8_t* from = src.bits + static_cast<size_t>(src.height - 1 - sy) * src.rowBytes;
        uint8_t* to = scratch.GetBits() + static_cast<size_t>(y1 - 1 - y) * scratch.GetRowBytes();
        for (int x = x0; x < x1; ++x) {
            const int64_t sx = srcRect.left + static_cast<int64_t>(x - d.left) * srcRect.Width() / d.Width();
            std::memcpy(to + 3 * (x - x0), from + 3 * sx, 3);
        }
    }
    const XRect at(x0 - origin.x, y0 - origin.y, x1 - origin.x, y1 - origin.y);
    scratch.XCopyBits(target, part, at);
    return true;
}

} // namespace

// A core header has no colour count of its own, so its count follows from the depth. Otherwise the
// header's claim is returned unchecked apart from the cap, and callers compare it with MaxColors.
int DibNumColors(const XBitmapInfoHeader& header)
{
    if (header.biSize != kCoreSize && header.biClrUsed != 0)
        return static_cast<int>(std::min<uint32_t>(header.biClrUsed, INT_MAX / 4));
    switch (header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int PaletteSize(const XBitmapInfoHeader& header)
{
    return DibNumColors(header) * (header.biSize == kCoreSize ? 3 : 4);
}

// `out` is written only after every check has passed, so a refused block leaves it as it was.
// Bytes after the last row are accepted.
bool GetDibLayout(const uint8_t* dib, size_t size, DibLayout& out)
{
    if (!dib || size < kInfoSize) return false;
    const XBitmapInfoHeader h = ParseInfoHeader(dib);
    if (h.biSize != kInfoSize || !ValidDepth(h.biBitCount) || h.biCompression != 0 || h.biWidth <= 0 ||
        h.biHeight <= 0)
        return false;
    const int colors = DibNumColors(h);
    if (colors > MaxColors(h.biBitCount)) return false;
    const uint64_t row = RowBytes(h.biBitCount, h.biWidth);
    // Bounding the row before multiplying by the height keeps the product within 64 bits; bounding
    // the image next does the same for the sum with bitsOffset.
    if (row > kMaxDibSize) return false;
    const uint64_t image = row * static_cast<uint64_t>(h.biHeight);
    const uint64_t bitsOffset = kInfoSize + 4 * static_cast<uint64_t>(colors);
    if (image > kMaxDibSize || bitsOffset + image > size) return false;
    out.header = h;
    out.colors = colors;
    out.bitsOffset = bitsOffset;
    out.rowBytes = row;
    out.imageSize = image;
    return true;
}

// The sizes are all settled and compared with the data before `out` is allocated, and `out` stays
// empty on each refusal. `at` marks the info header, while pixel offsets count from the first byte
// of the data.
ErrorType ReadBmpBytes(const uint8_t* data, size_t size, DibBlock& out)
{
    out.clear();
    // Missing data is handled as an empty file, which then fails the four-byte test below with
    // kErrInvalidBmp.
    if (!data) size = 0;
    size_t at = 0;
    uint64_t pixelsAt = 0;
    // Without the file header's mark the data is a bare DIB, read from its first byte.
    if (size >= 2 && U16(data) == kBmpType) {
        if (size < kFileHeaderSize) return kErrInvalidBmp;
        // Where the pixels start according to the file header; 0, also kept for a bare DIB, means
        // directly behind the colour table.
        pixelsAt = U32(data + 10);
        at = kFileHeaderSize;
    }
    if (size - at < 4) return kErrInvalidBmp;
    const uint32_t headerSize = U32(data + at);
    if (headerSize != kInfoSize && headerSize != kCoreSize) return kErrReadingFile;
    // `at` is 0 or 14 and already known not to exceed the size, so this subtraction cannot wrap.
    if (size - at < headerSize) return kErrInvalidBmp;

    XBitmapInfoHeader h;
    if (headerSize == kCoreSize) {
        const uint8_t* p = data + at;
        // biSize stays at the core size in `h` because PaletteSize below needs it to count 3 bytes
        // per entry. The fields a core header lacks keep their defaults, so compression reads as
        // 0.
        h.biSize = kCoreSize;
        h.biWidth = U16(p + 4);
        h.biHeight = U16(p + 6);
        h.biPlanes = U16(p + 8);
        h.biBitCount = U16(p + 10);
        h.biClrUsed = h.biClrImportant = static_cast<uint32_t>(DibNumColors(h));
    } else {
        h = ParseInfoHeader(data + at);
    }
    // Tested before the general check so that a run-length coded picture gets its own error code.
    if (h.biCompression == 1 || h.biCompression == 2) return kErrRleBmp;
    if (h.biCompression != 0 || !ValidDepth(h.biBitCount) || h.biWidth <= 0 || h.biHeight <= 0)
        return kErrInvalidBmp;
    const int colors = DibNumColors(h);
    if (colors > MaxColors(h.biBitCount)) return kErrInvalidBmp;
    const uint64_t row = RowBytes(h.biBitCount, h.biWidth);
    // Sides within the limit can still be too much together: 16384 pixels of 24 bits make rows of
    // 49152 bytes, so 1365 rows pass the 64 MiB limit and 1366 do not.
    if (PictureTooLarge(static_cast<uint64_t>(h.biWidth), static_cast<uint64_t>(h.biHeight), row))
        return kErrInvalidBmp;
    const uint64_t image = row * static_cast<uint64_t>(h.biHeight);
    const uint64_t dibSize = kInfoSize + 4 * static_cast<uint64_t>(colors) + image;
    if (dibSize > kMaxDibSize) return kErrInvalidBmp;

    const size_t tableAt = at + headerSize;
    const uint64_t tableBytes = static_cast<uint64_t>(PaletteSize(h));
    if (tableBytes > size - tableAt) return kErrInvalidBmp;
    const uint64_t pixels = pixelsAt ? pixelsAt : tableAt + tableBytes;
    // The image is compared with what is left after `pixels`, not added to it, so an offset near
    // the end of the range cannot wrap past the test.
    if (pixels > size || image > size - pixels) return kErrInvalidBmp;

    // Zero filling matters for core tables, whose 3-byte entries leave the reserved byte of each
    // 4-byte entry unwritten.
    out.assign(dibSize, 0);
    uint8_t* dib = out.data();
    // The stored header is normalised: whatever size and colour count the file gave, later readers
    // find the real row bytes and table length, always behind a 40-byte header.
    XBitmapInfoHeader stored = h;
    stored.biSize = kInfoSize;
    stored.biSizeImage = static_cast<uint32_t>(image);
    stored.biClrUsed = static_cast<uint32_t>(colors);
    std::memcpy(dib, &stored, kInfoSize);
    uint8_t* table = dib + kInfoSize;
    if (headerSize == kCoreSize) {
        for (int i = 0; i < colors; ++i) std::memcpy(table + 4 * i, data + tableAt + 3 * i, 3);
    } else {
        std::memcpy(table, data + tableAt, tableBytes);
    }
    std::memcpy(table + 4 * static_cast<size_t>(colors), data + pixels, image);
    return kErrNone;
}

DibBlock OpenDIB(const char* name)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(Kovifopen(name, "rb", false), std::fclose);
    if (!file) return {};
    DibBlock dib;
    try {
        struct stat info {};
        // The size is checked before the buffer is allocated. The extra 14 bytes leave room for
        // the file header, which is not part of the DIB.
        if (fstat(fileno(file.get()), &info) != 0 || info.st_size < 0 ||
            static_cast<uint64_t>(info.st_size) > kMaxDibSize + kFileHeaderSize)
            return {};
        std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
        // A short read shrinks the buffer, so ReadBmpBytes judges the bytes that arrived and not a
        // zero-filled tail.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
        if (const ErrorType e = ReadBmpBytes(bytes.data(), bytes.size(), dib)) {
            platform::Trace(platform::kTraceFile, "OpenDIB: %s refused (error %d)", name, int(e));
            return {};
        }
    } catch (ErrorType) {
        XApex::ClearError();
        return {};
    }
    return dib;
}

bool WriteDIB(const char* name, const DibBlock& dib)
{
    DibLayout d;
    if (!name || !GetDibLayout(dib.data(), dib.size(), d)) return false;
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForWriting(name, false);
    if (!where.Ok()) return false;
    uint8_t head[kFileHeaderSize] = {};
    Put16(head, kBmpType);
    Put32(head + 2, static_cast<uint32_t>(dib.size() + kFileHeaderSize));
    // The pixel offset counts from the start of the file: 14 + 40 + 1024 = 1078 with 256 colours,
    // 54 without a table.
    Put32(head + 10, static_cast<uint32_t>(kFileHeaderSize + d.bitsOffset));
    platform::AtomicFile file(where.path);
    // The chain stops at the first failure, so Commit is reached only after both writes have
    // succeeded.
    return file.Open() && file.Write(head, sizeof head) && file.Write(dib.data(), dib.size()) && file.Commit();
}

bool DibInfo(const DibBlock& dib, XBitmapInfoHeader& out) { return InfoOf(dib.data(), dib.size(), out); }

// Needs the header and table but not the rows, so it does not use GetDibLayout and also accepts a
// block that ends after its table.
std::unique_ptr<XLogPalette> CreateBIPalette(const uint8_t* dib, size_t size)
{
    if (!dib || size < kInfoSize) return nullptr;
    const XBitmapInfoHeader h = ParseInfoHeader(dib);
    if (h.biSize != kInfoSize) return nullptr;
    const int colors = DibNumColors(h);
    auto palette = std::make_unique<XLogPalette>();
    if (colors == 0) {
        if (h.biBitCount != 24) return nullptr;
        // The index is split into 3 bits of red, 3 of green and 2 of blue. Entry 200 gives red 0,
        // green 1 * 32 = 32 and blue 3 * 64 = 192. palNumEntries keeps the default that
        // XLogPalette gives it.
        for (int i = 0; i < 256; ++i) {
            XPaletteEntry& e = palette->palPalEntry[i];
            e.peRed = static_cast<uint8_t>((i & 7) * 32);
            e.peGreen = static_cast<uint8_t>(((i >> 3) & 7) * 32);
            e.peBlue = static_cast<uint8_t>(((i >> 6) & 3) * 64);
        }
        return palette;
    }
    if (colors > 256 || size - kInfoSize < 4 * static_cast<size_t>(colors)) return nullptr;
    palette->palNumEntries = static_cast<uint16_t>(colors);
    for (int i = 0; i < colors; ++i) {
        const uint8_t* q = dib + kInfoSize + 4 * i;
        // Table entries store blue first, palette entries red first, so the order is turned round.
        palette->palPalEntry[i] = {q[2], q[1], q[0], 0};
    }
    return palette;
}

std::unique_ptr<XLogPalette> CreateDibPalette(const DibBlock& dib) { return CreateBIPalette(dib.data(), dib.size()); }

DibBlock DibFromBitmap(XDrawPort* bitmap, int bitCount)
{
    if (!bitmap || !bitmap->GetBits()) return {};
    const int bits = bitCount ? bitCount : bitmap->GetDepth();
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    try {
        const XPoint size = bitmap->GetSize();
        const XRect bounds(0, 0, size.x, size.y);
        XDrawPort converted;
        // The pixels are copied even when the depth already matches, which gives a port of the
        // wanted depth starting at (0, 0) whose memory can be taken as one block.
        converted.XInitPort(&bounds, bits, false, true, false);
        XRect whole = bounds;
        whole.Offset(-bitmap->GetOrigin().x, -bitmap->GetOrigin().y);
        bitmap->XCopyBits(&converted, whole, bounds);

        const size_t colors = bits == 8 ? 256 : 0;
        // The port's memory becomes the DIB's rows unchanged, so this relies on the port keeping
        // its rows bottom-up and padded to 4 bytes as a DIB does.
        const size_t image = static_cast<size_t>(converted.GetByteSize());
        DibBlock dib(kInfoSize + 4 * colors + image);
        XBitmapInfoHeader h;
        h.biWidth = size.x;
        h.biHeight = size.y;
        h.biBitCount = static_cast<uint16_t>(bits);
        h.biSizeImage = static_cast<uint32_t>(image);
        h.biClrUsed = static_cast<uint32_t>(colors);
        std::memcpy(dib.data(), &h, kInfoSize);
        if (colors) std::memcpy(dib.data() + kInfoSize, XAbstractDraw::theirIdealBitmap.colors, 4 * colors);
        std::memcpy(dib.data() + kInfoSize + 4 * colors, converted.GetBits(), image);
        return dib;
    } catch (ErrorType) {
        XApex::ClearError();
        return {};
    }
}

std::unique_ptr<XDrawPort> BitmapFromDib(const DibBlock& dib) { return PortFromDib(dib.data(), dib.size()); }

std::unique_ptr<XDrawPort> BitmapFromDibWithRemap(const DibBlock& dib, uint8_t from, uint8_t to)
{
    // The remap changes bytes in place, so it is done on a copy and the caller's pixels keep their
    // old index.
    DibBlock copy = dib;
    if (!RemapDibBytes(copy.data(), copy.size(), from, to)) return nullptr;
    return PortFromDib(copy.data(), copy.size());
}

namespace {

std::unique_ptr<XDrawPort> PortFromResource(const std::optional<ResourcePack::Bytes>& bytes)
{
    DibBlock dib;
    // Resources pass the same checks as files, so they may come with or without the 14-byte file
    // header.
    if (!bytes || ReadBmpBytes(bytes->data(), bytes->size(), dib) != kErrNone) return nullptr;
    return BitmapFromDib(dib);
}

} // namespace

std::unique_ptr<XDrawPort> LoadBitmapWithPalette(HINSTANCE module, const char* name)
{
    if (!module || !name) return nullptr;
    return PortFromResource(module->FindResource(std::string_view(name), kResourceTypeBitmap));
}

std::unique_ptr<XDrawPort> LoadBitmapWithPalette(HINSTANCE module, uint32_t id)
{
    if (!module) return nullptr;
    return PortFromResource(module->FindResource(id, kResourceTypeBitmap));
}

bool DrawBitmap(XDrawPort* target, int x, int y, XDrawPort* bitmap)
{
    if (!target || !bitmap || !target->GetBits() || !bitmap->GetBits()) return false;
    const XPoint size = bitmap->GetSize();
    XRect whole(0, 0, size.x, size.y);
    // Selects the whole bitmap in its own coordinates whatever its origin is, as View24 does,
    // while x and y are in the target's coordinates.
    whole.Offset(-bitmap->GetOrigin().x, -bitmap->GetOrigin().y);
    bitmap->XCopyBits(target, whole, XRect(x, y, x + size.x, y + size.y));
    return true;
}

bool StretchBitmap(XDrawPort* target, int x, int y, int width, int height, XDrawPort* bitmap)
{
    try {
        Pixels24 src;
        if (!View24(bitmap, src)) return false;
        // The source rectangle counts from the picture's top-left corner, not from the port's
        // origin, because Stretch24 indexes the rows directly.
        return Stretch24(src, XRect(0, 0, src.width, src.height), target, XRect(x, y, x + width, y + height));
    } catch (ErrorType) {
        XApex::ClearError();
        return false;
    }
}

bool DibBlt(XDrawPort* target, int x, int y, int width, int height, const DibBlock& dib, int sx, int sy)
{
    if (!target || width <= 0 || height <= 0) return false;
    std::unique_ptr<XDrawPort> picture = BitmapFromDib(dib);
    if (!picture) return false;
    // Both rectangles have the same size, so nothing is scaled. This function has no handler of
    // its own: an ErrorType thrown by the copy would reach the caller, unlike in StretchDibBlt.
    picture->XCopyBits(target, XRect(sx, sy, sx + width, sy + height), XRect(x, y, x + width, y + height));
    return true;
}

bool StretchDibBlt(XDrawPort* target, const XRect& destination, const DibBlock& dib, const XRect& source)
{
    try {
        // Declared before the view because a 24-bit picture is viewed in place; it is then
        // destroyed after the view that points into it.
        std::unique_ptr<XDrawPort> picture = BitmapFromDib(dib);
        Pixels24 src;
        if (!picture || !View24(picture.get(), src)) return false;
        return Stretch24(src, source, target, destination);
    } catch (ErrorType) {
        XApex::ClearError();
        return false;
    }
}

std::unique_ptr<XMemory> XReadBMP(XMemory* source, ErrorType* why)
{
    // This answer stands when there is no source block or its bytes cannot be locked.
    ErrorType error = kErrReadingFile;
    std::unique_ptr<XMemory> result;
    if (const auto* bytes = source ? static_cast<const uint8_t*>(source->XLock()) : nullptr) {
        // Clamping keeps the start inside the block, so the remaining length is never negative; a
        // position at the end leaves 0 bytes, which ReadBmpBytes refuses.
        const size_t at = static_cast<size_t>(std::clamp(source->GetPosition(), 0, source->size));
        DibBlock dib;
        try {
            error = ReadBmpBytes(bytes + at, static_cast<size_t>(source->size) - at, dib);
        } catch (...) {
            source->XUnlock();
            throw;
        }
        source->XUnlock();
        if (error == kErrNone) {
            result = std::make_unique<XMemory>();
            result->XAllocate(static_cast<long>(dib.size()), 0);
            std::memcpy(result->XLock(), dib.data(), dib.size());
            result->XUnlock();
        }
    }
    // Set on success too, where it is kErrNone, so the caller need not clear it beforehand.
    if (why) *why = error;
    return result;
}

std::unique_ptr<XMemory> XOpenDIB(const char* name, const XLibraryList* libs, bool mustExist)
{
    XMemory loaded(libs);
    if (loaded.XLoadFromFile(name, "rb", 0, mustExist) != kErrNone) return nullptr;
    // The name decides which decoder runs, not the data.
    if (!Kovi5Filmstrip::IsJPG(name)) {
        ErrorType why = kErrNone;
        std::unique_ptr<XMemory> dib = XReadBMP(&loaded, &why);
        // KoviRaiseText leaves by an exception, so the return below is reached with a DIB in hand.
        if (!dib) KoviRaiseText(why, name);
        return dib;
    }
    auto dib = std::make_unique<XMemory>();
    const auto* bytes = static_cast<const uint8_t*>(loaded.XLock());
    const bool decoded = bytes && XReadJPEG(bytes, static_cast<size_t>(loaded.size), *dib);
    // Unlocked before a refusal is raised, so the exception does not leave the block locked.
    loaded.XUnlock();
    if (!decoded) KoviRaiseText(kErrInvalidBmp, name);
    return dib;
}

namespace {

// Runs `use` on the locked bytes of a block; false when there are none.
template <typename Use>
auto WithLockedBytes(XMemory* block, Use use) -> decltype(use(static_cast<uint8_t*>(nullptr), size_t{}))
{
    auto* bytes = block ? static_cast<uint8_t*>(block->XLock()) : nullptr;
    // The empty braces give whatever means failure for the callback's type: false, a null pointer
    // or an empty DibBlock.
    if (!bytes) return {};
    // The result outlives the lock, so a callback must return a value of its own and no pointer
    // into the bytes.
    auto result = use(bytes, static_cast<size_t>(block->size));
    block->XUnlock();
    return result;
}

} // namespace

bool XDibInfo(XMemory* dib, XBitmapInfoHeader& out)
{
    return WithLockedBytes(dib, [&](uint8_t* bytes, size_t size) { return InfoOf(bytes, size, out); });
}

std::unique_ptr<XDrawPort> XBitmapFromDib(XMemory* dib)
{
    return WithLockedBytes(dib, [](uint8_t* bytes, size_t size) { return PortFromDib(bytes, size); });
}

bool XRemapDibColor(XMemory* dib, uint8_t from, uint8_t to)
{
    return WithLockedBytes(dib, [&](uint8_t* bytes, size_t size) { return RemapDibBytes(bytes, size, from, to); });
}

bool XResizeDib(XMemory* dib, const XRect& r)
{
    const int newWidth = r.Width(), newHeight = r.Height();
    if (newWidth <= 0 || newHeight <= 0) return false;
    // The new picture is built in a separate block while the old one is still being read; the
    // caller's block is replaced only when the result is complete, which is how a failure leaves
    // it unchanged.
    DibBlock resized = WithLockedBytes(dib, [&](uint8_t* bytes, size_t size) -> DibBlock {
        DibLayout d;
        // Below 8 bits several pixels share a byte, and the loop below copies whole bytes per
        // pixel.
        if (!GetDibLayout(bytes, size, d) || d.header.biBitCount < 8) return {};
        const size_t pixel = d.header.biBitCount / 8;
        // Padded to 4 bytes as in RowBytes: 5 pixels of 3 bytes are 15, plus 3 is 18, rounded down
        // to 16.
        const uint64_t row = (pixel * static_cast<uint64_t>(newWidth) + 3) & ~uint64_t{3};
        const uint64_t image = row * static_cast<uint64_t>(newHeight);
        if (row > kMaxDibSize || d.bitsOffset + image > kMaxDibSize) return {};
        DibBlock out(d.bitsOffset + image);
        // Carries over the header and colour table together; the header is then overwritten with
        // the new sides.
        std::memcpy(out.data(), bytes, d.bitsOffset);
        XBitmapInfoHeader h = d.header;
        h.biWidth = newWidth;
        h.biHeight = newHeight;
        h.biSizeImage = static_cast<uint32_t>(image);
        std::memcpy(out.data(), &h, kInfoSize);
        const int oldWidth = d.header.biWidth, oldHeight = d.header.biHeight;
        for (int y = 0; y < newHeight; ++y) {
            // Old and new rows both run bottom-up, so y needs no flipping. Shrinking 4 rows to 2
            // takes rows 0 and 2.
            const uint8_t* from =
                bytes + d.bitsOffset + static_cast<size_t>(static_cast<int64_t>(y) * oldHeight / newHeight) * d.rowBytes;
            uint8_t* to = out.data() + d.bitsOffset + static_cast<size_t>(y) * row;
            for (int x = 0; x < newWidth; ++x)
                std::memcpy(to + x * pixel, from + static_cast<size_t>(static_cast<int64_t>(x) * oldWidth / newWidth) * pixel,
                            pixel);
        }
        return out;
    });
    if (resized.empty()) return false;
    // A non-empty result proves that dib is not null, and WithLockedBytes has already released its
    // lock, so the block can be reallocated here.
    dib->XAllocate(static_cast<long>(resized.size()), 0);
    std::memcpy(dib->XLock(), resized.data(), resized.size());
    dib->XUnlock();
    return true;
}

XDib::XDib() = default;

// The port belongs to one object alone, so it is drawn afresh from the copied DIB instead of being
// shared. The replacement used by the other object is not remembered.
XDib::XDib(const XDib& other) : m_dib(other.m_dib)
{
    m_bitmap = BitmapFromDibWithRemap(m_dib, XDrawPort::kTransparent, kColorHighlight);
    if (!m_bitmap) m_dib.clear();
}

// Defined here, where XDrawPort is a complete type; the header only declares it, and destroying
// the unique_ptr needs the full class.
XDib::~XDib() = default;

// The stored DIB keeps its original pixels, so Write saves the background key and not the
// replacement. A damaged DIB leaves the picture null while the bytes stay in m_dib.
void XDib::Init(DibBlock dib, ColorTypes replacement)
{
    m_bitmap.reset();
    m_dib = std::move(dib);
    m_bitmap = BitmapFromDibWithRemap(m_dib, XDrawPort::kTransparent, replacement);
}

bool XDib::Write(std::ostream& out) const
{
    if (m_dib.empty()) return false;
    uint8_t count[4];
    Put32(count, static_cast<uint32_t>(m_dib.size()));
    out.write(reinterpret_cast<const char*>(count), sizeof count);
    out.write(reinterpret_cast<const char*>(m_dib.data()), static_cast<std::streamsize>(m_dib.size()));
    // Flushing first lets a failure of buffered output show up in the stream state that is
    // returned.
    out.flush();
    return out.good();
}

bool XDib::Read(std::istream& in)
{
    m_bitmap.reset();
    m_dib.clear();
    // The raises below serve as jumps to the handler, which clears the error and empties both
    // members, so no half-read record survives.
    try {
        uint8_t head[4];
        in.read(reinterpret_cast<char*>(head), sizeof head);
        if (in.gcount() != static_cast<std::streamsize>(sizeof head)) KoviRaiseText(kErrDataCorruption, "");
        const uint32_t count = U32(head);
        // Less than a header cannot be a DIB, and the upper limit keeps the size within a signed
        // 32-bit count.
        if (count < kInfoSize || count > kMaxDibSize) KoviRaiseText(kErrDataCorruption, "");
        // A stream that can tell what is left must hold the whole count before anything is allocated for it.
        const std::istream::pos_type here = in.tellg();
        if (here != std::istream::pos_type(-1)) {
            in.seekg(0, std::ios::end);
            const std::istream::pos_type end = in.tellg();
            // The probe moved the read position to the end; it must go back before the picture
            // bytes are read.
            in.seekg(here);
            if (end != std::istream::pos_type(-1) && end - here < static_cast<std::streamoff>(count))
                KoviRaiseText(kErrDataCorruption, "");
        }
        // Otherwise the bytes are taken a piece at a time, so a false count only costs what arrives.
        constexpr size_t kPiece = 64 * 1024;
        // A count of 150000 arrives as pieces of 65536, 65536 and 18928 bytes. A piece that comes
        // up short ends the read at once.
        while (m_dib.size() < count) {
            const size_t had = m_dib.size(), piece = std::min<size_t>(kPiece, count - had);
            m_dib.resize(had + piece);
            in.read(reinterpret_cast<char*>(m_dib.data() + had), static_cast<std::streamsize>(piece));
            if (static_cast<size_t>(in.gcount()) != piece) KoviRaiseText(kErrDataCorruption, "");
        }
        // The byte count alone proves little; drawing the picture runs GetDibLayout over the
        // header, table and rows, so damaged contents are refused here.
        m_bitmap = BitmapFromDibWithRemap(m_dib, XDrawPort::kTransparent, kColorHighlight);
        if (!m_bitmap) KoviRaiseText(kErrDataCorruption, "");
        return true;
    } catch (ErrorType) {
        XApex::ClearError();
        m_bitmap.reset();
        m_dib.clear();
        return false;
    }
}
