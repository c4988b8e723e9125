// Family trees come from pet files: any bytes must read or fail with an error, and a record read must write
// out and read back to the same bytes. The first byte picks a seekable or a one-way stream.
#include "Engine/core/XApex.h"
#include "FuzzStreams.h"
#include "Kovi/heredity/AncestryInfo.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

void ReadWriteRead(std::istream& in)
{
    AncestryInfo record;
    try {
        record.StreamIn(in);
    } catch (ErrorType) {
        XApex::ClearError();
        return;
    }
    std::stringstream once, twice;
    record.StreamOut(once);
    AncestryInfo copy;
    copy.StreamIn(once);
    copy.StreamOut(twice);
    if (once.str() != twice.str()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzstreams::RunOverStream(data, size, ReadWriteRead);
    return 0;
}
