// Translation kits are text files anyone can edit: any bytes must parse, and no lookup may write past its buffer.
#include "Engine/files/XPlatGlobals.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CShlGlobals shl;
    std::vector<char> kit(data, data + size);
    int pairs = shl.ParseTranslationKit(kit.data(), kit.size());
    unsigned sum = 0;
    for (int i = 0; i < pairs; ++i) {
        // Every pair must be terminated inside the kit.
        sum += unsigned(std::strlen(shl.mTranslateFrom[i]) + std::strlen(shl.mTranslateTo[i]));
        for (size_t room : {size_t(1), size_t(4), size_t(64)}) {
            std::vector<char> text(room);
            std::strncpy(text.data(), shl.mTranslateFrom[i], room - 1);
            shl.TranslateANSIString(text.data(), room);
            shl.InverseTranslateANSIString(text.data(), room);
            sum += uint8_t(text[0]);
        }
    }
    return sum == 0xFFFFFFFFu;
}
