// A pet's saved colours come from its file: any bytes must read or fail with an error, and a record read
// must write out and read back the same.
#include "Engine/core/XApex.h"
#include "Model/balls/PetSavedColorInfo.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::stringstream in(std::string(reinterpret_cast<const char*>(data), size));
    PetSavedColorInfo record;
    try {
        record.StreamIn(in);
    } catch (ErrorType) {
        return 0;
    }
    std::stringstream again;
    record.StreamOut(again);
    PetSavedColorInfo copy;
    copy.StreamIn(again);
    if (!(copy == record)) __builtin_trap();
    return 0;
}
