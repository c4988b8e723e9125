// The carrying case's stored values on arbitrary bytes: a skin picture, and a toy-name list whose count is the
// first four bytes.
#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/toys/Sprite_Case.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        Kovi5Filmstrip skin(nullptr);
        const bool loaded = skin.LoadSkinBytes(data, size);
        // A skin that loads is cut into every size's frame.
        if (loaded && (skin.GetCommentIndex("SizeAA") < 0 || skin.GetCommentIndex("SizeCA") < 0)) std::abort();
        if (size >= 4) {
            const int32_t count = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                          uint32_t(data[3]) << 24);
            const auto names = Sprite_Case::ParseNames(count, data + 4, size - 4);
            if (!names.empty() && names.size() != size_t(count)) std::abort();
            for (const auto& name : names)
                if (name.size() >= size_t(Sprite_Case::kNameSize)) std::abort();
        }
    } catch (ErrorType) {
        // Neither reader may raise: they answer false or nothing.
        std::abort();
    }
    return 0;
}
