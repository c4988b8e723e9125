/*
 * Checks mystring's stored form, its formatting limits, and assignment and appending from its own
 * text. Stored records are built by hand as a length followed by the characters, then read back
 * through a seekable stream and through one that can only be read forward. Damaged records must
 * raise an error and leave the old text in place. The remaining tests cover formatted text, table
 * entries and null arguments.
 */
#include "Engine/core/mystring.h"

#include "Engine/core/XApex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// A stream over bytes that cannot seek or tell its size, as a pipe or a decompressor would be.
class mystringOneWayBuffer : public std::streambuf {
public:
    // The read area points into the member, not the parameter, so it stays valid as long as the
    // buffer lives. No seek function is overridden, and the base class reports failure for them.
    explicit mystringOneWayBuffer(std::string bytes) : mBytes(std::move(bytes))
    {
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

private:
    std::string mBytes;
};

// A default string converts to a null pointer, which std::string cannot be built from, so null is
// shown as empty text.
std::string mystringText(const mystring& s) { return static_cast<const char*>(s) ? static_cast<const char*>(s) : ""; }

// The length goes first as four bytes, lowest byte first, and no terminator follows the text:
// 70000 is stored as 70 11 01 00 in hex.
std::string Record(uint32_t length, const std::string& body)
{
    std::string bytes = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
    return bytes + body;
}

// Turns the thrown error into a value to compare. ClearError runs before returning, so a recorded
// error does not carry over to the next case.
ErrorType StreamInError(mystring& s, std::istream& in)
{
    try {
        s.StreamIn(in);
    } catch (ErrorType e) {
        XApex::ClearError();
        return e;
    }
    return kErrNone;
}

} // namespace

TEST(MyString, StreamRoundTrip)
{
    const std::string texts[] = {"", "a", "Rex the \"Dog\"", std::string(70000, 'k')};
    for (const std::string& text : texts) {
        mystring out(text.c_str());
        std::stringstream bytes;
        out.StreamOut(bytes);
        ASSERT_EQ(bytes.str(), Record(uint32_t(text.size()), text));

        mystring in("previous");
        bytes.seekg(0);
        in.StreamIn(bytes);
        EXPECT_EQ(mystringText(in), text);
        // Reading an empty record still leaves a real buffer, unlike the default string below.
        ASSERT_NE(static_cast<const char*>(in), nullptr);

        mystringOneWayBuffer oneWay(bytes.str());
        std::istream piped(&oneWay);
        mystring fromPipe;
        fromPipe.StreamIn(piped);
        EXPECT_EQ(mystringText(fromPipe), text);
    }

    // The default string holds no buffer and streams as the empty text.
    mystring none;
    EXPECT_EQ(static_cast<const char*>(none), nullptr);
    std::stringstream bytes;
    none.StreamOut(bytes);
    EXPECT_EQ(bytes.str(), Record(0, ""));
}

TEST(MyString, BadStoredLengthIsDataCorruption)
{
    const std::string cases[] = {
        Record(10, "short"),                  // fewer bytes than stored
        Record(0x7FFFFFFF, "x"),              // a length no file holds: must not be allocated
        Record(0xFFFFFFFF, "x"),              // negative
        std::string("\x03\x00", 2),           // length cut short
        "",                                   // nothing at all
    };
    for (const std::string& bytes : cases) {
        // On the one-way stream the remaining size cannot be asked beforehand, so a missing byte
        // shows only while reading; both routes must end in the same error.
        for (bool seekable : {true, false}) {
            std::istringstream seekStream(bytes);
            mystringOneWayBuffer oneWay(bytes);
            std::istream pipeStream(&oneWay);
            std::istream& in = seekable ? static_cast<std::istream&>(seekStream) : pipeStream;
            // The old text must survive a failed read, so a partial result may not be stored
            // early.
            mystring s("kept");
            EXPECT_EQ(StreamInError(s, in), kErrDataCorruption) << bytes.size() << " bytes, seekable " << seekable;
            EXPECT_EQ(mystringText(s), "kept");
        }
    }
}

TEST(MyString, FormattedFormsStayInsideTheirBuffers)
{
    std::string longText(5000, 'z');
    mystring s;
    s.sprintf_unsafe("%s|%d", longText.c_str(), 7);
    // The full text would have 5002 characters; it is cut at 2095, before the "|7" is reached.
    EXPECT_EQ(std::strlen(s), 2095u);

    s.sprintf_unsafe("%d pets, %s", 3, "two out");
    EXPECT_EQ(mystringText(s), "3 pets, two out");

    mystring fromTable(5600, "4096");
    EXPECT_NE(mystringText(fromTable).find("Trying to allocate 4096 bytes."), std::string::npos);
    mystring cut(5600, longText.c_str());
    // Text built from a table entry has a smaller limit, 1023 characters.
    EXPECT_EQ(std::strlen(cut), 1023u);
    EXPECT_EQ(mystringText(mystring(-1)), "");
}

TEST(MyString, AssignAndAppendMayUseTheirOwnText)
{
    mystring s("abc");
    // The source is the string's own buffer, which may be replaced while growing, so the old text
    // must stay readable until it has been copied.
    s += s;
    EXPECT_EQ(mystringText(s), "abcabc");
    // The source points into the middle of the string's own buffer, so releasing that buffer
    // before copying would lose the text.
    s = static_cast<const char*>(s) + 3;
    EXPECT_EQ(mystringText(s), "abc");
    s = s;
    EXPECT_EQ(mystringText(s), "abc");
    mystring copy(s);
    copy += "d";
    EXPECT_EQ(mystringText(s), "abc");
    EXPECT_EQ(mystringText(copy), "abcd");
    mystring empty;
    // Appending null counts as appending nothing.
    empty += nullptr;
    EXPECT_EQ(mystringText(empty), "");
}

TEST(Mystring, LoadTakesTheProgramsEntryAndKeepsTheTextWhenMissing)
{
    mystring s("kept");
    EXPECT_TRUE(s.Load(7002, nullptr));
    EXPECT_STREQ(s, "Logo");
    // Neither 4 nor -1 has an entry here; a failed load returns false and leaves "Logo" in place.
    EXPECT_FALSE(s.Load(4, nullptr));
    EXPECT_FALSE(s.Load(-1, nullptr));
    EXPECT_STREQ(s, "Logo");
}
