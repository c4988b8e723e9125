// Reads memory blocks in their stream form until the data runs out. The first byte picks a seekable stream or a
// one-way stream, so both ways of bounding the stored size are exercised.
#include "Engine/core/XApex.h"
#include "Engine/files/XMemory.h"
#include "FuzzStreams.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

void ReadAll(std::istream& in)
{
    for (int i = 0; i < 1000 && in.peek() != std::char_traits<char>::eof(); ++i) {
        XMemory block(nullptr);
        try {
            block.StreamIn(in);
        } catch (ErrorType) {
            XApex::ClearError();
            return;
        }
        // Every byte it claims must be there to read.
        const auto* bytes = static_cast<const volatile uint8_t*>(block.GetAddress());
        if (!bytes || block.size < 0 || block.GetLockCount() != 1) __builtin_trap();
        unsigned sum = 0;
        for (int32_t k = 0; k < block.size; ++k) sum += bytes[k];
        (void)sum;
        std::ostringstream out;
        block.StreamOut(out);
        if (out.str().size() != size_t(block.size) + 8) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzstreams::RunOverStream(data, size, ReadAll);
    return 0;
}
