// First editions' profiles come from any folder the user names: any bytes must read without reading past the text,
// and a pet read has a name, an age in range and a body file that is one plain name of a known breed. The same bytes
// read as a saved coat (against themselves and against no breed file) give 67 colours, each unchanged (-1), off the
// ramps or the first colour of a ramp.
#include "Engine/files/LoadInfo.h"
#include "Kovi/heredity/EarlierBreeds.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so a read past the end of the text is a read past the end of the block.
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int type : {int(kLoadTypeDog), int(kLoadTypeCat)}) {
        const auto pet = ReadFirstEditionProfile(std::string_view(text.data(), size), type);
        if (!pet) continue;
        if (pet->name.empty() || !pet->breed || pet->age < 1 || pet->age > 1000) std::abort();
        if (pet->bodyFile.find_first_of("\\/") != std::string::npos) std::abort();
    }
    auto sound = [](int32_t c) { return c == -1 || (c >= 0 && c <= 255 && (c < 10 || c > 149 || c % 10 == 0)); };
    for (int type : {int(kLoadTypeDog), int(kLoadTypeCat)})
        for (std::string_view breed : {std::string_view(text.data(), size), std::string_view()}) {
            const auto coat = ReadFirstEditionColours(std::string_view(text.data(), size), breed, type);
            if (!coat) continue;
            if (coat->balls.size() != size_t(FirstEditionColours::kBalls) || !sound(coat->eyelid)) std::abort();
            for (int32_t c : coat->balls)
                if (!sound(c)) std::abort();
        }
    return 0;
}
