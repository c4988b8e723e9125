// The BMP reader, and what takes its DIBs, on arbitrary bytes; the same bytes also as a head-shot record.
#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XMemory.h"
#include "Engine/pictures/Xdib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        DibBlock dib;
        const ErrorType e = ReadBmpBytes(data, size, dib);
        if (e == kErrNone) {
            // Whatever the reader accepts is a whole DIB for everything downstream.
            XBitmapInfoHeader header;
            if (!DibInfo(dib, header) || !BitmapFromDibWithRemap(dib, 253, 243)) std::abort();
            CreateDibPalette(dib);
            XMemory block;
            block.XAllocate(static_cast<long>(dib.size()), 0);
            std::memcpy(block.XLock(), dib.data(), dib.size());
            block.XUnlock();
            XRemapDibColor(&block, 253, 231);
            if (XResizeDib(&block, XRect(0, 0, 7, 3)) && !XBitmapFromDib(&block)) std::abort();
        } else if (e != kErrInvalidBmp && e != kErrRleBmp && e != kErrReadingFile) {
            std::abort();
        }
        std::istringstream record(std::string(reinterpret_cast<const char*>(data), size));
        XDib head;
        head.Read(record);
    } catch (ErrorType) {
        // Nothing here may raise: the readers answer with their error instead.
        std::abort();
    }
    return 0;
}
