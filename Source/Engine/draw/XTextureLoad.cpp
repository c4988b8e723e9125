#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XTexture.h"

#include <cstring>

// The picture is read as a one-frame filmstrip: an 8-bit one arrives as palette indices, a true-colour one
// takes the nearest palette entry for each pixel.
void XTextureLoadPicture(const XLibraryList* libs, const char* name, XTexturePicture& out)
{
    Kovi5Filmstrip picture(libs);
    picture.LoadBMP(name, true);
    const XBitmapBuffer& b = picture.GetPicture();
    if (b.bitsPerPixel != 8 && b.bitsPerPixel != 24) KoviRaiseText(kErrDataCorruption, "(Not 8 bit art)");
    out.width = int(b.width);
    out.height = int(b.height);
    out.rowBytes = (out.width + 3) & ~3;
    out.bits.assign(size_t(out.rowBytes) * out.height, 0);
    // The picture keeps its top row first, the texture its bottom row.
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* from = b.Row(uint32_t(y));
        uint8_t* to = out.bits.data() + size_t(out.height - 1 - y) * out.rowBytes;
        if (b.bitsPerPixel == 8)
            std::memcpy(to, from, b.width);
        else
            for (int x = 0; x < out.width; ++x, from += 3) to[x] = XDrawPort::ITableLookup(from[2], from[1], from[0]);
    }
}
