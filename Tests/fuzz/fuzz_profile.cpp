// Profile files (old adoption files, web-link files) come from outside: any bytes must parse without reading past
// the text, and a value found is never longer than the limit.
#include "Platform/ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so a read past the end of the text is a read past the end of the block.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string_view view(text.data(), size);
    std::string value;
    size_t found = 0;
    for (auto [section, key] : {std::pair{"Mauk", "Cat1"}, std::pair{"InternetShortcut", "URL"}, std::pair{"", ""}}) {
        if (platform::ParseProfileString(view, section, key, value)) {
            if (value.size() > platform::kMaxProfileValue) std::abort();
            found += value.size();
        }
    }
    return found == size_t(-1);
}
