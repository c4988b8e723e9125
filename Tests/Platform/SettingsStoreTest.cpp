#include "Platform/SettingsStore.h"
#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::SettingsStatus;
using platform::SettingsStore;
using platform::SettingValue;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kovi-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_file = m_dir / "kovi5" / "settings";
    }
    void TearDown() override
    {
        platform::SetTraceSink({});
        fs::remove_all(m_dir);
    }

    static void WriteText(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string ReadText(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static SettingValue Value(uint32_t type, const std::string& bytes)
    {
        return SettingValue{type, std::vector<uint8_t>(bytes.begin(), bytes.end())};
    }

    fs::path m_dir, m_file;
};

TEST_F(SettingsStoreTest, EveryTypeAndOddBytesSurviveTheFile)
{
    const char* key = "Software\\Test\\1.00.00";
    struct Case {
        std::string name;
        SettingValue value;
    };
    const std::vector<Case> cases = {
        {"Plain", Value(platform::kSettingString, std::string("hello", 6))},
        {"Odd text", Value(platform::kSettingString, std::string("a=b\nc\r\n\"q\" \\ \t caf\xC3\xA9 \xE9") + '\0')},
        {"Zeros inside", Value(platform::kSettingString, std::string("a\0b\0", 4))},
        {"Unterminated string", Value(platform::kSettingString, "abc")},
        {"Empty string", Value(platform::kSettingString, "")},
        {"Number", Value(platform::kSettingNumber, std::string("\xFF\xFF\xFF\xFF", 4))},
        {"Short number", Value(platform::kSettingNumber, std::string("\x01\x02", 2))},
        {"Binary", Value(platform::kSettingBinary, std::string("\x00\x01\n=\xFF\x00", 6))},
        {"Empty binary", Value(platform::kSettingBinary, "")},
        {"Other type", Value(7, std::string("x\0y", 3))},
        {"name = with \"quotes\"\nand a line\xE9", Value(platform::kSettingBinary, "1")},
        {"", Value(platform::kSettingBinary, "default value")},
    };
    {
        SettingsStore store(m_file);
        for (const Case& c : cases)
            ASSERT_EQ(store.SetValue(key, c.name, c.value.type, c.value.bytes.data(), c.value.bytes.size()),
                      SettingsStatus::kOk)
                << c.name;
    }
    // Plain printable text, one line per entry.
    for (char ch : ReadText(m_file)) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << int(ch);

    SettingsStore fresh(m_file);
    for (const Case& c : cases) {
        SettingValue got;
        ASSERT_EQ(fresh.QueryValue(key, c.name, got), SettingsStatus::kOk) << c.name;
        EXPECT_EQ(got, c.value) << c.name;
    }
    // Names are found whatever their letter case, as on the original platform.
    SettingValue got;
    EXPECT_EQ(fresh.QueryValue("SOFTWARE\\test\\1.00.00", "plain", got), SettingsStatus::kOk);
    EXPECT_EQ(fresh.OpenKey("Software\\Test"), SettingsStatus::kOk);
    EXPECT_EQ(fresh.OpenKey("Software\\Tes"), SettingsStatus::kNotFound);

    // No temporary file is left beside the store.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(m_file.parent_path())) {
        ++entries;
        EXPECT_EQ(e.path().filename(), "settings");
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(SettingsStoreTest, DeleteKeyRemovesItsSubkeysOnly)
{
    SettingsStore store(m_file);
    const uint8_t one = 1;
    for (const char* k : {"A\\B\\C\\D", "A\\B", "A\\B2", "A\\B X", "A\\Ba"})
        ASSERT_EQ(store.SetValue(k, "v", platform::kSettingBinary, &one, 1), SettingsStatus::kOk) << k;
    ASSERT_EQ(store.CreateKey("A\\B\\Empty"), SettingsStatus::kOk);

    EXPECT_EQ(store.DeleteKey("a\\b"), SettingsStatus::kOk);
    EXPECT_EQ(store.DeleteKey("A\\B"), SettingsStatus::kNotFound);

    SettingsStore fresh(m_file);
    for (const char* gone : {"A\\B", "A\\B\\C", "A\\B\\C\\D", "A\\B\\Empty"})
        EXPECT_EQ(fresh.OpenKey(gone), SettingsStatus::kNotFound) << gone;
    for (const char* kept : {"A", "A\\B2", "A\\B X", "A\\Ba"})
        EXPECT_EQ(fresh.OpenKey(kept), SettingsStatus::kOk) << kept;

    EXPECT_EQ(fresh.DeleteValue("A\\B2", "v"), SettingsStatus::kOk);
    EXPECT_EQ(fresh.DeleteValue("A\\B2", "v"), SettingsStatus::kNotFound);
    EXPECT_EQ(fresh.OpenKey("A\\B2"), SettingsStatus::kOk);
}

TEST_F(SettingsStoreTest, BadKeyNamesAreRefused)
{
    SettingsStore store(m_file);
    for (const char* k : {"", "\\A", "A\\", "A\\\\B", "A\nB", "caf\xE9"})
        EXPECT_EQ(store.CreateKey(k), SettingsStatus::kBadName) << k;
    EXPECT_FALSE(fs::exists(m_file));
}

TEST_F(SettingsStoreTest, HandWrittenFileWithCrlfIsRead)
{
    WriteText(m_file, "\r\n# written by hand\r\nkovi5-settings 1\r\n"
                      "[Software\\Test]\r\n"
                      "  \"Name\" = string \"Rex\"  \r\n"
                      "\"Bits\"=binary 0A 0b\r\n"
                      "\"N\" = number 258\r\n"
                      "; a comment\r\n"
                      "[Software\\Test\\Deep]\r\n");
    SettingsStore store(m_file);
    SettingValue v;
    ASSERT_EQ(store.QueryValue("Software\\Test", "Name", v), SettingsStatus::kOk);
    EXPECT_EQ(v, Value(platform::kSettingString, std::string("Rex", 4)));
    ASSERT_EQ(store.QueryValue("Software\\Test", "Bits", v), SettingsStatus::kOk);
    EXPECT_EQ(v, Value(platform::kSettingBinary, "\x0A\x0B"));
    ASSERT_EQ(store.QueryValue("Software\\Test", "N", v), SettingsStatus::kOk);
    EXPECT_EQ(v, Value(platform::kSettingNumber, std::string("\x02\x01\x00\x00", 4)));
    EXPECT_EQ(store.OpenKey("Software"), SettingsStatus::kOk);
    EXPECT_FALSE(store.IsDamaged());

    // A change made to the file behind the store's back is seen by the next call.
    WriteText(m_file, "kovi5-settings 1\n[Software\\Test]\n\"Name\" = string \"Fido, renamed\"\n");
    ASSERT_EQ(store.QueryValue("Software\\Test", "Name", v), SettingsStatus::kOk);
    EXPECT_EQ(v, Value(platform::kSettingString, std::string("Fido, renamed", 14)));
}

TEST(SettingsText, DamageIsReportedWithItsLine)
{
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"[A]\n", 1},                                       // no signature
        {"kovi5-settings 2\n", 1},                          // a newer layout
        {"kovi5-settings 1\n\"v\" = binary 00\n", 2},       // value outside a key
        {"kovi5-settings 1\n[A]\n\"v\" = binary 0\n", 3},   // odd hex digits
        {"kovi5-settings 1\n[A]\n\"v\" = binary 0g\n", 3},  // not hex
        {"kovi5-settings 1\n[A]\n\"v = binary 00\n", 3},    // unterminated name
        {"kovi5-settings 1\n[A]\n\"v\" binary 00\n", 3},    // no '='
        {"kovi5-settings 1\n[A]\n\"v\" = blob 00\n", 3},    // unknown type
        {"kovi5-settings 1\n[A]\n\"v\" = number 4294967296\n", 3},
        {"kovi5-settings 1\n[A]\n\"v\" = number -1\n", 3},
        {"kovi5-settings 1\n[A]\n\"v\" = string \"a\" b\n", 3},
        {"kovi5-settings 1\n[A]\n\"v\" = string \"a\\q\"\n", 3},
        {"kovi5-settings 1\n[A]\n\"v\" = string \"a\\x4\"\n", 3},
        {"kovi5-settings 1\n[A]\n\"v\" = hex(x) 00\n", 3},
        {"kovi5-settings 1\n[A\\]\n", 2},
        {"kovi5-settings 1\n[A\n", 2},
        {"kovi5-settings 1\n[A]\nstray\n", 3},
    };
    for (const Case& c : cases) {
        platform::SettingsTree tree;
        std::string error;
        EXPECT_FALSE(platform::ParseSettingsText(c.text, tree, error)) << c.text;
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.text << " -> " << error;
    }
}

