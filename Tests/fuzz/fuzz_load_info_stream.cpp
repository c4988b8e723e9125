// An item's load record as pet files and host contents store it: any bytes must read or fail with error 9, and a
// record read must write out and read back to the same bytes.
#include "Engine/core/XApex.h"
#include "Engine/files/LoadInfo.h"
#include "FuzzStreams.h"

#include <cstdint>
#include <cstring>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzstreams::RunOverStream(data, size, [](std::istream& in) {
        LoadInfo record(-1, "Before");
        try {
            record.StreamIn(in);
        } catch (ErrorType e) {
            XApex::ClearError();
            if (e != kErrDataCorruption || std::strcmp(record.BName, "Before") != 0) __builtin_trap();
            return;
        }
        if (strnlen(record.name, sizeof record.name) == sizeof record.name ||
            strnlen(record.BName, sizeof record.BName) == sizeof record.BName ||
            strnlen(record.DName, sizeof record.DName) == sizeof record.DName)
            __builtin_trap();
        std::stringstream once, twice;
        record.StreamOut(once);
        const size_t written = once.str().size();
        if (written != kLoadInfoBaseSize && written != kLoadInfoFileSize) __builtin_trap();
        LoadInfo copy;
        copy.StreamIn(once);
        copy.StreamOut(twice);
        if (once.str() != twice.str() || std::strcmp(copy.displayName, record.displayName) != 0) __builtin_trap();
    });
    return 0;
}
