// Pictures of a filmstrip on arbitrary bytes: as a BMP (indexed and true colour), as a packed bitmap, and
// each drawn into small ports at places taken from the bytes.
#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XMemory.h"
#include "Engine/pictures/XBitmapBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void DrawAround(const XBitmapBuffer& picture, const uint8_t* data, size_t size)
{
    const int8_t dx = size > 0 ? int8_t(data[0]) : 0, dy = size > 1 ? int8_t(data[1]) : 0;
    const XRect r(dx / 8, dy / 8, dx / 8 + 9, dy / 8 + 7);
    const XPoint cut(dy / 16, dx / 16);
    for (int depth : {8, 24, 32}) {
        XDrawPort port;
        const XRect size(0, 0, 11, 6);
        port.XInitPort(&size, depth, false, true, false);
        picture.DrawToPort(&port, &r, &cut);
        picture.DrawToPort(&port, nullptr, &cut);
        picture.Draw8BitToPort(&port, &r, &cut);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    XBitmapBuffer packed;
    if (packed.CreateFromDIB(bytes)) DrawAround(packed, data, size);
    for (bool to24 : {false, true}) {
        XBitmapBuffer file;
        if (file.CreateFromBMP(data, size, to24, to24)) DrawAround(file, data, size);
    }
    try {
        XMemory block;
        block.XAllocate(static_cast<long>(size), 0);
        if (size) std::memcpy(block.XLock(), data, size);
        block.XUnlock();
        Kovi5Filmstrip strip(nullptr);
        strip.LoadIndexedPicture(&block, 250, true);
        DrawAround(strip.GetPicture(), data, size);
        XDrawPort port;
        const XRect size8(0, 0, 5, 5);
        port.XInitPort(&size8, 8, false, true, false);
        strip.DrawBitmapScaled(port, XRect(-3, 1, 9, 4), 0, true);
    } catch (ErrorType e) {
        // A file the reader refuses says so with the picture errors only.
        if (e != kErrDataCorruption && e != kErrInvalidBmp && e != kErrRleBmp && e != kErrReadingFile) std::abort();
        XApex::ClearError();
    }
    return 0;
}
