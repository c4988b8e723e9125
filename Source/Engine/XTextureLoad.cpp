#include "Engine/Kovi5Filmstrip.h"
#include "Engine/XApex.h"
#include "Engine/XTexture.h"

#include <cstring>

void XTextureLoadPicture(const XLibraryList* libs, const char* name, XTexturePicture& out)
{
    Kovi5Filmstrip picture(libs);
    picture.LoadBMP(name, true);
    const XBitmapBuffer& b = picture.GetPicture();
    if (b.bitsPerPixel != 8) KoviRaiseText(kErrDataCorruption, "(Not 8 bit art)");
    out.width = int(b.width);
    out.height = int(b.height);
    out.rowBytes = (out.width + 3) & ~3;
    out.bits.assign(size_t(out.rowBytes) * out.height, 0);
    // The picture keeps its top row first, the texture its bottom row.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.bits.data() + size_t(out.height - 1 - y) * out.rowBytes, b.Row(uint32_t(y)), b.width);
}
