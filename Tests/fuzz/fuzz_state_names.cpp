// A state-name table: the first byte picks how many names are asked for, the rest is the table. Any bytes must
// parse or be refused, and every offset handed out must point at a terminated name inside the table.
#include "Model/script/StateMachine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int count = int(data[0]) * 3 - 20;
    std::vector<int32_t> table;
    if (StateMachine::ParseStateNames(data + 1, size - 1, count, table) != kErrNone) return 0;
    for (int32_t at : table) {
        if (at < 0) continue;
        if (size_t(at) >= size - 1 || !std::memchr(data + 1 + at, 0, size - 1 - size_t(at))) std::abort();
    }
    return 0;
}
