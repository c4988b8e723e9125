// The clothes closet's stored name list on arbitrary bytes: the count is the first four bytes, the names follow.
#include "Engine/core/XApex.h"
#include "Kovi/toys/Sprite_CClo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    try {
        const int32_t count =
            int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
        const auto names = Sprite_CClo::ParseNames(count, data + 4, size - 4);
        // All the names or none, each ending inside its entry.
        if (!names.empty() && names.size() != size_t(count)) std::abort();
        for (const auto& name : names)
            if (name.size() >= size_t(Sprite_CClo::kNameSize)) std::abort();
    } catch (ErrorType) {
        std::abort();
    }
    return 0;
}
