/*
 * Turns a picture into rows of palette indices for a texture. The block from XOpenDIB stays locked
 * while its header, colour table and rows are read. An 8-bit picture goes through a 256-entry map
 * built once before the rows, while a deeper one is first converted by XBitmapFromDib and then
 * looked up pixel by pixel.
 */
#include "Engine/XApex.h"
#include "Engine/XDrawPort.h"
#include "Engine/XMemory.h"
#include "Engine/XTexture.h"
#include "Engine/Xdib.h"

#include <cstring>
#include <memory>

// The picture becomes palette indices: an 8-bit picture keeps each index whose colour is the game palette's
// own (and indices 1 to 254 only), every other colour takes the nearest palette entry.
void XTextureLoadPicture(const XLibraryList* libs, const char* name, XTexturePicture& out)
{
    std::unique_ptr<XMemory> block = XOpenDIB(name, libs, true);
    const auto* dib = static_cast<const uint8_t*>(block->XLock());
    DibLayout d;
    if (!dib || !GetDibLayout(dib, static_cast<size_t>(block->size), d)) KoviRaiseText(kErrDataCorruption, name);
    const int bits = d.header.biBitCount;
    if (bits < 8) KoviRaiseText(kErrDataCorruption, "(Not 8 bit art)");

    const int width = d.header.biWidth, height = d.header.biHeight;
    std::unique_ptr<XDrawPort> colours;
    if (bits > 8 && !(colours = XBitmapFromDib(block.get()))) KoviRaiseText(kErrDataCorruption, name);
    out.width = width;
    out.height = height;
    // Rounds up to a multiple of 4: width 5 gives 8 and width 8 stays 8. The padding bytes keep
    // the 0 they are assigned below.
    out.rowBytes = (width + 3) & ~3;
    out.bits.assign(static_cast<size_t>(out.rowBytes) * height, 0);

    uint8_t indexMap[256];
    const uint8_t* table = dib + 40;
    const XRGBQuad* game = XAbstractDraw::theirIdealBitmap.colors;
    for (int i = 0; i < 256; ++i) {
        // A pixel byte can exceed the colour table, so these entries take the index found for
        // black rather than reading past the table.
        if (i >= d.colors) {
            indexMap[i] = XDrawPort::ITableLookup(0, 0, 0);
            continue;
        }
        const uint8_t* q = table + 4 * i;
        const bool own = i >= 1 && i <= 254 && q[0] == game[i].blue && q[1] == game[i].green && q[2] == game[i].red;
        indexMap[i] = own ? static_cast<uint8_t>(i) : XDrawPort::ITableLookup(q[2], q[1], q[0]);
    }
    // Rows stay bottom-up, as the DIB and the texture both keep them.
    for (int y = 0; y < height; ++y) {
        uint8_t* to = out.bits.data() + static_cast<size_t>(y) * out.rowBytes;
        if (bits == 8) {
            const uint8_t* from = dib + d.bitsOffset + static_cast<size_t>(y) * d.rowBytes;
            for (int x = 0; x < width; ++x) to[x] = indexMap[from[x]];
        } else {
            const uint8_t* from = colours->GetBits() + static_cast<size_t>(y) * colours->GetRowBytes();
            // Pixels lie blue, green, red, so the bytes are passed in reverse.
            for (int x = 0; x < width; ++x, from += 3) to[x] = XDrawPort::ITableLookup(from[2], from[1], from[0]);
        }
    }
    block->XUnlock();
}
