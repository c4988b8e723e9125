// Reads string records until the data runs out. The first byte picks a seekable stream or a one-way stream,
// so both ways of bounding the stored length are exercised.
#include "Engine/XApex.h"
#include "Engine/mystring.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

class OneWayBuffer : public std::streambuf {
public:
    OneWayBuffer(const char* data, size_t size) : mBytes(data, size)
    {
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

private:
    std::string mBytes;
};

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
    if (size == 0) return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    if (data[0] & 1) {
        OneWayBuffer buffer(bytes, size - 1);
        std::istream in(&buffer);
        ReadAll(in);
    } else {
        std::istringstream in(std::string(bytes, size - 1));
        ReadAll(in);
    }
    return 0;
}
