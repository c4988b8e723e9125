// Reads string records until the data runs out. The first byte picks a seekable stream or a one-way stream,
// so both ways of bounding the stored length are exercised.
#include "Engine/core/mystring.h"
#include "Engine/core/XApex.h"
#include "FuzzStreams.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

void ReadAll(std::istream& in)
{
    try {
        for (int i = 0; i < 1000 && in.peek() != std::char_traits<char>::eof(); ++i) {
            mystring s;
            s.StreamIn(in);
            const char* text = s;
            if (!text) __builtin_trap();
            (void)std::strlen(text);
        }
    } catch (ErrorType) {
        XApex::ClearError();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzstreams::RunOverStream(data, size, ReadAll);
    return 0;
}
