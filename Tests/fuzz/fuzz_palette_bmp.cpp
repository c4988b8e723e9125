// The reader of "palette.bmp" on arbitrary bytes: either a colour table or error 9.
#include "Engine/core/XApex.h"
#include "Engine/draw/XPalette.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XRGBQuad table[256] = {};
    try {
        ReadPaletteBmp(data, size, table);
    } catch (ErrorType e) {
        if (e != kErrDataCorruption) std::abort();
        XApex::ClearError();
    }
    return 0;
}
