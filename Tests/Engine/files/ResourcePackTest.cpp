/*
 * Checks the pack format from both sides: the content tool that writes a pack from a folder, and
 * ResourcePack, which opens and searches it. The first tests run the tool as a separate program
 * and look up its entries, compare its output byte for byte, or feed it folders it must refuse.
 * The damage fixture then makes one good pack, changes copies of it in memory and expects
 * OpenBytes to refuse them. Errors are thrown as ErrorType and also recorded in XApex, which is
 * shared, so it is cleared after a refusal.
 */
#include "Engine/files/ResourcePack.h"

#include "Engine/core/XApex.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using testfiles::ReadFile;
using testfiles::WriteFile;
using L = ResourcePackLayout;

namespace {

int Pack(const fs::path& folder, const fs::path& out)
{
    return testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", folder.string(), out.string()});
}

std::string ResourcePackText(ResourcePack::Bytes bytes) { return std::string(bytes.begin(), bytes.end()); }

// Numbers are out of order, line ends are mixed, one line is blank, one text is empty and the last
// line has no end. The text for 1000 finishes with an escaped return before a real one, so the
// reader must drop the line end first and expand escapes after.
const std::string kStrings = "1004\tsecond name\r\n\r\n1000\tTab\\there\\nnew\\\\line\\r\r\n1001\t\n65535\tlast";

void WriteSample(const fs::path& folder, bool reversed)
{
    std::vector<std::pair<std::string, std::string>> files = {
        {"logo.bmp", "BM logo bytes"},  {"Notes.Txt", "hello"},         {"a.b.dat", "dotted"},
        {"#1003.RCDATA", "item table"}, {"#7.bitmap", "numbered bitmap"}, {"Empty.bin", ""},
        {".hidden", "skipped"},         {"strings.txt", kStrings},
    };
    // Creating the files in the opposite order may change the order in which the folder lists
    // them, and the pack must not depend on that.
    if (reversed) std::reverse(files.begin(), files.end());
    for (auto& [name, bytes] : files) WriteFile(folder / name, bytes);
}

} // namespace

TEST(ResourcePackTool, RoundTripFindsEveryEntryWithCaseIgnored)
{
    testfiles::TempFolder temp;
    WriteSample(temp / "src", false);
    ASSERT_EQ(Pack(temp / "src", temp / "out.pak"), 0);
    ResourcePack pack = ResourcePack::OpenFile(temp / "out.pak");
    // Eight files are written; .hidden is skipped and strings.txt becomes the string table, which
    // leaves six resources.
    EXPECT_EQ(pack.ResourceCount(), 6u);
    EXPECT_EQ(pack.StringCount(), 4u);

    struct Named {
        const char* name;
        const char* type;
        const char* bytes; // null: not found
    };
    // The type is what follows the last dot, so a.b.dat is a.b of type dat and not a of type
    // b.dat. Empty is found with no bytes, which differs from not found. A numbered entry cannot
    // be reached by spelling its number as a name.
    for (const Named& c : std::initializer_list<Named>{
             {"logo", "bmp", "BM logo bytes"},
             {"LOGO", "Bmp", "BM logo bytes"},
             {"notes", "TXT", "hello"},
             {"a.b", "dat", "dotted"},
             {"A.B", "DAT", "dotted"},
             {"Empty", "bin", ""},
             {"logo", "txt", nullptr},
             {"logo.bmp", "bmp", nullptr},
             {"a", "b.dat", nullptr},
             {".hidden", "", nullptr},
             {"#1003", "RCDATA", nullptr},
         }) {
        auto found = pack.Find(c.name, c.type);
        ASSERT_EQ(found.has_value(), c.bytes != nullptr) << c.name << "." << c.type;
        if (c.bytes) {
            EXPECT_EQ(ResourcePackText(*found), c.bytes) << c.name << "." << c.type;
        }
    }

    struct Numbered {
        uint32_t number;
        const char* type;
        const char* bytes;
    };
    // The same entry answers to its type as text, whatever the case, and to the named constant.
    // bmp and BITMAP are different types, so 7 is not found as bmp.
    for (const Numbered& c : std::initializer_list<Numbered>{
             {1003, "rcdata", "item table"},
             {1003, kResourceTypeRcData, "item table"},
             {7, kResourceTypeBitmap, "numbered bitmap"},
             {1003, "BITMAP", nullptr},
             {1004, "RCDATA", nullptr},
             {7, "bmp", nullptr},
         }) {
        auto found = pack.Find(c.number, c.type);
        ASSERT_EQ(found.has_value(), c.bytes != nullptr) << c.number << "." << c.type;
        if (c.bytes) {
            EXPECT_EQ(ResourcePackText(*found), c.bytes);
        }
    }

    EXPECT_EQ(pack.FindString(1000), "Tab\there\nnew\\line\r");
    EXPECT_EQ(pack.FindString(1001), "");
    EXPECT_EQ(pack.FindString(1004), "second name");
    EXPECT_EQ(pack.FindString(65535), "last");
    EXPECT_FALSE(pack.FindString(1002));
    EXPECT_FALSE(pack.FindString(0));

    char small[4] = "xyz";
    // Four bytes hold three characters, and the cut still counts as success. For a missing number
    // the call returns false and empties the buffer, so the old text does not linger.
    EXPECT_TRUE(pack.LoadString(1004, small, sizeof small));
    EXPECT_STREQ(small, "sec");
    EXPECT_FALSE(pack.LoadString(1002, small, sizeof small));
    EXPECT_STREQ(small, "");

    // A moved-from pack must not keep a view of bytes it no longer owns.
    ResourcePack moved = std::move(pack);
    EXPECT_FALSE(pack.Find("logo", "bmp"));
    EXPECT_FALSE(pack.FindString(1004));
    EXPECT_TRUE(moved.Find("logo", "bmp"));
}

