// Inherited attitudes come from pet files: any bytes must read or fail with an error, and a record read must write
// out and read back to the same bytes. The first byte picks a seekable or a one-way stream. The clock stands
// still, so no offset decays between the two writes.
#include "FuzzStreams.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Platform/Clock.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::VirtualClock still;
    static platform::ClockSource* const installed = (platform::SetClockSource(&still), &still);
    (void)installed;
    fuzzstreams::RunOverStream(data, size, fuzzstreams::ReadWriteRead<GoalDescriptor>);
    return 0;
}
