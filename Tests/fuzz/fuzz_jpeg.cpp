// The JPEG decoder on arbitrary bytes: a whole 24-bit DIB or a refusal, never a crash or an exit.
#include "Engine/files/XMemory.h"
#include "Engine/pictures/JpegReader.h"
#include "Engine/pictures/Xdib.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XMemory block;
    if (XReadJPEG(data, size, block)) {
        XBitmapInfoHeader header;
        if (!XDibInfo(&block, header) || header.biBitCount != 24) std::abort();
    } else if (block.HasStorage()) {
        std::abort();
    }
    return 0;
}
