// A pet's record comes from its pet file: any bytes must read or fail with an error, and a record read must
// write out and read back to the same bytes. The first byte picks a seekable or a one-way stream (bit 0) and the
// older version of the body (bit 1). The clock stands still, so no inherited attitude decays between writes.
#include "Engine/core/XApex.h"
#include "FuzzStreams.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::VirtualClock still;
    static platform::ClockSource* const installed = (platform::SetClockSource(&still), &still);
    (void)installed;
    if (size == 0) return 0;
    const int32_t version = data[0] & 2 ? 0x0ACB0002 : LnzInfo::kCurrentVersion;
    fuzzstreams::RunOverStream(data, size, [version](std::istream& in) {
        auto record = std::make_unique<KoviInfo>();
        try {
            record->StreamIn(in, version);
        } catch (ErrorType) {
            XApex::ClearError();
            return;
        }
        std::stringstream once, twice;
        record->StreamOut(once);
        auto copy = std::make_unique<KoviInfo>();
        copy->StreamIn(once);
        copy->StreamOut(twice);
        if (once.str() != twice.str()) __builtin_trap();
    });
    return 0;
}
