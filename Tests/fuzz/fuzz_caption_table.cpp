// A caption table as the banner sprite reads it: whatever the bytes, every caption kept has terminated texts that
// fit their fields and a chance that can be drawn.
#include "Kovi/world/BannerSprite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Texts for most numbers, some longer than a caption holds; numbers ending in 3 have none.
const char* Lookup(int number, std::string& scratch)
{
    if (number % 10 == 3) return nullptr;
    scratch.assign(size_t(number < 0 ? -(number / 2) : number) % 700, char('a' + (number & 15)));
    return scratch.c_str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    tlvector<Banner> list;
    BannerSprite::AddBannerDataToBArray(std::string_view(reinterpret_cast<const char*>(data), size), list, Lookup);
    for (const Banner& b : list) {
        if (!std::memchr(b.text, 0, sizeof b.text) || !std::memchr(b.source, 0, sizeof b.source)) std::abort();
        if (b.chance < 1 || !b.source[0]) std::abort();
    }
    return 0;
}
