/*
 * Checks how CDataFile keeps typed values in a settings store under a product and version key, and
 * moves values above 2048 bytes to .lkv files in a keys folder. The store and the folder are
 * static settings of the class, so the fixture points them at a new temporary directory for each
 * test and clears them afterwards. Tests write through CDataFile and read the store directly, or
 * the other way round, to check the stored form and the refusals separately.
 */
#include "Engine/files/CDataFile.h"
#include "Platform/SettingsStore.h"
#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::SettingsStatus;
using platform::SettingValue;

namespace {

class CDataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place and creates the directory, so it needs the
        // string's own buffer and each test gets a fresh path.
        std::string pattern = (fs::temp_directory_path() / "kovi-datafile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The folder is not created here. The code under test has to make it when the first large
        // value is written, and one test checks that refused names leave it absent.
        m_keys = m_dir / "user" / "Resource" / "Keys";
        m_store = std::make_unique<platform::SettingsStore>(m_dir / "settings");
        CDataFile::SetStore(m_store.get());
        CDataFile::SetKeysFolder(m_keys);
    }
    void TearDown() override
    {
        // Sinks set by the tests capture their local vectors, which no longer exist here, so the
        // sink goes before anything that might trace. The static store pointer is likewise cleared
        // before the store is destroyed.
        platform::SetTraceSink({});
        CDataFile::SetStore(nullptr);
        CDataFile::SetKeysFolder({});
        m_store.reset();
        fs::remove_all(m_dir);
    }