TEST_F(SettingsStoreTest, DamagedFileIsReportedAndKeptAsideBeforeWriting)
{
    const std::string damaged = "kovi5-settings 1\n[Software\\Test]\n\"Run Mode\" = binary 0\n";
    WriteText(m_file, damaged);
    std::vector<std::string> lines;
    platform::SetTraceSink([&](unsigned, const char* line) { lines.push_back(line); }, platform::kTraceError);

    SettingsStore store(m_file);
    SettingValue v;
    EXPECT_EQ(store.QueryValue("Software\\Test", "Run Mode", v), SettingsStatus::kNotFound);
    EXPECT_TRUE(store.IsDamaged());
    EXPECT_NE(store.LastError().find("line 3"), std::string::npos) << store.LastError();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("damaged"), std::string::npos);
    EXPECT_EQ(ReadText(m_file), damaged); // reading never touches it

    const uint8_t two = 2;
    ASSERT_EQ(store.SetValue("Software\\Test", "Run Mode", platform::kSettingBinary, &two, 1), SettingsStatus::kOk);
    EXPECT_EQ(ReadText(m_file.string() + ".damaged"), damaged);
    EXPECT_FALSE(store.IsDamaged());
    ASSERT_EQ(SettingsStore(m_file).QueryValue("Software\\Test", "Run Mode", v), SettingsStatus::kOk);

    // A second damaged file never replaces the first copy.
    WriteText(m_file, "garbage");
    ASSERT_EQ(store.SetValue("Software\\Test", "Run Mode", platform::kSettingBinary, &two, 1), SettingsStatus::kOk);
    EXPECT_EQ(ReadText(m_file.string() + ".damaged"), damaged);
    EXPECT_EQ(ReadText(m_file.string() + ".damaged.2"), "garbage");
}