TEST(ResourcePackTool, SameFilesGiveIdenticalBytes)
{
    testfiles::TempFolder temp;
    WriteSample(temp / "one", false);
    WriteSample(temp / "two", true);
    ASSERT_EQ(Pack(temp / "one", temp / "one.pak"), 0);
    ASSERT_EQ(Pack(temp / "two", temp / "two.pak"), 0);
    ASSERT_EQ(Pack(temp / "one", temp / "again.pak"), 0);
    std::vector<uint8_t> one = ReadFile(temp / "one.pak");
    EXPECT_EQ(one, ReadFile(temp / "two.pak"));
    EXPECT_EQ(one, ReadFile(temp / "again.pak"));
}

TEST(ResourcePackTool, BadFolderIsRefusedAndOldOutputKept)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
    };
    // Each folder has one flaw. Numbers end at 65535, so 65536 is refused. #0010 and #10 are both
    // number 10 and clash, as do Logo.bmp and logo.BMP because case is ignored. The repeated
    // string 5 has a 6 between, so comparing only neighbouring lines would miss it.
    const std::vector<Case> cases = {
        {"string number not a number", {{"strings.txt", "12x\ttext\n"}}},
        {"string line without a tab", {{"strings.txt", "1000 text\n"}}},
        {"string number too large", {{"strings.txt", "65536\ttext\n"}}},
        {"unknown escape", {{"strings.txt", "1\ta\\q\n"}}},
        {"backslash at the end", {{"strings.txt", "1\tends with \\\n"}}},
        {"string given twice", {{"strings.txt", "5\ta\n6\tb\n5\tc\n"}}},
        {"name of digits only", {{"1003.RCDATA", "x"}}},
        {"number too large", {{"#65536.RCDATA", "x"}}},
        {"number with letters", {{"#12x.RCDATA", "x"}}},
        {"empty number", {{"#.RCDATA", "x"}}},
        {"no type", {{"noextension", "x"}}},
        {"empty type", {{"trailingdot.", "x"}}},
        {"names differing in case", {{"Logo.bmp", "a"}, {"logo.BMP", "b"}}},
        {"one number written twice", {{"#0010.rcdata", "a"}, {"#10.RCDATA", "b"}}},
        {"subfolder", {{"ok.bin", "a"}, {"sub/x.bin", "b"}}},
        {"dialog layout the program refuses", {{"#111.dialog", "title no size\n"}}},
    };
    for (const Case& c : cases) {
        testfiles::TempFolder temp;
        fs::create_directory(temp / "src");
        for (auto& [name, bytes] : c.files) WriteFile(temp / "src" / name, bytes);
        WriteFile(temp / "out.pak", "old");
        EXPECT_NE(Pack(temp / "src", temp / "out.pak"), 0) << c.what;
        EXPECT_EQ(ReadFile(temp / "out.pak"), std::vector<uint8_t>({'o', 'l', 'd'})) << c.what;
        // Only src and out.pak may remain, so a failed run must leave no partial file beside the
        // output.
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2) << c.what;
    }
}

class ResourcePackDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(m_temp / "src" / "logo.bmp", "12345678");
        WriteFile(m_temp / "src" / "#1003.RCDATA", "abcdefgh");
        WriteFile(m_temp / "src" / "strings.txt", "1000\ta\n1001\tb\n");
        ASSERT_EQ(Pack(m_temp / "src", m_temp / "good.pak"), 0);
        m_good = ReadFile(m_temp / "good.pak");
        // Entries are sorted by type: BMP first, then RCDATA.
        ResourcePack pack = ResourcePack::OpenBytes(m_good, "good");
        // Proves that the undamaged pack opens, so a later refusal comes from the damage.
        ASSERT_TRUE(pack.Find("logo", "bmp"));
        ASSERT_EQ(pack.FindString(1001), "b");
    }

    static void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        // Lowest byte first: 0x10000000 is stored as 00 00 00 10. Get reads from the highest byte
        // down to undo this.
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
    }
    static uint32_t Get(const std::vector<uint8_t>& bytes, size_t at)
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | bytes[at + i];
        return v;
    }
    static size_t Entry(size_t index) { return L::kHeaderSize + index * L::kResourceEntrySize; }
    // The string table follows the resource entries directly, so it starts where a third entry
    // would be. This holds only for the two-resource pack made in SetUp.
    static size_t String(size_t index) { return Entry(2) + index * L::kStringEntrySize; }

    // Takes the bytes by value so that it can move them into OpenBytes. The error is cleared
    // first, so an earlier case cannot satisfy the check on theirError, and cleared again so that
    // none is left for the next test.
    static void ExpectRefused(std::vector<uint8_t> bytes, const std::string& what)
    {
        XApex::ClearError();
        try {
            ResourcePack::OpenBytes(std::move(bytes), "damaged.pak");
            ADD_FAILURE() << what << ": accepted";
        } catch (ErrorType e) {
            EXPECT_EQ(e, kErrDataCorruption) << what;
            EXPECT_EQ(XApex::theirError, kErrDataCorruption) << what;
            EXPECT_STREQ(XApex::theirErrorParamString1, "damaged.pak") << what;
        }
        XApex::ClearError();
    }

    testfiles::TempFolder m_temp;
    std::vector<uint8_t> m_good;
};

TEST_F(ResourcePackDamage, EveryTruncationIsRefused)
{
    // The stored total size must match exactly, so each shorter length from 0 up is refused, and
    // one extra byte is too.
    for (size_t n = 0; n < m_good.size(); ++n)
        ExpectRefused(std::vector<uint8_t>(m_good.begin(), m_good.begin() + long(n)), "cut to " + std::to_string(n));
    std::vector<uint8_t> longer = m_good;
    longer.push_back(0);
    ExpectRefused(longer, "one byte more");
}