    static std::string ReadText(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteText(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Values wrap at 256, and two patterns with different seeds differ at every position, so old
    // bytes cannot pass for new ones.
    static std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
    {
        std::vector<uint8_t> v(size);
        for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i * 31 + seed);
        return v;
    }
    // Asks the store itself, past CDataFile, so that the type number and the raw bytes can be
    // compared.
    SettingValue Stored(const char* name)
    {
        SettingValue v;
        EXPECT_EQ(m_store->QueryValue(m_data.GetFullKey(), name, v), SettingsStatus::kOk) << name;
        return v;
    }
    // Puts in values that CDataFile would not write itself, such as a wrong type or a text without
    // its terminator.
    void StoreRaw(const char* name, uint32_t type, const std::string& bytes)
    {
        ASSERT_EQ(m_store->SetValue(m_data.GetFullKey(), name, type, bytes.data(), bytes.size()), SettingsStatus::kOk);
    }

    fs::path m_dir, m_keys;
    std::unique_ptr<platform::SettingsStore> m_store;
    CDataFile m_data{"Software\\Quenmarsh\\Kovi 5", 0x04000004};
};

TEST(CDataFileKeys, ProductKeyAndVersionText)
{
    EXPECT_STREQ(g_DataFile.GetFullKey(), "Software\\Quenmarsh\\Kovi 5\\4.00.00");
    // The top three bytes become the version text in decimal, the last two of them with at least
    // two digits; the lowest byte does not appear. The 0x40 in the top byte is dropped, so 0x44
    // reads as 4.
    EXPECT_STREQ(CDataFile("P", 0x44000004).GetVersionText(), "4.00.00");
    EXPECT_STREQ(CDataFile("P", 0x0B0C0D0E).GetVersionText(), "11.12.13");
    EXPECT_STREQ(CDataFile("P", "2.5").GetFullKey(), "P\\2.5");
    // Without a product name there is no key at all, not one that starts with a backslash.
    EXPECT_STREQ(CDataFile("", "2.5").GetFullKey(), "");
}

TEST_F(CDataFileTest, TypedValuesRoundTripWithTheirStoredForm)
{
    EXPECT_TRUE(m_data.SetInstTLBool("Want Banner Help", true));
    EXPECT_TRUE(m_data.SetInstTLInt("Last Run Mode", -2));
    EXPECT_TRUE(m_data.SetInstCString("Playpen Wallpaper", "Logo"));

    EXPECT_TRUE(m_data.GetInstTLBool("Want Banner Help", false));
    EXPECT_EQ(m_data.GetInstTLInt("Last Run Mode", 7), -2);
    char text[50] = "unchanged";
    EXPECT_TRUE(m_data.GetInstCString("Playpen Wallpaper", text, sizeof text));
    EXPECT_STREQ(text, "Logo");

    // A bool is stored as one byte, an int as four bytes with the lowest first, both under type 3.
    // A text has type 1 and keeps its terminating zero.
    EXPECT_EQ(Stored("Want Banner Help"), (SettingValue{3, {1}}));
    EXPECT_EQ(Stored("Last Run Mode"), (SettingValue{3, {0xFE, 0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(Stored("Playpen Wallpaper"), (SettingValue{1, {'L', 'o', 'g', 'o', 0}}));

    // Missing values give the defaults.
    EXPECT_FALSE(m_data.GetInstTLBool("Missing", false));
    EXPECT_TRUE(m_data.GetInstTLBool("Missing", true));
    EXPECT_EQ(m_data.GetInstTLInt("Missing", 300), 300);

    EXPECT_TRUE(m_data.DelInstData("Last Run Mode"));
    EXPECT_EQ(m_data.GetInstTLInt("Last Run Mode", -1), -1);
}

TEST_F(CDataFileTest, StoredSizeOrTypeMismatchGivesTheDefault)
{
    struct Case {
        const char* what;
        uint32_t type;
        std::string bytes;
    };
    // Lengths are given explicitly because the zero bytes would otherwise end the strings early.
    // Several cases hold a plausible 5, so a reader that skipped the size or type check would
    // return 5 and not the default.
    const Case cases[] = {
        {"one byte read as an int", 3, std::string("\x05", 1)},
        {"five bytes read as an int", 3, std::string("\x05\x00\x00\x00\x00", 5)},
        {"string type read as an int", 1, std::string("\x05\x00\x00\x00", 4)},
        {"number type read as an int", 4, std::string("\x05\x00\x00\x00", 4)},
        {"empty value read as an int", 3, std::string()},
    };
    for (const Case& c : cases) {
        StoreRaw("Value", c.type, c.bytes);
        EXPECT_EQ(m_data.GetInstTLInt("Value", 0x11223344), 0x11223344) << c.what;
        EXPECT_TRUE(m_data.GetInstTLBool("Value", true)) << c.what;
    }

    // A raw read leaves the buffer as it was.
    StoreRaw("Short", 3, "\x09");
    uint8_t buffer[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_FALSE(m_data.GetInstData("Short", buffer, 4, 3));
    EXPECT_EQ(buffer[0], 0xAA);
    // The size is right this time and only the type is wrong.
    EXPECT_FALSE(m_data.GetInstData("Short", buffer, 1, 1));

    // Texts: not a string, or too long for the buffer, is not read.
    char text[6] = "deflt";
    // The four bytes are a proper text with its zero, so the type alone causes the refusal.
    StoreRaw("Binary text", 3, std::string("abc", 4));
    EXPECT_FALSE(m_data.GetInstCString("Binary text", text, sizeof text));
    StoreRaw("Long text", 1, std::string("abcdef", 7));
    EXPECT_FALSE(m_data.GetInstCString("Long text", text, sizeof text));
    // Six characters fill the buffer and leave no room for the zero that has to be added, so the
    // text is refused. Three characters, further down, fit and get their terminator.
    StoreRaw("Unterminated", 1, "abcdef");
    EXPECT_FALSE(m_data.GetInstCString("Unterminated", text, sizeof text));
    EXPECT_STREQ(text, "deflt");
    StoreRaw("Unterminated", 1, "abc");
    EXPECT_TRUE(m_data.GetInstCString("Unterminated", text, sizeof text));
    EXPECT_STREQ(text, "abc");
}

TEST_F(CDataFileTest, ValuesFrom2049BytesLiveInLkvFiles)
{
    // The two sizes sit on either side of the limit: 2048 bytes stay in the store and 2049 go to a
    // file.
    std::vector<uint8_t> small = Pattern(2048, 1), large = Pattern(2049, 2);
    ASSERT_TRUE(m_data.SetInstData("Small", small.data(), small.size(), 3));
    ASSERT_TRUE(m_data.SetInstData("Large One ", large.data(), large.size(), 3));

    EXPECT_EQ(Stored("Small"), (SettingValue{3, small}));
    EXPECT_FALSE(fs::exists(m_keys / "Small.lkv"));

    // Trailing blanks leave the file name; the value keeps the file's path.
    fs::path lkv = m_keys / "Large One.lkv";
    ASSERT_EQ(ReadText(lkv), std::string(large.begin(), large.end()));
    std::string path = lkv.string();
    // The store gets the file's path as a text of type 1, terminator included, although the data
    // was written as type 3.
    EXPECT_EQ(Stored("Large One "), (SettingValue{1, std::vector<uint8_t>(path.c_str(), path.c_str() + path.size() + 1)}));

    std::vector<uint8_t> got(2049);
    ASSERT_TRUE(m_data.GetInstData("Large One ", got.data(), got.size(), 3));
    EXPECT_EQ(got, large);
    got.assign(2048, 0);
    ASSERT_TRUE(m_data.GetInstData("Small", got.data(), got.size(), 3));
    EXPECT_EQ(got, small);

    // A second write goes to the same file.
    std::vector<uint8_t> again = Pattern(4000, 3);
    ASSERT_TRUE(m_data.SetInstData("Large One ", again.data(), again.size(), 3));
    EXPECT_EQ(ReadText(lkv), std::string(again.begin(), again.end()));
    // One entry in the folder means that the rewrite left neither a second file nor a temporary
    // one behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_keys), fs::directory_iterator()), 1);

    // The file must hold exactly the size asked for.
    std::vector<uint8_t> buffer(3999, 0x5A);
    // The file now holds 4000 bytes, so requests for one less and one more both fail, and the
    // buffer keeps its filler.
    EXPECT_FALSE(m_data.GetInstData("Large One ", buffer.data(), buffer.size(), 3));
    buffer.assign(4001, 0x5A);
    EXPECT_FALSE(m_data.GetInstData("Large One ", buffer.data(), buffer.size(), 3));
    EXPECT_EQ(buffer, std::vector<uint8_t>(4001, 0x5A));

    // A long text goes the same way and comes back whole.
    std::string longText(3000, 'k');
    ASSERT_TRUE(m_data.SetInstCString("Long Text", longText.c_str()));
    std::vector<char> textBuffer(4096, 'x');
    // Unlike raw data, a text may be read into a buffer larger than what is stored: 3001 bytes
    // with the terminator go into 4096.
    ASSERT_TRUE(m_data.GetInstCString("Long Text", textBuffer.data(), textBuffer.size()));
    EXPECT_EQ(std::string(textBuffer.data()), longText);
}

TEST_F(CDataFileTest, StoredPathIsNeverFollowed)
{
    std::vector<uint8_t> mine = Pattern(3000, 4);
    ASSERT_TRUE(m_data.SetInstData("Pet Data", mine.data(), mine.size(), 3));

    // A changed settings file points the value at a file outside the keys folder.
    fs::path foreign = m_dir / "elsewhere" / "Pet Data.lkv";
    // The foreign file has the right name and size and differs only in its folder, so a size check
    // cannot be what keeps it from being read.
    const std::string foreignBytes(3000, 'F');
    WriteText(foreign, foreignBytes);
    std::string foreignPath = foreign.string();
    StoreRaw("Pet Data", 1, foreignPath + '\0');

    std::vector<uint8_t> got(3000);
    // The file's place is worked out again from the value's name and the keys folder. The stored
    // path only shows that the value lives in a file, so the original bytes come back.
    ASSERT_TRUE(m_data.GetInstData("Pet Data", got.data(), got.size(), 3));
    EXPECT_EQ(got, mine);

    std::vector<uint8_t> next = Pattern(3000, 5);
    ASSERT_TRUE(m_data.SetInstData("Pet Data", next.data(), next.size(), 3));
    EXPECT_EQ(ReadText(foreign), foreignBytes);
    EXPECT_EQ(ReadText(m_keys / "Pet Data.lkv"), std::string(next.begin(), next.end()));

    // A value that names another file, or is no path at all, reads nothing.
    StoreRaw("Pet Data", 1, std::string("/etc/passwd") + '\0');
    // Here the file name in the stored path does not match the value's name, and the read fails
    // even though the right .lkv file is still in the keys folder.
    EXPECT_FALSE(m_data.GetInstData("Pet Data", got.data(), got.size(), 3));
    StoreRaw("Pet Data", 3, "\x01");
    EXPECT_FALSE(m_data.GetInstData("Pet Data", got.data(), got.size(), 3));
}

TEST_F(CDataFileTest, NamesThatCouldLeaveTheKeysFolderAreRefused)
{
    std::vector<std::string> traced;
    platform::SetTraceSink([&](unsigned, const char* line) { traced.push_back(line); }, platform::kTraceError);
    // One byte above the limit, so each name would have to become a file name.
    std::vector<uint8_t> data = Pattern(2049, 6);
    // Separators and double dots are refused wherever they stand. The last three names have
    // nothing usable left once blanks and characters that file names cannot hold are removed:
    // \":..:\" would shrink to two dots.
    for (const char* name : {"../escape", "..\\escape", "a/b", "a\\b", "x..y", "   ", "<|>", ":..:"}) {
        traced.clear();
        EXPECT_TRUE(CDataFile::LargeValuePath(name).empty()) << name;
        EXPECT_FALSE(m_data.SetInstData(name, data.data(), data.size(), 3)) << name;
        EXPECT_FALSE(traced.empty()) << name;
        SettingValue v;
        // The refusal must leave no value in the store either, or a later read would find a path
        // with no file behind it.
        EXPECT_EQ(m_store->QueryValue(m_data.GetFullKey(), name, v), SettingsStatus::kNotFound) << name;
    }
    EXPECT_FALSE(fs::exists(m_keys));
    EXPECT_FALSE(fs::exists(m_dir / "escape.lkv"));
    // Characters that do not suit a file name are dropped when enough of the name remains.
    EXPECT_EQ(CDataFile::LargeValuePath("Odd: name?"), m_keys / "Odd name.lkv");
}

TEST_F(CDataFileTest, FailedWriteIsReportedAndLeavesTheOldValue)
{
    ASSERT_TRUE(m_data.SetInstTLInt("Number Times Run", 3));
    std::vector<std::string> traced;
    platform::SetTraceSink([&](unsigned, const char* line) { traced.push_back(line); }, platform::kTraceError);

    // The store's file cannot be replaced: its folder is gone and a file stands in its place.
    fs::path blocked = m_dir / "blocked";
    WriteText(blocked, "not a folder");
    // The parent of this store's folder is a plain file, so the folder cannot be created and the
    // write has to fail.
    platform::SettingsStore store(blocked / "settings");
    CDataFile::SetStore(&store);
    EXPECT_FALSE(m_data.SetInstTLInt("Number Times Run", 4));
    ASSERT_FALSE(traced.empty());
    EXPECT_NE(traced.back().find("Number Times Run"), std::string::npos) << traced.back();

    // A large value whose file cannot be written stores nothing.
    CDataFile::SetStore(m_store.get());
    CDataFile::SetKeysFolder(blocked / "Keys");
    traced.clear();
    std::vector<uint8_t> data = Pattern(2049, 7);
    EXPECT_FALSE(m_data.SetInstData("Big", data.data(), data.size(), 3));
    EXPECT_FALSE(traced.empty());
    SettingValue v;
    // The file is written before the store is touched, so a failed file leaves no value that
    // points to it.
    EXPECT_EQ(m_store->QueryValue(m_data.GetFullKey(), "Big", v), SettingsStatus::kNotFound);
    EXPECT_EQ(m_data.GetInstTLInt("Number Times Run", 0), 3);
}

TEST_F(CDataFileTest, ZapKeysRemovesEveryVersion)
{
    CDataFile older("Software\\Quenmarsh\\Kovi 5", "3.00.00");
    CDataFile other("Software\\Quenmarsh\\Other", "1.00.00");
    ASSERT_TRUE(m_data.SetInstTLInt("Run Mode", 1));
    ASSERT_TRUE(older.SetInstTLInt("Run Mode", 2));
    ASSERT_TRUE(other.SetInstTLInt("Run Mode", 3));

    // Called on one version, it removes the whole product key, and older loses its value as well.
    // The other product under the same parent keeps its 3.
    EXPECT_TRUE(m_data.ZapKeys());
    EXPECT_EQ(m_store->OpenKey("Software\\Quenmarsh\\Kovi 5"), SettingsStatus::kNotFound);
    EXPECT_EQ(m_data.GetInstTLInt("Run Mode", -1), -1);
    EXPECT_EQ(older.GetInstTLInt("Run Mode", -1), -1);
    EXPECT_EQ(other.GetInstTLInt("Run Mode", -1), 3);
    // With nothing left to remove, the call still counts as a success.
    EXPECT_TRUE(m_data.ZapKeys());
}

} // namespace