TEST_F(SettingsStoreTest, FailedWritesChangeNothingAndSayWhy)
{
    // The store's folder cannot be made: its parent is a file.
    WriteText(m_dir / "kovi5", "in the way");
    SettingsStore blocked(m_file);
    const uint8_t one = 1;
    EXPECT_EQ(blocked.SetValue("A", "v", platform::kSettingBinary, &one, 1), SettingsStatus::kWriteFailed);
    EXPECT_FALSE(blocked.LastError().empty());
    SettingValue v;
    EXPECT_EQ(blocked.QueryValue("A", "v", v), SettingsStatus::kNotFound);

    // A store that cannot be read is never written over.
    fs::path folderFile = m_dir / "unreadable";
    fs::create_directories(folderFile / "keep");
    SettingsStore unreadable(folderFile);
    EXPECT_EQ(unreadable.QueryValue("A", "v", v), SettingsStatus::kUnreadable);
    EXPECT_EQ(unreadable.SetValue("A", "v", platform::kSettingBinary, &one, 1), SettingsStatus::kUnreadable);
    EXPECT_TRUE(fs::is_directory(folderFile / "keep"));
}

TEST(SettingsPaths, DefaultFollowsTheConfigFolder)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedConfig = oldConfig ? oldConfig : "", savedHome = oldHome ? oldHome : "";

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/cfg/kovi5/settings"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/home/someone/.config/kovi5/settings"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/home/someone/.config/kovi5/settings"));

    if (oldConfig) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
