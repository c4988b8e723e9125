/*
 * Feeds StreamReader hand-built byte strings and checks what it returns or rejects. I32 builds the
 * four-byte numbers, Fails turns a thrown data error into a bool, and the one-way buffer plays a
 * pipe, so the same text is read from a seekable and an unseekable stream. Position belongs to the
 * stream, not to a reader. The last test reads back what StreamWriter wrote.
 */
#include "Engine/core/StreamReader.h"

#include "Engine/core/XApex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Lowest byte first: I32(3) is the bytes 3, 0, 0, 0. Shifting an unsigned copy turns -1 into four
// 0xFF bytes without relying on signed shifts.
std::string I32(int32_t v)
{
    const uint32_t u = uint32_t(v);
    return {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
}

// A stream that cannot seek or tell its size, like a pipe.
class StreamReaderOneWayBuffer : public std::streambuf {
public:
    explicit StreamReaderOneWayBuffer(std::string bytes) : mBytes(std::move(bytes))
    {
        // The pointers must come from the member, since the parameter has been moved from by now.
        // Seeking stays at the base class's default, which reports failure.
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

private:
    std::string mBytes;
};

bool Fails(const std::function<void()>& call)
{
    try {
        call();
    } catch (ErrorType e) {
        // The error state outlives the exception, so it is cleared before the next case.
        XApex::ClearError();
        return e == kErrDataCorruption;
    }
    return false;
}

} // namespace

TEST(StreamReader, CountsAreHeldToTheirCapAndToTheBytesLeft)
{
    struct Case {
        std::string bytes;
        int32_t most;
        size_t itemBytes;
        bool fails;
    };
    const Case cases[] = {
        {I32(3) + "abc", 10, 1, false}, {I32(3) + "ab", 10, 1, true}, {I32(11) + std::string(11, 'x'), 10, 1, true},
        {I32(-1), 10, 1, true},         {I32(2) + std::string(8, 'x'), 10, 4, false},
        {I32(2) + std::string(7, 'x'), 10, 4, true}, {"", 10, 1, true},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        StreamReader reader(in);
        EXPECT_EQ(Fails([&] { reader.Count(c.most, c.itemBytes); }), c.fails) << c.bytes.size();
        if (c.fails) {
            EXPECT_TRUE(in.fail());
        }
    }
}

TEST(StreamReader, ReadersOfNestedPartsSeeWhatTheOthersTook)
{
    std::istringstream in(I32(4) + I32(1) + "x");
    StreamReader outer(in);
    StreamReader inner(in);
    // Nine bytes in all: inner takes four, then outer.Count reads the 1 and finds one byte left
    // for an item of four.
    EXPECT_EQ(inner.I32(), 4);
    // Only five bytes are left, whichever reader asks.
    EXPECT_TRUE(Fails([&] { outer.Count(100, 4); }));
}

TEST(StreamReader, TextsComeWholeFromEitherKindOfStream)
{
    const std::string text(200000, 'k');
    const std::string bytes = I32(int32_t(text.size())) + text + I32(0);
    for (bool oneWay : {false, true}) {
        StreamReaderOneWayBuffer buffer(bytes);
        std::istringstream seekable(bytes);
        std::istream piped(&buffer);
        std::istream& in = oneWay ? piped : seekable;
        StreamReader reader(in);
        std::unique_ptr<char[]> read(reader.Text(INT32_MAX));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(std::strlen(read.get()), text.size());
        EXPECT_EQ(reader.Text(INT32_MAX), nullptr);
    }
    // A length the pipe cannot supply fails once the data runs out.
    StreamReaderOneWayBuffer shortBuffer(I32(1 << 30) + "abc");
    std::istream shortPipe(&shortBuffer);
    StreamReader reader(shortPipe);
    EXPECT_TRUE(Fails([&] { reader.Text(INT32_MAX); }));
}

TEST(StreamReader, TheWriterWritesWhatTheReaderReads)
{
    std::stringstream bytes;
    StreamWriter writer(bytes);
    // 200 would turn negative in a signed byte and -70000 does not fit 16 bits, so a wrong width
    // or sign shows.
    writer.U8(200);
    writer.I16(-2);
    writer.I32(-70000);
    writer.Text("name");
    writer.Text(nullptr);
    StreamReader reader(bytes);
    EXPECT_EQ(reader.U8(), 200);
    EXPECT_EQ(reader.I16(), -2);
    EXPECT_EQ(reader.I32(), -70000);
    std::unique_ptr<char[]> name(reader.Text(10));
    EXPECT_STREQ(name.get(), "name");
    EXPECT_EQ(reader.Text(10), nullptr);
}
