// Voice tables come from breed files: any bytes must read or be refused whole, and a table read answers only
// actions from its lines for the voice actions, -1 elsewhere.
#include "Kovi/pet/VoiceTable.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VoiceTable table;
    const bool read = table.Parse(reinterpret_cast<const char*>(data), size);
    if (!read && table.GetCount() != 0) __builtin_trap();
    int mapped = 0;
    for (int u = -2; u <= 730; ++u) {
        const int action = table.Map(u);
        if (action < -1 || ((u < VoiceTable::kFirst || u > VoiceTable::kLast) && action != -1)) __builtin_trap();
        mapped += action != -1;
    }
    if (mapped > table.GetCount()) __builtin_trap();
    return 0;
}
