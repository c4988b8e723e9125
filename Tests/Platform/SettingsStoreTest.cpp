/*
 * Checks that settings written through a store survive in a text file, and that changes made to
 * that file from outside are noticed. The fixture gives its tests a temporary folder of their own;
 * a test changes settings through one store and then often reads them through a second store on
 * the same path, which knows only what reached the disk. Others write the file by hand, damage it
 * or cut it short, and look at the returned status, the error text and the trace lines. The parser
 * and the formatter are also driven directly on strings, with no file between them.
 */
#include "Platform/SettingsStore.h"
#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::SettingsStatus;
using platform::SettingsStore;
using platform::SettingValue;

namespace {

// Holds the temporary folder and the store path inside it. The store's own folder is left unmade,
// so a first write has to create it.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and
        // afterwards the string holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "kovi-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_file = m_dir / "kovi5" / "settings";
    }
    void TearDown() override
    {
        // The sink goes first: tests install lambdas that refer to their own local variables, and
        // those are already gone when this runs.
        platform::SetTraceSink({});
        fs::remove_all(m_dir);
    }

    // Creates the folders on the way and replaces the whole file. The stream is a temporary that
    // closes at the end of its statement, so the text is on its way to the file before the caller
    // continues.
    static void WriteText(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Returns the raw bytes with no line end conversion. A file that cannot be opened gives an
    // empty string, not an error.
    static std::string ReadText(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Builds the expected value byte for byte. A plain literal stops at its first zero, so callers
    // that want a terminator or inner zeros pass a std::string with an explicit length.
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
    // A stored string normally carries its terminating zero: "hello" with length 6 is five letters
    // and the zero. The unterminated and empty strings lack it and must come back without one,
    // just as a two-byte number must not be widened to four.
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
        // The inner scope ends this store before the file is examined, so what follows rests on
        // the disk alone.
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
    // Both the key and the value name are spelled in another case than when they were stored.
    EXPECT_EQ(fresh.QueryValue("SOFTWARE\\test\\1.00.00", "plain", got), SettingsStatus::kOk);
    // This key was never set itself; it exists because a key below it does. The next name is only
    // a piece of its text, cut inside a component, and must not match.
    EXPECT_EQ(fresh.OpenKey("Software\\Test"), SettingsStatus::kOk);
    EXPECT_EQ(fresh.OpenKey("Software\\Tes"), SettingsStatus::kNotFound);

    // No temporary file is left beside the store.
    int entries = 0;
    // A write that goes through a helper file has to leave nothing but the store in the folder.
    for (const auto& e : fs::directory_iterator(m_file.parent_path())) {
        ++entries;
        EXPECT_EQ(e.path().filename(), "settings");
    }
    EXPECT_EQ(entries, 1);
}

// The siblings B2, "B X" and Ba all begin with the text of the deleted key, so a plain prefix
// match would take them too. In byte order a space and a 2 sort before the backslash and a small a
// after it, which puts such neighbours on both sides of the real subkeys.
TEST_F(SettingsStoreTest, DeleteKeyRemovesItsSubkeysOnly)
{
    SettingsStore store(m_file);
    const uint8_t one = 1;
    for (const char* k : {"A\\B\\C\\D", "A\\B", "A\\B2", "A\\B X", "A\\Ba"})
        ASSERT_EQ(store.SetValue(k, "v", platform::kSettingBinary, &one, 1), SettingsStatus::kOk) << k;
    // A key without values must also be written out, and must go with its parent.
    ASSERT_EQ(store.CreateKey("A\\B\\Empty"), SettingsStatus::kOk);

    // Deleting in lower case removes the key stored in upper case, so the second call finds
    // nothing under either spelling.
    EXPECT_EQ(store.DeleteKey("a\\b"), SettingsStatus::kOk);
    EXPECT_EQ(store.DeleteKey("A\\B"), SettingsStatus::kNotFound);

    SettingsStore fresh(m_file);
    // A\B\C was never set by itself and existed only through D, so it must vanish along with it.
    for (const char* gone : {"A\\B", "A\\B\\C", "A\\B\\C\\D", "A\\B\\Empty"})
        EXPECT_EQ(fresh.OpenKey(gone), SettingsStatus::kNotFound) << gone;
    // A has no values of its own and lives on through its remaining children.
    for (const char* kept : {"A", "A\\B2", "A\\B X", "A\\Ba"})
        EXPECT_EQ(fresh.OpenKey(kept), SettingsStatus::kOk) << kept;

    // Removing the last value leaves the key in place, empty.
    EXPECT_EQ(fresh.DeleteValue("A\\B2", "v"), SettingsStatus::kOk);
    EXPECT_EQ(fresh.DeleteValue("A\\B2", "v"), SettingsStatus::kNotFound);
    EXPECT_EQ(fresh.OpenKey("A\\B2"), SettingsStatus::kOk);
}

// Refused are the empty name, a backslash at the start, at the end or doubled (each makes an empty
// component), a line break, and a byte outside ASCII.
TEST_F(SettingsStoreTest, BadKeyNamesAreRefused)
{
    SettingsStore store(m_file);
    for (const char* k : {"", "\\A", "A\\", "A\\\\B", "A\nB", "caf\xE9"})
        EXPECT_EQ(store.CreateKey(k), SettingsStatus::kBadName) << k;
    // The name is checked before anything is written, so not even an empty store appears.
    EXPECT_FALSE(fs::exists(m_file));
}

// The reader is looser than the writer: blank lines and comments may come before the signature,
// spaces around the entry and the equals sign are optional, hex digits may be in either case, and
// lines may end in CRLF.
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
    // The text in quotes has three letters but the value has four bytes, as the parser adds the
    // terminating zero.
    EXPECT_EQ(v, Value(platform::kSettingString, std::string("Rex", 4)));
    ASSERT_EQ(store.QueryValue("Software\\Test", "Bits", v), SettingsStatus::kOk);
    EXPECT_EQ(v, Value(platform::kSettingBinary, "\x0A\x0B"));
    ASSERT_EQ(store.QueryValue("Software\\Test", "N", v), SettingsStatus::kOk);
    // 258 is 0x0102, held as four bytes with the lowest first: 02 01 00 00.
    EXPECT_EQ(v, Value(platform::kSettingNumber, std::string("\x02\x01\x00\x00", 4)));
    // No section names this key; the sections below it imply it.
    EXPECT_EQ(store.OpenKey("Software"), SettingsStatus::kOk);
    EXPECT_FALSE(store.IsDamaged());

    // A change made to the file behind the store's back is seen by the next call.
    WriteText(m_file, "kovi5-settings 1\n[Software\\Test]\n\"Name\" = string \"Fido, renamed\"\n");
    ASSERT_EQ(store.QueryValue("Software\\Test", "Name", v), SettingsStatus::kOk);
    EXPECT_EQ(v, Value(platform::kSettingString, std::string("Fido, renamed", 14)));
}

