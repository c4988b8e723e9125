/*
 * Pins down the byte layout of a LoadInfo record and the rules for its fields. Sample builds a
 * record with known values, Written and ReadFrom pass it through StreamOut and StreamIn, and the
 * tests compare bytes, fields and lengths. The stamp inside a record decides whether a GUID
 * follows the fixed part, so reader and writer must agree on it.
 */
#include "Engine/files/LoadInfo.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// displayName gets a text that must not reach the stream, and the GUID bytes run from 0xA0 to
// 0xAF. BName is not set here; the constructor fills it from the name.
LoadInfo Sample(int32_t stamp)
{
    LoadInfo info(-1, "Rex");
    info.id = 3001;
    SafeStringCopy(info.displayName, "not stored", sizeof info.displayName);
    SafeStringCopy(info.DName, "\\Resource\\Ruvo\\Rex.dog", sizeof info.DName);
    info.itemNumber = 2;
    info.loadType = kLoadTypeDog;
    info.flags = 0x408;
    info.stamp = stamp;
    info.headerChecksum = 0xBEEF;
    info.bodyChecksum = 0x1234;
    for (int i = 0; i < 16; ++i) info.guid.bytes[i] = uint8_t(0xA0 + i);
    return info;
}

std::string Written(const LoadInfo& info)
{
    std::ostringstream out;
    info.StreamOut(out);
    return out.str();
}

LoadInfo ReadFrom(const std::string& bytes)
{
    std::istringstream in(bytes);
    LoadInfo info;
    info.StreamIn(in);
    return info;
}

int32_t Int32At(const std::string& s, size_t at)
{
    int32_t v;
    // memcpy reads at any offset without an alignment rule. The bytes are taken in the machine's
    // own order, so the expected values hold on a little-endian machine.
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

void ExpectSameStoredFields(const LoadInfo& a, const LoadInfo& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.BName, b.BName);
    EXPECT_STREQ(a.DName, b.DName);
    EXPECT_EQ(a.itemNumber, b.itemNumber);
    EXPECT_EQ(a.reserved, b.reserved);
    EXPECT_EQ(a.loadType, b.loadType);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.stamp, b.stamp);
    EXPECT_EQ(a.headerChecksum, b.headerChecksum);
    EXPECT_EQ(a.bodyChecksum, b.bodyChecksum);
}

