// Still pictures as packed device-independent bitmaps (a 40-byte header, the colour table, then the rows
// bottom-up, each padded to 4 bytes): BMP and JPEG readers, the BMP writer, palettes, and the pictures
// made from them for drawing.
//
// The display bitmap made from a DIB is a 24-bit XDrawPort: it holds the picture's own colours (from its
// colour table), as a bitmap for a true-colour screen does, so no palette has to be selected to make one.
#pragma once
#include "Engine/core/XApex.h"
#include "Engine/draw/XAbstractDraw.h"
#include "Engine/files/LoadedModule.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

namespace dibfile {
// A little-endian 32-bit word of a bitmap file.
inline uint32_t U32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
} // namespace dibfile

class XDrawPort;
class XLibraryList;
class XMemory;

// A packed DIB in a block of its own, apart from the memory blocks; empty means none.
using DibBlock = std::vector<uint8_t>;

// Colours used when the header sets them, else 2, 16 or 256 by depth, 0 above 8 bits.
int DibNumColors(const XBitmapInfoHeader& header);
// Bytes of the colour table: 4 per colour, 3 behind a 12-byte core header.
int PaletteSize(const XBitmapInfoHeader& header);

// Where the parts of a packed DIB lie, once the block is known to hold all of them.
struct DibLayout {
    XBitmapInfoHeader header;
    int colors = 0;
    size_t bitsOffset = 0; // header plus colour table
    size_t rowBytes = 0;
    size_t imageSize = 0; // rowBytes x height
};
// True when the block holds a 40-byte header of an uncompressed picture of 1, 4, 8, 16, 24 or 32 bits
// with a positive width and height, a colour table of at most 2^depth (256 above 8 bits) entries and
// every row.
bool GetDibLayout(const uint8_t* dib, size_t size, DibLayout& out);

// Reads a BMP (with or without its 14-byte file header, 12- or 40-byte info header) into a packed DIB with a
// 40-byte header, a zero image size and colour count filled in. Every field is checked against the data:
// 65 for a short or inconsistent file, 64 for a run-length coded one, 8 for an unknown header size.
ErrorType ReadBmpBytes(const uint8_t* data, size_t size, DibBlock& out);

// The BMP file at a program path, or empty when it cannot be read.
DibBlock OpenDIB(const char* name);
// Writes the DIB as a BMP file at a program path, replacing any old file only once the new one is complete.
bool WriteDIB(const char* name, const DibBlock& dib);
// The DIB's header with a zero image size and colour count filled in; false for a missing or damaged DIB.
bool DibInfo(const DibBlock& dib, XBitmapInfoHeader& out);

// The palette of a packed DIB: its colour table, or for a 24-bit picture without one a 256-colour cube
// (red in 8 steps changing fastest, then green in 8, then blue in 4). Null otherwise.
std::unique_ptr<XLogPalette> CreateBIPalette(const uint8_t* dib, size_t size);
std::unique_ptr<XLogPalette> CreateDibPalette(const DibBlock& dib);

// A packed DIB of the port's pixels at a depth of 8, 16, 24 or 32 (0: the port's own), uncompressed; an
// 8-bit DIB holds game palette indices and carries the game palette as its colour table. Empty on failure.
DibBlock DibFromBitmap(XDrawPort* bitmap, int bitCount);
// The picture of a DIB as a 24-bit port; null for a damaged DIB.
std::unique_ptr<XDrawPort> BitmapFromDib(const DibBlock& dib);
// The same after the colour `from` is drawn as `to` (see XRemapDibColor); the caller's DIB stays as it is.
std::unique_ptr<XDrawPort> BitmapFromDibWithRemap(const DibBlock& dib, uint8_t from, uint8_t to);
// A bitmap resource (a packed DIB) of the module as a port; null when it is missing or damaged.
std::unique_ptr<XDrawPort> LoadBitmapWithPalette(HINSTANCE module, const char* name);
std::unique_ptr<XDrawPort> LoadBitmapWithPalette(HINSTANCE module, uint32_t id);

// Copies the whole bitmap with its top-left corner at (x, y), clipped to the target.
bool DrawBitmap(XDrawPort* target, int x, int y, XDrawPort* bitmap);
// Stretches the whole bitmap into the rectangle (x, y, width, height), clipped to the target.
bool StretchBitmap(XDrawPort* target, int x, int y, int width, int height, XDrawPort* bitmap);
// Copies the DIB's pixels from (sx, sy) into the rectangle, clipped to both; nothing without a DIB.
bool DibBlt(XDrawPort* target, int x, int y, int width, int height, const DibBlock& dib, int sx, int sy);
// Stretches the DIB's source rectangle into the destination rectangle, clipped to both.
bool StretchDibBlt(XDrawPort* target, const XRect& destination, const DibBlock& dib, const XRect& source);

// The picture at `name` (loose file or named resource, through the library list): a BMP, or a JPEG decoded
// to 24 bits. A BMP that cannot be read raises ReadBmpBytes's error, a JPEG the decoder refuses 65, with the
// name as detail. A missing file raises 14 with mustExist, else gives null.
std::unique_ptr<XMemory> XOpenDIB(const char* name, const XLibraryList* libs, bool mustExist);
// The BMP at the block's read position as a new block; null on failure (the error goes to `why`).
std::unique_ptr<XMemory> XReadBMP(XMemory* source, ErrorType* why = nullptr);
bool XDibInfo(XMemory* dib, XBitmapInfoHeader& out);
std::unique_ptr<XDrawPort> XBitmapFromDib(XMemory* dib);
// Sets colour-table entry `to` to the game palette's and, in an 8-bit DIB, turns every pixel `from` into `to`.
// False for a damaged DIB.
bool XRemapDibColor(XMemory* dib, uint8_t from, uint8_t to);
// Resamples an 8-, 16-, 24- or 32-bit DIB in place to the rectangle's width and height (nearest pixel).
// False, leaving the DIB as it was, for other depths, a damaged DIB or an empty rectangle.
bool XResizeDib(XMemory* dib, const XRect& size);

// The palette index that takes the place of the pictures' background key 253.
enum ColorTypes : uint8_t {
    kColorMenu = 231,      // area icons
    kColorHighlight = 243, // head shots, adoption pictures
};

// A picture and the port drawn from it; the pet file keeps the pet's head shot in this form.
class XDib {
public:
    XDib();
    // Copies the DIB; the copy's picture shows 253 as 243. Both stay empty when no picture results.
    XDib(const XDib& other);
    XDib& operator=(const XDib&) = delete;
    ~XDib();

    // Takes the DIB and draws its picture with 253 shown as the replacement.
    void Init(DibBlock dib, ColorTypes replacement);
    // The DIB's byte count (4 bytes, little-endian) and its bytes; false without a DIB or when the stream fails.
    bool Write(std::ostream& out) const;
    // Reads what Write wrote and draws the picture with 253 shown as 243. A short or damaged record leaves
    // the object empty, clears error 9 and answers false. A count is never trusted beyond the data left.
    bool Read(std::istream& in);

    XDrawPort* GetBitmap() const { return m_bitmap.get(); }
    const DibBlock& GetDib() const { return m_dib; }

private:
    std::unique_ptr<XDrawPort> m_bitmap;
    DibBlock m_dib;
};
