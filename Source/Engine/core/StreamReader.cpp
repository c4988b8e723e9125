/*
 * Converts between stream bytes and integers, bools and texts, low byte first whatever the
 * machine's own order. Reads end in Bytes, which raises on a short read, so a value that comes
 * back was read in full. The constructor measures the stream's end once; Count compares against it
 * through MayHave before a caller allocates, and Text relies on Count.
 */
#include "Engine/core/StreamReader.h"

#include "Engine/core/XApex.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>

namespace {

// A stream that cannot tell its size gets a long text in pieces, so the buffer only grows with what arrives.
constexpr size_t kPiece = 64 * 1024;

} // namespace

StreamReader::StreamReader(std::istream& in) : mIn(in)
{
    // A stream that has already failed stays unsized, and its first read of one or more bytes
    // raises the error.
    if (!in) return;
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) {
        // Only failbit is dropped: a stream without a position can still be read, while badbit
        // must stay visible.
        in.clear(in.rdstate() & ~std::ios::failbit);
        return;
    }
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (!in || end == std::istream::pos_type(-1) || end < here) {
        // Cleared first, because seekg does not move a stream that is in a failed state.
        in.clear();
        in.seekg(here);
        return;
    }
    mSized = true;
    mEnd = static_cast<int64_t>(end);
}

bool StreamReader::MayHave(uint64_t count) const
{
    if (!mSized) return true;
    const std::istream::pos_type here = mIn.tellg();
    if (here == std::istream::pos_type(-1)) return false;
    // The position test comes first; past the end, the subtraction would turn into a huge unsigned
    // number.
    return static_cast<int64_t>(here) <= mEnd && count <= static_cast<uint64_t>(mEnd - static_cast<int64_t>(here));
}

void StreamReader::Fail()
{
    mIn.setstate(std::ios::failbit);
    KoviRaise(kErrDataCorruption);
}

void StreamReader::Bytes(void* to, size_t count)
{
    if (count == 0) return;
    mIn.read(static_cast<char*>(to), static_cast<std::streamsize>(count));
    if (static_cast<size_t>(mIn.gcount()) != count) Fail();
}

uint8_t StreamReader::U8()
{
    uint8_t b;
    Bytes(&b, 1);
    return b;
}

bool StreamReader::Bool()
{
    const uint8_t b = U8();
    if (b > 1) Fail();
    return b != 0;
}

int16_t StreamReader::I16()
{
    uint8_t b[2];
    Bytes(b, 2);
    // Bytes FE FF form 0xFFFE, which the cast turns into -2.
    return static_cast<int16_t>(uint16_t(b[0] | b[1] << 8));
}

int32_t StreamReader::I32()
{
    uint8_t b[4];
    Bytes(b, 4);
    // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more would
    // overflow a signed int.
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

int32_t StreamReader::Count(int32_t most, size_t itemBytes)
{
    const int32_t count = I32();
    // The sign is tested before the conversion to uint64_t. A count of 100 with 8-byte items needs
    // 800 bytes left.
    if (count < 0 || count > most || !MayHave(uint64_t(count) * itemBytes)) Fail();
    return count;
}

char* StreamReader::Text(int32_t most)
{
    const int32_t length = Count(most, 1);
    if (length == 0) return nullptr;
    std::unique_ptr<char[]> text;
    if (mSized) {
        text.reset(new char[size_t(length) + 1]);
        Bytes(text.get(), size_t(length));
    } else {
        size_t have = 0;
        while (have < size_t(length)) {
            // A length of 150000 arrives as 65536, 65536 and 18928 bytes. Each round copies into a
            // larger buffer, and the unique_ptrs free both if Bytes throws.
            const size_t want = std::min(kPiece, size_t(length) - have);
            std::unique_ptr<char[]> grown(new char[have + want + 1]);
            if (have) std::memcpy(grown.get(), text.get(), have);
            Bytes(grown.get() + have, want);
            text = std::move(grown);
            have += want;
        }
    }
    text[size_t(length)] = 0;
    if (std::memchr(text.get(), 0, size_t(length))) Fail();
    return text.release();
}

void StreamWriter::Bytes(const void* from, size_t count)
{
    if (count) mOut.write(static_cast<const char*>(from), static_cast<std::streamsize>(count));
}

void StreamWriter::U8(uint8_t v) { Bytes(&v, 1); }

void StreamWriter::I16(int16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(uint16_t(v) >> 8)};
    Bytes(b, 2);
}

void StreamWriter::I32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    Bytes(b, 4);
}

void StreamWriter::Text(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    I32(static_cast<int32_t>(length));
    Bytes(text, length);
}
