// A pet's body lists come from its pet file: any bytes must read or fail with an error, and a record read must
// write out and read back to the same bytes. The first byte picks the file version (18 or 17 clothing entries).
#include "Engine/core/XApex.h"
#include "Kovi/pet/LnzInfo.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int32_t version = data[0] & 1 ? LnzInfo::kCurrentVersion : 0;
    std::stringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    LnzInfo record;
    try {
        record.StreamIn(in, version);
    } catch (ErrorType) {
        return 0;
    }
    std::stringstream once, twice;
    record.StreamOut(once);
    LnzInfo copy;
    copy.StreamIn(once, LnzInfo::kCurrentVersion);
    copy.StreamOut(twice);
    if (once.str() != twice.str()) __builtin_trap();
    return 0;
}