// Each text has one fault, and the parser must fail with a message that begins with the line of
// that fault, counted from 1.
TEST(SettingsText, DamageIsReportedWithItsLine)
{
    struct Case {
        const char* text;
        int line;
    };
    // Numbers are unsigned 32-bit: 4294967296 is 2 to the power 32, one more than fits, and a
    // minus sign is refused as well.
    const Case cases[] = {
        {"[A]\n", 1},                                       // no signature
        {"kovi5-settings 3\n", 1},                          // a newer layout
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

// A damaged file reads as if it held nothing, and the first write moves its text to a copy before
// a new store takes its place.
TEST_F(SettingsStoreTest, DamagedFileIsReportedAndKeptAsideBeforeWriting)
{
    const std::string damaged = "kovi5-settings 1\n[Software\\Test]\n\"Run Mode\" = binary 0\n";
    WriteText(m_file, damaged);
    std::vector<std::string> lines;
    platform::SetTraceSink([&](unsigned, const char* line) { lines.push_back(line); }, platform::kTraceError);

    SettingsStore store(m_file);
    SettingValue v;
    // The query itself says only that the value is not there; the damage shows in IsDamaged,
    // LastError and the trace.
    EXPECT_EQ(store.QueryValue("Software\\Test", "Run Mode", v), SettingsStatus::kNotFound);
    EXPECT_TRUE(store.IsDamaged());
    EXPECT_NE(store.LastError().find("line 3"), std::string::npos) << store.LastError();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("damaged"), std::string::npos);
    EXPECT_EQ(ReadText(m_file), damaged); // reading never touches it

    const uint8_t two = 2;
    // The write succeeds in spite of the damage, because the old text is kept under another name
    // first. After that the store counts as whole again.
    ASSERT_EQ(store.SetValue("Software\\Test", "Run Mode", platform::kSettingBinary, &two, 1), SettingsStatus::kOk);
    EXPECT_EQ(ReadText(m_file.string() + ".damaged"), damaged);
    EXPECT_FALSE(store.IsDamaged());
    // A second store proves that the new value is in the file and not just in memory.
    ASSERT_EQ(SettingsStore(m_file).QueryValue("Software\\Test", "Run Mode", v), SettingsStatus::kOk);

    // A second damaged file never replaces the first copy.
    WriteText(m_file, "garbage");
    // The same store last saw a good file, yet it must notice the new damage before writing. The
    // name for the first copy is taken, so this one gets a number.
    ASSERT_EQ(store.SetValue("Software\\Test", "Run Mode", platform::kSettingBinary, &two, 1), SettingsStatus::kOk);
    EXPECT_EQ(ReadText(m_file.string() + ".damaged"), damaged);
    EXPECT_EQ(ReadText(m_file.string() + ".damaged.2"), "garbage");
}

// Two failures with different statuses: a place that cannot be written, and a store that exists
// but cannot be read.
TEST_F(SettingsStoreTest, FailedWritesChangeNothingAndSayWhy)
{
    // The store's folder cannot be made: its parent is a file.
    WriteText(m_dir / "kovi5", "in the way");
    SettingsStore blocked(m_file);
    const uint8_t one = 1;
    EXPECT_EQ(blocked.SetValue("A", "v", platform::kSettingBinary, &one, 1), SettingsStatus::kWriteFailed);
    EXPECT_FALSE(blocked.LastError().empty());
    SettingValue v;
    // The refused value must not linger in memory, or the program would see a setting that is lost
    // at the next start.
    EXPECT_EQ(blocked.QueryValue("A", "v", v), SettingsStatus::kNotFound);

    // A store that cannot be read is never written over.
    fs::path folderFile = m_dir / "unreadable";
    // A folder stands where the file should be. That is neither a missing file, which a write
    // would create, nor a damaged one, which a write would set aside, so the write is refused too.
    fs::create_directories(folderFile / "keep");
    SettingsStore unreadable(folderFile);
    EXPECT_EQ(unreadable.QueryValue("A", "v", v), SettingsStatus::kUnreadable);
    EXPECT_EQ(unreadable.SetValue("A", "v", platform::kSettingBinary, &one, 1), SettingsStatus::kUnreadable);
    EXPECT_TRUE(fs::is_directory(folderFile / "keep"));
}

// XDG_CONFIG_HOME counts only as an absolute path; when it is relative or unset, the path falls
// back to .config under HOME.
TEST(SettingsPaths, DefaultFollowsTheConfigFolder)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied, since the pointers from getenv may no longer hold once setenv has
    // run.
    std::string savedConfig = oldConfig ? oldConfig : "", savedHome = oldHome ? oldHome : "";

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/cfg/kovi5/settings"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/home/someone/.config/kovi5/settings"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/home/someone/.config/kovi5/settings"));

    // The variable is unset at this point, so only a former value needs putting back; HOME was
    // overwritten and needs both branches.
    if (oldConfig) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace

// Formats a small tree, checks that it reads back equal, then cuts the text at chosen places and
// expects each shortened text to be refused.
TEST(SettingsText, AFileCutAnywhereBeforeItsEndIsDamaged)
{
    platform::SettingsTree tree;
    const uint8_t bytes[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11};
    tree.keys["A"]["Bits"] = SettingValue{platform::kSettingBinary, std::vector<uint8_t>(std::begin(bytes), std::end(bytes))};
    tree.keys["A"]["Later"] = SettingValue{platform::kSettingString, {'x', 0}};
    tree.keys["A\\B"]["After"] = SettingValue{platform::kSettingBinary, {1}};
    const std::string text = platform::FormatSettingsText(tree);
    platform::SettingsTree back;
    std::string error;
    ASSERT_TRUE(platform::ParseSettingsText(text, back, error)) << error;
    EXPECT_EQ(back, tree);
    // A cut inside the binary value still reads as hex digits; so does one between lines. Only the last line end
    // may go.
    const size_t inside = text.find("0a0b0c") + 4;
    // If the digits were not found, adding 4 to npos would wrap round to 3, so the check compares
    // with that same wrapped sum.
    ASSERT_NE(inside, std::string::npos + 4);
    // The cuts fall after two whole bytes (0a0b), half a byte later, before the line of the next
    // value, before the last line, and one character before the end of the last line. The backward
    // search starts at size minus 2 to step over the final line end.
    for (size_t cut : {inside, inside + 1, text.find("\"Later\""), text.rfind('\n', text.size() - 2) + 1,
                       text.size() - 2}) {
        EXPECT_FALSE(platform::ParseSettingsText(text.substr(0, cut), back, error)) << "cut at " << cut;
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
    // Losing the final line end alone loses no content, so this is accepted.
    EXPECT_TRUE(platform::ParseSettingsText(text.substr(0, text.size() - 1), back, error)) << error;
}

TEST_F(SettingsStoreTest, AFileCutShortIsDamagedAndKeptAside)
{
    {
        SettingsStore store(m_file);
        // Each z is the byte 7a, so the 600 bytes become 1200 hex digits.
        const std::string big(600, 'z');
        ASSERT_EQ(store.SetValue("A", "Bits", platform::kSettingBinary, big.data(), big.size()), SettingsStatus::kOk);
        const uint8_t one = 1;
        ASSERT_EQ(store.SetValue("B", "After", platform::kSettingBinary, &one, 1), SettingsStatus::kOk);
    }
    const std::string whole = ReadText(m_file);
    // Cut after 150 of the 600 bytes: what is left still reads as whole bytes.
    const std::string cut = whole.substr(0, whole.find("7a7a7a") + 300);
    WriteText(m_file, cut);

    SettingsStore store(m_file);
    SettingValue v;
    // The 150 bytes that are left must not be passed off as the value.
    EXPECT_EQ(store.QueryValue("A", "Bits", v), SettingsStatus::kNotFound);
    EXPECT_TRUE(store.IsDamaged());
    EXPECT_NE(store.LastError().find("cut short"), std::string::npos) << store.LastError();
    const uint8_t two = 2;
    ASSERT_EQ(store.SetValue("B", "After", platform::kSettingBinary, &two, 1), SettingsStatus::kOk);
    EXPECT_EQ(ReadText(m_file.string() + ".damaged"), cut);
}

// With deferred writes on, changes gather in memory and reads answer from there; Flush puts them
// on top of whatever the file holds by then.
TEST_F(SettingsStoreTest, DeferredChangesReachTheFileInOneWriteAtTheFlush)
{
    SettingsStore store(m_file);
    store.SetDeferredWrites(true);
    for (int i = 0; i < 40; ++i) {
        const int32_t n = i;
        // The 40 writes go round 8 names, so each name is written five times and the last one
        // counts: "Value 7" ends at 39 (0x27) and "Value 3" at 35 (0x23).
        ASSERT_EQ(store.SetValue("Game", "Value " + std::to_string(i % 8), platform::kSettingBinary, &n, 4),
                  SettingsStatus::kOk);
    }
    ASSERT_EQ(store.CreateKey("Game\\Empty"), SettingsStatus::kOk);
    ASSERT_EQ(store.DeleteValue("Game", "Value 0"), SettingsStatus::kOk);
    // The status comes from the pending state, before any file exists.
    EXPECT_EQ(store.DeleteValue("Game", "Never"), SettingsStatus::kNotFound);
    // Read back from memory; nothing on disk yet.
    SettingValue v;
    ASSERT_EQ(store.QueryValue("Game", "Value 7", v), SettingsStatus::kOk);
    EXPECT_EQ(v, Value(platform::kSettingBinary, std::string("\x27\0\0\0", 4)));
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_TRUE(store.HasUnwrittenChanges());

    // Another copy writes meanwhile: its value stays, ours go on top.
    {
        SettingsStore other(m_file);
        const uint8_t theirs = 9;
        ASSERT_EQ(other.SetValue("Other", "v", platform::kSettingBinary, &theirs, 1), SettingsStatus::kOk);
    }
    struct stat before{};
    ASSERT_EQ(::stat(m_file.c_str(), &before), 0);
    ASSERT_EQ(store.Flush(), SettingsStatus::kOk);
    EXPECT_FALSE(store.HasUnwrittenChanges());
    struct stat after{};
    ASSERT_EQ(::stat(m_file.c_str(), &after), 0);
    // A different inode number means that a new file took the place of the old one, rather than
    // the old one being rewritten.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced once by the flush";
    // A flush with nothing new writes nothing.
    ASSERT_EQ(store.Flush(), SettingsStatus::kOk);
    struct stat again{};
    ASSERT_EQ(::stat(m_file.c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, after.st_ino);

    SettingsStore fresh(m_file);
    // The other store's value was never read by this one before the flush, so it survives only if
    // the flush merges with the file instead of replacing it with its own memory.
    EXPECT_EQ(fresh.QueryValue("Other", "v", v), SettingsStatus::kOk);
    // Pending deletions and empty keys must be carried over as well, not just values.
    EXPECT_EQ(fresh.QueryValue("Game", "Value 0", v), SettingsStatus::kNotFound);
    ASSERT_EQ(fresh.QueryValue("Game", "Value 3", v), SettingsStatus::kOk);
    EXPECT_EQ(v, Value(platform::kSettingBinary, std::string("\x23\0\0\0", 4)));
    EXPECT_EQ(fresh.OpenKey("Game\\Empty"), SettingsStatus::kOk);
}

// The limit is inclusive: exactly kMostSettingBytes is stored, and one byte more is refused with a
// single trace line that names the value.
TEST_F(SettingsStoreTest, AValueLargerThanASettingMayHoldIsRefusedWithATrace)
{
    std::vector<std::string> lines;
    platform::SetTraceSink([&](unsigned, const char* line) { lines.push_back(line); }, platform::kTraceError);
    SettingsStore store(m_file);
    const std::vector<uint8_t> fits(platform::kMostSettingBytes, 1), over(platform::kMostSettingBytes + 1, 2);
    EXPECT_EQ(store.SetValue("A", "Over", platform::kSettingBinary, over.data(), over.size()),
              SettingsStatus::kWriteFailed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Over"), std::string::npos) << lines[0];
    SettingValue v;
    EXPECT_EQ(store.QueryValue("A", "Over", v), SettingsStatus::kNotFound);
    EXPECT_EQ(store.SetValue("A", "Fits", platform::kSettingBinary, fits.data(), fits.size()), SettingsStatus::kOk);
    // The largest value must also pass the reader, not just the writer.
    EXPECT_EQ(SettingsStore(m_file).QueryValue("A", "Fits", v), SettingsStatus::kOk);
}

// Whatever happens to the file between two reads, the second read sees it: nothing is answered from an old copy.
TEST_F(SettingsStoreTest, EveryChangeToTheFileIsSeenByTheNextRead)
{
    // The two texts differ in one digit and have the same length, so the size tells nothing.
    const std::string first = "kovi5-settings 1\n[A]\n\"v\" = binary 01\n";
    const std::string second = "kovi5-settings 1\n[A]\n\"v\" = binary 02\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        SettingsStatus status;
        std::string value;
    };
    const Case cases[] = {
        {"rewritten in place, same size and time",
         [&](const fs::path& p) {
             struct stat st{};
             ::stat(p.c_str(), &st);
             // Opening for both reading and writing does not truncate, so the file keeps its inode
             // and its size.
             std::fstream(p, std::ios::in | std::ios::out | std::ios::binary) << second;
             // Puts back the access and modification times. The inode's change time still moves,
             // as this call cannot set it.
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         },
         SettingsStatus::kOk, "\x02"},
        {"replaced by another file", [&](const fs::path& p) {
             // The rename puts a file with another inode under the same name.
             WriteText(p.string() + ".new", second);
             fs::rename(p.string() + ".new", p);
         }, SettingsStatus::kOk, "\x02"},
        {"removed", [](const fs::path& p) { fs::remove(p); }, SettingsStatus::kNotFound, ""},
        {"damaged", [](const fs::path& p) { WriteText(p, "garbage"); }, SettingsStatus::kNotFound, ""},
        {"made a folder", [](const fs::path& p) {
             fs::remove(p);
             fs::create_directories(p / "x");
         }, SettingsStatus::kUnreadable, ""},
        {"its folder moved away and another put in its place", [&](const fs::path& p) {
             // The old file lives on unchanged in the moved folder, so a store that held on to
             // that folder instead of the path would still answer 01.
             fs::rename(p.parent_path(), p.parent_path().string() + ".old");
             WriteText(p, second);
         }, SettingsStatus::kOk, "\x02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases leave garbage, a folder or nothing at the path, so each one starts from an
        // empty place.
        fs::remove_all(m_file.parent_path());
        fs::remove_all(m_file.parent_path().string() + ".old");
        WriteText(m_file, first);
        SettingsStore store(m_file);
        SettingValue v;
        // The repeated reads give the store every chance to settle on a remembered copy before the
        // file changes.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(store.QueryValue("A", "v", v), SettingsStatus::kOk);
            EXPECT_EQ(v, Value(platform::kSettingBinary, "\x01"));
        }
        c.change(m_file);
        EXPECT_EQ(store.QueryValue("A", "v", v), c.status);
        // After a failed query the old value may still be in v, so it is compared only on success.
        if (c.status == SettingsStatus::kOk) {
            EXPECT_EQ(v, Value(platform::kSettingBinary, c.value));
        }
    }
}

// While folders are missing, repeated reads must not search the disk each time, yet the store has
// to notice when the way to the file appears.
TEST_F(SettingsStoreTest, AFileInFoldersNotMadeYetIsLookedForOnceUntilTheyAppear)
{
    const std::string text = "kovi5-settings 1\n[A]\n\"v\" = binary 01\n";
    // The first path lacks one folder and the second lacks two. The folder made for the first is
    // not on the way to the second.
    for (const fs::path& file : {m_dir / "kovi5" / "settings", m_dir / "config" / "kovi5" / "settings"}) {
        SCOPED_TRACE(file.string());
        SettingsStore store(file);
        SettingValue v;
        for (int i = 0; i < 50; ++i) ASSERT_EQ(store.QueryValue("A", "v", v), SettingsStatus::kNotFound);
        // Fifty queries share a single look at the file.
        EXPECT_EQ(store.FileLooks(), 1) << "nothing happened on the way to the file";
        // The folders appear one at a time, with reads between.
        for (fs::path folder = m_dir; folder != file.parent_path();) {
            // Adds the next missing component: from the temporary folder the rest is
            // config/kovi5/settings, so config comes first, then kovi5, and the loop stops at the
            // file's parent.
            folder /= file.lexically_relative(folder).begin()->string();
            fs::create_directory(folder);
            // Each new folder changes the way to the file without bringing the file itself, so the
            // answer stays the same and the store must go on waiting one level deeper.
            EXPECT_EQ(store.QueryValue("A", "v", v), SettingsStatus::kNotFound);
        }
        WriteText(file, text);
        ASSERT_EQ(store.QueryValue("A", "v", v), SettingsStatus::kOk);
        EXPECT_EQ(v, Value(platform::kSettingBinary, "\x01"));
    }
}