TEST_F(ResourcePackDamage, DamagedFieldsAreRefused)
{
    const size_t size = m_good.size();
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    // Entry 0 is the named BMP logo and entry 1 is RCDATA number 1003. Offsets are checked
    // together with lengths: a name of 4 bytes at size - 2 runs two bytes past the end. A type of
    // 6 bytes at 0xFFFFFFFE would end at 4 if the sum were kept in 32 bits.
    const std::vector<std::pair<const char*, Damage>> damages = {
        {"signature", [](auto& b) { b[3] ^= 0x20; }},
        {"version", [](auto& b) { Put(b, L::kVersionAt, L::kVersion + 1); }},
        {"total size", [](auto& b) { Put(b, L::kTotalSizeAt, Get(b, L::kTotalSizeAt) - 1); }},
        {"resource count past the end", [](auto& b) { Put(b, L::kResourceCountAt, 0x10000000); }},
        {"resource count at its maximum", [](auto& b) { Put(b, L::kResourceCountAt, 0xFFFFFFFF); }},
        {"string count past the end", [](auto& b) { Put(b, L::kStringCountAt, 0x20000000); }},
        {"name offset past the end", [=](auto& b) { Put(b, Entry(0) + L::kNameOffsetAt, uint32_t(size)); }},
        {"name running past the end", [=](auto& b) { Put(b, Entry(0) + L::kNameOffsetAt, uint32_t(size - 2)); }},
        {"empty name", [](auto& b) { Put(b, Entry(0) + L::kNameLengthAt, 0); }},
        {"name too long", [](auto& b) { Put(b, Entry(0) + L::kNameLengthAt, 256); }},
        {"zero byte in a name", [](auto& b) { b[Get(b, Entry(0) + L::kNameOffsetAt)] = 0; }},
        {"empty type", [](auto& b) { Put(b, Entry(1) + L::kTypeLengthAt, 0); }},
        {"type past the end", [](auto& b) { Put(b, Entry(1) + L::kTypeOffsetAt, 0xFFFFFFFE); }},
        {"data offset past the end", [=](auto& b) { Put(b, Entry(0) + L::kDataOffsetAt, uint32_t(size + 1)); }},
        {"data running past the end", [=](auto& b) { Put(b, Entry(1) + L::kDataLengthAt, uint32_t(size)); }},
        {"data range wrapping 32 bits",
         [](auto& b) {
             // The end is 0xFFFFFFF0 + 0x20, which wraps to 0x10 in 32 bits and would look like a
             // place inside the file.
             Put(b, Entry(0) + L::kDataOffsetAt, 0xFFFFFFF0);
             Put(b, Entry(0) + L::kDataLengthAt, 0x20);
         }},
        {"numbered entry with a name", [](auto& b) { Put(b, Entry(1) + L::kNameLengthAt, 1); }},
        {"entries out of order",
         [](auto& b) {
             // Swaps the two entries whole. Their contents stay valid, so only the sort order by
             // type is broken.
             std::vector<uint8_t> first(b.begin() + long(Entry(0)), b.begin() + long(Entry(1)));
             std::copy(b.begin() + long(Entry(1)), b.begin() + long(Entry(2)), b.begin() + long(Entry(0)));
             std::copy(first.begin(), first.end(), b.begin() + long(Entry(1)));
         }},
        {"two entries with one key",
         [](auto& b) { std::copy(b.begin() + long(Entry(0)), b.begin() + long(Entry(1)), b.begin() + long(Entry(1))); }},
        {"two numbered entries with one key",
         [](auto& b) { std::copy(b.begin() + long(Entry(1)), b.begin() + long(Entry(2)), b.begin() + long(Entry(0))); }},
        {"strings out of order", [](auto& b) { Put(b, String(1) + L::kStringNumberAt, 999); }},
        {"string number repeated", [](auto& b) { Put(b, String(1) + L::kStringNumberAt, 1000); }},
        {"string text past the end", [=](auto& b) { Put(b, String(0) + L::kStringLengthAt, uint32_t(size)); }},
    };
    for (const auto& [what, damage] : damages) {
        std::vector<uint8_t> bytes = m_good;
        damage(bytes);
        // A change that left the bytes as they were would test nothing, so it is caught here.
        ASSERT_NE(bytes, m_good) << what;
        ExpectRefused(bytes, what);
    }
}

TEST(ResourcePackFile, MissingFileIsErrorSix)
{
    testfiles::TempFolder temp;
    try {
        ResourcePack::OpenFile(temp / "none.pak");
        FAIL();
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrFileNotFound);
        EXPECT_EQ(std::string(XApex::theirErrorParamString1), (temp / "none.pak").string());
    }
    XApex::ClearError();
}
