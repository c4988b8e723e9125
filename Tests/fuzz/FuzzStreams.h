// Runs a stream reader over fuzz input: the first byte picks a seekable stream or a one-way stream, so both
// ways a reader can bound a stored length (by the size left, or by reading in pieces) are exercised.
#pragma once
#include "Engine/core/XApex.h"
#include "Engine/files/ViewStreamBuffer.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

namespace fuzzstreams {

// The input as a stream that cannot seek or tell its size, like a pipe. The bytes are read where they lie,
// never copied: no reader writes to its stream.
class OneWayBuffer : public std::streambuf {
public:
    OneWayBuffer(const char* data, size_t size)
    {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
    }
};


template <class Reader>
void RunOverStream(const uint8_t* data, size_t size, Reader read)
{
    if (size == 0) return;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    if (data[0] & 1) {
        OneWayBuffer buffer(bytes, size - 1);
        std::istream in(&buffer);
        read(in);
    } else {
        ViewStreamBuffer buffer(bytes, size - 1);
        std::istream in(&buffer);
        read(in);
    }
}

// A record read from any bytes either fails with an error or writes out and reads back to the same bytes.
template <class Record>
void ReadWriteRead(std::istream& in)
{
    Record record;
    try {
        record.StreamIn(in);
    } catch (ErrorType) {
        XApex::ClearError();
        return;
    }
    std::stringstream once, twice;
    record.StreamOut(once);
    Record copy;
    copy.StreamIn(once);
    copy.StreamOut(twice);
    if (once.str() != twice.str()) __builtin_trap();
}

} // namespace fuzzstreams
