// Resource packs come from module files: any bytes must give a pack or error 9, never a fault.
#include "Engine/files/ResourcePack.h"

#include "Engine/core/XApex.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        ResourcePack pack = ResourcePack::OpenView({data, size}, "fuzz");
        // Touch every byte a lookup hands out, so a range past the input shows under the sanitizers.
        unsigned sum = 0;
        auto touch = [&](std::optional<ResourcePack::Bytes> bytes) {
            if (bytes)
                for (uint8_t b : *bytes) sum += b;
        };
        touch(pack.Find("logo", "bmp"));
        touch(pack.Find("About", "TXT"));
        touch(pack.Find(1003, kResourceTypeRcData));
        touch(pack.Find(1050, kResourceTypeBitmap));
        for (uint32_t n : {0u, 1000u, 1001u, 1002u, 1004u, 65535u}) {
            if (auto text = pack.FindString(n))
                for (char c : *text) sum += uint8_t(c);
            char buffer[8];
            pack.LoadString(n, buffer, sizeof buffer);
            sum += uint8_t(buffer[std::strlen(buffer) / 2]);
        }
        return sum == 0xFFFFFFFFu;
    } catch (ErrorType) {
        XApex::ClearError();
    }
    return 0;
}
