// The reader and writer of the little-endian records in the program's binary files. The reader trusts nothing it
// reads: each count and length is checked against its cap and against the bytes the stream can still supply
// before anything is allocated, and any shortfall marks the stream failed and raises error 9.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>

class StreamReader {
public:
    explicit StreamReader(std::istream& in);

    uint8_t U8();
    // A stored bool is 0 or 1; any other byte is damage.
    bool Bool();
    int16_t I16();
    int32_t I32();
    uint32_t U32() { return static_cast<uint32_t>(I32()); }
    void Bytes(void* to, size_t count);
    // A stored count of items of at least itemBytes bytes each: 0 to most, and no more than the data left holds.
    int32_t Count(int32_t most, size_t itemBytes);
    // A stored length (int32) and that many characters as a new terminated buffer (owned by the caller), or null
    // for length 0. A zero byte among the characters is damage: the text would not write back whole.
    char* Text(int32_t most);

    // Marks the stream failed and raises error 9.
    [[noreturn]] void Fail();

    // Whether the stream can tell how many bytes are left (Count checks against them only then).
    bool Sized() const { return mSized; }

private:
    // Whether count bytes may still be there (always, for a stream that cannot tell its size). Measured from
    // where the stream stands now, so readers of nested parts on one stream all see what is left.
    bool MayHave(uint64_t count) const;

    std::istream& mIn;
    bool mSized = false;
    int64_t mEnd = 0;
};

// Reads count items into list (a tlvector) with read(item). A stream that cannot tell its size grows the list in
// pieces as the items arrive, so a damaged count on such a stream allocates no more than the data that is there.
template <class List, class ReadItem>
void ReadItems(StreamReader& reader, List& list, int32_t count, ReadItem&& read)
{
    constexpr int32_t kPieceItems = 4096;
    if (count <= 0) {
        list.SetSize(0);
        return;
    }
    for (int32_t done = 0; done < count;) {
        const int32_t upTo = reader.Sized() || count - done <= kPieceItems ? count : done + kPieceItems;
        list.SetSize(upTo);
        for (; done < upTo; ++done) read(list[done]);
    }
}

class StreamWriter {
public:
    explicit StreamWriter(std::ostream& out) : mOut(out) {}

    void U8(uint8_t v);
    void Bool(bool v) { U8(v ? 1 : 0); }
    void I16(int16_t v);
    void I32(int32_t v);
    void U32(uint32_t v) { I32(static_cast<int32_t>(v)); }
    void Bytes(const void* from, size_t count);
    // The form Text reads: the length, then the characters without terminator; null writes length 0.
    void Text(const char* text);

private:
    std::ostream& mOut;
};