TEST(LoadInfoFile, NewerStampsStoreTheGuidAndOlderOnesDoNot)
{
    struct Case {
        int32_t stamp;
        size_t size;
        // kKept means the written GUID comes back, kFresh that reading makes a new valid one, and
        // kNone that it stays invalid.
        enum { kKept, kFresh, kNone } guid;
    };
    const Case cases[] = {
        {kLoadInfoStamp, 816, Case::kKept},
        {kLoadInfoStampV2, 816, Case::kKept},
        {kLoadInfoStampOldest, 800, Case::kFresh},
        {7, 800, Case::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        const LoadInfo info = Sample(c.stamp);
        const std::string bytes = Written(info);
        // The fixed part is 800 bytes: a 2-byte id, texts of 256, 256 and 260 bytes ending at 774,
        // a gap of two bytes, then six 4-byte values from 776. The GUID adds 16, giving 816.
        ASSERT_EQ(bytes.size(), c.size);
        // The layout, field by field, little-endian.
        EXPECT_EQ(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8, 3001);
        EXPECT_STREQ(bytes.data() + 2, "Rex");
        EXPECT_STREQ(bytes.data() + 258, "Rex");
        EXPECT_STREQ(bytes.data() + 514, "\\Resource\\Ruvo\\Rex.dog");
        EXPECT_EQ(Int32At(bytes, 776), 2);
        EXPECT_EQ(Int32At(bytes, 780), -1);
        EXPECT_EQ(Int32At(bytes, 784), kLoadTypeDog);
        EXPECT_EQ(Int32At(bytes, 788), 0x408);
        EXPECT_EQ(Int32At(bytes, 792), c.stamp);
        // The two 16-bit checksums share these four bytes: header 0xBEEF comes first and body
        // 0x1234 second, which read together as 0x1234BEEF.
        EXPECT_EQ(Int32At(bytes, 796), 0x1234BEEF);
        EXPECT_EQ(bytes.find("not stored"), std::string::npos);

        const LoadInfo back = ReadFrom(bytes);
        ExpectSameStoredFields(back, info);
        switch (c.guid) {
        case Case::kKept: EXPECT_EQ(back.guid, info.guid); break;
        // The new GUID is not written back because the stamp stays old, so the byte comparison
        // below still holds.
        case Case::kFresh:
            EXPECT_TRUE(back.guid.IsValid());
            EXPECT_NE(back.guid, info.guid);
            EXPECT_NE(back.guid, ReadFrom(bytes).guid) << "each reading makes a new one";
            break;
        case Case::kNone: EXPECT_FALSE(back.guid.IsValid()); break;
        }
        // Read back, the record writes the same bytes again.
        EXPECT_EQ(Written(back), bytes);
    }
}

TEST(LoadInfoFile, RecordsFollowEachOtherInAStream)
{
    std::ostringstream out;
    Sample(kLoadInfoStampOldest).StreamOut(out);
    Sample(kLoadInfoStamp).StreamOut(out);
    std::istringstream in(out.str());
    LoadInfo first, second;
    // The old record has no GUID, so its reader must stop after 800 bytes; taking 16 more would
    // start the second record in the wrong place.
    first.StreamIn(in);
    second.StreamIn(in);
    EXPECT_EQ(first.stamp, kLoadInfoStampOldest);
    EXPECT_EQ(second.stamp, kLoadInfoStamp);
    EXPECT_EQ(second.guid, Sample(kLoadInfoStamp).guid);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST(LoadInfoFile, TextsThatFillTheirFieldsEndInsideThem)
{
    std::string bytes = Written(Sample(kLoadInfoStamp));
    // Each text field is filled to its last byte with no terminator. Reading must give up the last
    // character for one, so 256 bytes yield 255 characters and 260 yield 259. displayName is
    // filled from the second text.
    std::memset(bytes.data() + 2, 'n', 256);
    std::memset(bytes.data() + 258, 'b', 256);
    std::memset(bytes.data() + 514, 'd', 260);
    const LoadInfo back = ReadFrom(bytes);
    EXPECT_EQ(std::string(back.name), std::string(255, 'n'));
    EXPECT_EQ(std::string(back.BName), std::string(255, 'b'));
    EXPECT_EQ(std::string(back.DName), std::string(259, 'd'));
    EXPECT_EQ(std::string(back.displayName), std::string(255, 'b'));
    EXPECT_EQ(back.itemNumber, 2) << "the fields after the texts are read where they are";
}

TEST(LoadInfoFile, ACutRecordIsDataCorruptionAndLeavesTheRecordAlone)
{
    const std::string whole = Written(Sample(kLoadInfoStamp));
    // The cuts fall at nothing, inside the id, one byte short of the fixed part, right after it
    // with the GUID missing, and one byte short of the end.
    for (size_t size : {size_t(0), size_t(1), size_t(799), size_t(800), size_t(815)}) {
        SCOPED_TRACE(size);
        LoadInfo info(-1, "Kept");
        info.guid.bytes[0] = 1;
        std::istringstream in(whole.substr(0, size));
        EXPECT_THROW(info.StreamIn(in), ErrorType);
        EXPECT_EQ(XApex::theirError, kErrDataCorruption);
        XApex::ClearError();
        // The values from before the call are still there: a failed StreamIn must not leave a
        // half-read record behind.
        EXPECT_STREQ(info.BName, "Kept");
        EXPECT_STREQ(info.displayName, "Kept");
        EXPECT_EQ(info.stamp, kLoadInfoStamp);
        EXPECT_EQ(info.guid.bytes[0], 1);
    }
}

TEST(LoadInfoRecord, PreviousFormatDefaultsLeaveGuidAndDisplayName)
{
    LoadInfo info = Sample(kLoadInfoStampOldest);
    SafeStringCopy(info.displayName, "Shown", sizeof info.displayName);
    info.LoadInfo_V2("Tabby");
    EXPECT_EQ(info.id, -1);
    EXPECT_STREQ(info.name, "Tabby");
    EXPECT_STREQ(info.BName, "Tabby");
    EXPECT_STREQ(info.DName, "");
    EXPECT_EQ(info.itemNumber, -1);
    EXPECT_EQ(info.reserved, -1);
    EXPECT_EQ(info.loadType, kLoadTypeNone);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.stamp, kLoadInfoStamp);
    EXPECT_EQ(info.headerChecksum, 0);
    EXPECT_EQ(info.bodyChecksum, 0);
    EXPECT_STREQ(info.displayName, "Shown");
    EXPECT_EQ(info.guid, Sample(kLoadInfoStamp).guid);

    info.LoadInfo_V2(nullptr);
    EXPECT_STREQ(info.name, "");
    EXPECT_STREQ(info.BName, "");
}

TEST(LoadInfoRecord, BreedPathIsTheDogsOnlyForDogs)
{
    struct Case {
        ELoadType type;
        const char* path;
    };
    const Case cases[] = {
        {kLoadTypeCat, "\\Resource\\Mauk\\Patch.cat"},  {kLoadTypeDog, "\\Resource\\Ruvo\\Patch.dog"},
        {kLoadTypeToy, "\\Resource\\Mauk\\Patch.cat"},  {kLoadTypeFilmstrip, "\\Resource\\Mauk\\Patch.cat"},
        {kLoadTypeArea, "\\Resource\\Mauk\\Patch.cat"}, {kLoadTypeNone, "\\Resource\\Mauk\\Patch.cat"},
    };
    for (const Case& c : cases) {
        LoadInfo info(-1, "Patch");
        info.loadType = c.type;
        EXPECT_STREQ(info.ConstructDNameFromBName().DName, c.path) << c.type;
    }
    // A base name too long for the path field is cut, never run past it.
    LoadInfo longName(-1, std::string(255, 'x').c_str());
    // 15 characters of folder, 255 of name and 4 of extension make 274, more than the 260-byte
    // field holds, so 259 remain.
    longName.loadType = kLoadTypeDog;
    longName.ConstructDNameFromBName();
    EXPECT_EQ(std::strlen(longName.DName), sizeof longName.DName - 1);
}

} // namespace
