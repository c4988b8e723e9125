// A stored box position (the family tree's, read from the settings) placed on a work area: the box keeps at least
// its least size and, where the work area can hold that, lies wholly on it.
#include "Kovi/dialogs/FamilyTree.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t v[8] = {};
    if (size < sizeof v) return 0;
    std::memcpy(v, data, sizeof v);
    // Screens are far from the 32-bit limits; coordinates beyond a million are not a work area or a stored box.
    for (int32_t& x : v) x %= 1000000;
    const XRect stored(v[0], v[1], v[2], v[3]);
    XRect work(v[4], v[5], v[6], v[7]);
    if (work.right < work.left || work.bottom < work.top) return 0;
    const XRect placed = PlaceTreeWindow(stored, work);
    if (placed.Width() < 200 || placed.Height() < 150) std::abort();
    if (work.Width() >= 200 && (placed.left < work.left || placed.right > work.right)) std::abort();
    if (work.Height() >= 150 && (placed.top < work.top || placed.bottom > work.bottom)) std::abort();
    return 0;
}
