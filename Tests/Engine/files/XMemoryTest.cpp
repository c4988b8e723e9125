/*
 * Tests a memory block that loads its bytes from loose files or module resources, and its locking,
 * purging, reading and stream form. Four small modules are packed once for the suite, and their
 * resources' bytes name the module holding them, so a loaded block tells where it came from. Each
 * test loads the modules anew, hangs three on the shell globals and puts the fourth in the list
 * given to XMemory. The flags and the global mFilesFirst setting decide where a load looks. Bytes
 * are reached between XLock and XUnlock.
 */
#include "Engine/files/XMemory.h"

#include "Engine/core/XStrings.h"
#include "Engine/files/ProgramModule.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/MovableMemory.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testfiles::WriteFile;

namespace {

// Four modules stand in for the four places a named resource is searched: the object's own list (L), the
// program (P), the sound modules (S) and the edition's resource modules (R). Resource "inXY" of types dat and
// wav is held by exactly the modules named after "in", and its bytes name the module it came from.
const char* const kHolders = "LPSR";

// Gives the 15 non-empty subsets of the holders. Bit i of `bits` picks letter i, so 5, binary
// 0101, gives "LS". Zero is left out, as a resource held by no module could not be packed.
std::vector<std::string> AllSubsets()
{
    std::vector<std::string> subsets;
    for (int bits = 1; bits < 16; ++bits) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            if (bits & (1 << i)) s += kHolders[i];
        subsets.push_back(s);
    }
    return subsets;
}

class XMemoryTest : public ::testing::Test {
protected:
    // The packs and loose files are built once and shared by all tests, which must leave them
    // unchanged.
    static void SetUpTestSuite()
    {
        s_temp = new testfiles::TempFolder;
        for (const char* h = kHolders; *h; ++h) {
            fs::path source = *s_temp / "src" / std::string(1, *h);
            fs::create_directories(source);
            for (const std::string& subset : AllSubsets()) {
                // A module gets only the resources whose name contains its letter: inPS.dat goes
                // into P with the byte "P" and into S with the byte "S".
                if (subset.find(*h) == std::string::npos) continue;
                WriteFile(source / ("in" + subset + ".dat"), std::string(1, *h));
                WriteFile(source / ("in" + subset + ".wav"), std::string(1, *h));
            }
            if (*h == 'L') {
                // The same six bytes as the loose crlf.txt below, so that text and binary loads
                // can be compared between pack and file.
                WriteFile(source / "crlf.txt", "a\r\nb\r\n");
                WriteFile(source / "#7.RCDATA", "seven");
            }
            // P holds number 7 as well, with other bytes, so a numbered load shows which module
            // answered.
            if (*h == 'P') WriteFile(source / "#7.RCDATA", "program seven");
            fs::create_directories(*s_temp / "mods");
            ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", source.string(),
                                             (*s_temp / "mods" / (std::string(1, *h) + ".pak")).string()}),
                      0);
        }
        // The bytes "file" mark a loose file the way a single letter marks a module.
        WriteFile(*s_temp / "content" / "Data" / "inL.dat", "file");
        WriteFile(*s_temp / "content" / "Data" / "fileonly.dat", "file");
        WriteFile(*s_temp / "content" / "Data" / "crlf.txt", "a\r\nb\r\n");
        WriteFile(*s_temp / "content" / "Data" / "ten.bin", std::string("0123456789", 10));
        fs::create_directories(*s_temp / "content" / "Empty Folder");
    }
    static void TearDownTestSuite()
    {
        delete s_temp;
        s_temp = nullptr;
    }

    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(*s_temp / "content", *s_temp / "user");
        m_folders = platform::ModuleFolders({*s_temp / "mods"});

        // The globals must exist before the modules can be hung on them.
        NewGlobals();
        CShlGlobals* shell = Get_ShlGlobals();
        shell->mInstance = m_program = Load('P');
        shell->mSoundModules.Append(m_sound = Load('S'));
        shell->mResourceModules.Append(m_rez = Load('R'));
        m_list = std::make_unique<XLibraryListSmall>(m_listModule = Load('L'));
        XApex::theirError = XApex::lastClearedError = kErrNone;
        platform::SetTraceSink([this](unsigned, const char* line) { m_trace += line + std::string("\n"); });
    }

    void TearDown() override
    {
        platform::SetTraceSink({});
        // The list's module is freed the way every list's module is: queued by its last copy, freed after.
        m_list.reset();
        XLibraryList::s_FreeDLLs();
        CShlGlobals* shell = Get_ShlGlobals();
        // The shell is pointed away from the test's modules before they are freed, so that
        // DeleteGlobals does not meet freed handles.
        shell->mInstance = GetProgramModule();
        shell->mSoundModules.Clear();
        shell->mResourceModules.Clear();
        // These three never belonged to a list and are freed directly. The list's module went with
        // the queue above, and freeing it here would be a second time.
        LoadedModule::Free(m_program);
        LoadedModule::Free(m_sound);
        LoadedModule::Free(m_rez);
        DeleteGlobals();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    HINSTANCE Load(char holder)
    {
        HINSTANCE module = LoadedModule::LoadData(m_folders, *s_temp / "mods" / (std::string(1, holder) + ".pak"));
        EXPECT_NE(module, nullptr) << holder;
        return module;
    }

    // A letter outside the four gives null, and so does the 0 that means no module is expected.
    // That is also what a failed search reports, so one comparison serves both outcomes.
    HINSTANCE ModuleOf(char holder) const
    {
        switch (holder) {
        case 'L': return m_listModule;
        case 'P': return m_program;
        case 'S': return m_sound;
        case 'R': return m_rez;
        }
        return nullptr;
    }

    // Copies the whole block while it is locked, so the string remains usable after the unlock. A
    // null from XLock shows as "<purged>". XUnlock runs in that case too, where the lock count
    // simply stays at 0.
    static std::string Bytes(XMemory& m)
    {
        auto* p = static_cast<const char*>(m.XLock());
        std::string s = p ? std::string(p, size_t(m.size)) : std::string("<purged>");
        m.XUnlock();
        return s;
    }

    static testfiles::TempFolder* s_temp;
    fs::path m_savedContent, m_savedUser;
    platform::ModuleFolders m_folders;
    HINSTANCE m_program = nullptr, m_sound = nullptr, m_rez = nullptr, m_listModule = nullptr;
    std::unique_ptr<XLibraryListSmall> m_list;
    std::string m_trace;
};

testfiles::TempFolder* XMemoryTest::s_temp = nullptr;

TEST_F(XMemoryTest, NamedResourcesAreSearchedInTheirOrder)
{
    // The list, then the program, then the sound modules for WAV only, then the edition's resource modules.
    for (const std::string& subset : AllSubsets()) {
        for (const char* type : {"dat", "WAV"}) {
            const bool wav = std::strcmp(type, "WAV") == 0;
            char expected = 0;
            // Works out the expected module from the rule: the first letter of "LPSR" in the
            // subset, with S passed over unless the type is WAV. "SR" gives R for dat but S for
            // WAV, and "S" alone gives nothing for dat.
            for (char h : std::string("LPSR"))
                if (!expected && subset.find(h) != std::string::npos && (h != 'S' || wav)) expected = h;

            // The folder does not exist and "WAV" is in capitals although the files were packed as
            // .wav: the search uses neither the folder nor the letter case.
            std::string name = "\\Some Folder\\in" + subset + "." + type;
            // A value that is not null shows that a failed search sets the module to null and does
            // not just leave it alone.
            HINSTANCE module = reinterpret_cast<HINSTANCE>(1);
            HRSRC resource;
            XMemory::XFindNamedResource(name.c_str(), &module, &resource, m_list->GetInstanceList());
            EXPECT_EQ(module, ModuleOf(expected)) << name;
            ASSERT_EQ(resource.has_value(), expected != 0) << name;
            if (expected) {
                EXPECT_EQ(std::string(resource->begin(), resource->end()), std::string(1, expected));
            }
        }
    }
    // Without a list the search starts at the program.
    HINSTANCE module = nullptr;
    // Only the list's module holds inL.dat, so without the list it is not found at all.
    HRSRC resource;
    XMemory::XFindNamedResource("inLP.dat", &module, &resource, nullptr);
    EXPECT_EQ(module, m_program);
    XMemory::XFindNamedResource("inL.dat", &module, &resource, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_FALSE(resource);
}

TEST_F(XMemoryTest, SearchSettingAndFlagsDecideBetweenFileAndResource)
{
    struct Case {
        const char* name;
        unsigned flags;
        bool filesFirst;
        const char* expected; // the bytes loaded, or null for error 14
    };
    // With no flags, or with the whole of kXMemWhereMask, mFilesFirst decides which place is tried
    // first, and the other place is still tried after it. kXMemFilesOnly and kXMemResourcesOnly
    // each override the setting and allow no second place.
    const Case cases[] = {
        // A name that is both a loose file and a resource of the list.
        {"\\Data\\inL.dat", 0, false, "L"},
        {"\\Data\\inL.dat", 0, true, "file"},
        {"\\Data\\inL.dat", kXMemWhereMask, false, "L"},
        {"\\Data\\inL.dat", kXMemWhereMask, true, "file"},
        {"\\Data\\inL.dat", kXMemFilesOnly, false, "file"},
        {"\\Data\\inL.dat", kXMemResourcesOnly, true, "L"},
        // Only a loose file.
        {"\\Data\\fileonly.dat", 0, false, "file"},
        {"\\Data\\fileonly.dat", 0, true, "file"},
        {"\\Data\\fileonly.dat", kXMemResourcesOnly, false, nullptr},
        // Only a resource.
        {"\\Data\\inR.dat", 0, true, "R"},
        {"\\Data\\inR.dat", kXMemFilesOnly, false, nullptr},
        {"\\Data\\inR.dat", kXMemFilesOnly, true, nullptr},
        // Neither.
        {"\\Data\\nowhere.dat", 0, false, nullptr},
        {"", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        std::string what = std::string(c.name) + " flags " + std::to_string(c.flags) +
                           (c.filesFirst ? " files first" : " resources first");
        Get_ShlGlobals()->mFilesFirst = c.filesFirst;
        XMemory m(m_list.get());
        // Emptied so that a note from an earlier case is not taken for one from this case.
        m_trace.clear();
        // The final false asks for a result code; with true, missing data throws, as the next test
        // shows.
        ErrorType result = m.XLoadFromFile(c.name, "rb", c.flags, false);
        if (!c.expected) {
            EXPECT_EQ(result, kErrAssetNotFound) << what;
            EXPECT_FALSE(m.HasStorage()) << what;
        } else {
            EXPECT_EQ(result, kErrNone) << what;
            EXPECT_EQ(Bytes(m), c.expected) << what;
        }
        // Only a file found after the resources is worth a note.
        bool noted = m_trace.find("Resource loaded from external file: ") != std::string::npos;
        // The note follows the setting and not the flags: the kXMemFilesOnly case with resources
        // first is noted too.
        EXPECT_EQ(noted, c.expected && !c.filesFirst && std::strcmp(c.expected, "file") == 0) << what;
        // Data that is allowed to be missing must leave no error set behind the returned code.
        EXPECT_EQ(XApex::theirError, kErrNone) << what;
    }
}

TEST_F(XMemoryTest, MissingDataRaisesOnlyWhenItMustExist)
{
    XMemory m(m_list.get());
    try {
        m.XLoadFromFile("\\Data\\nowhere.dat", "rb", 0, true);
        FAIL() << "expected error 14";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrAssetNotFound);
        EXPECT_STREQ(XApex::theirErrorParamString1, "\\Data\\nowhere.dat");
        XApex::ClearError();
    }
    // A name the path resolver refuses is simply not found.
    EXPECT_EQ(m.XLoadFromFile("..\\..\\etc\\passwd", "rb", kXMemFilesOnly, false), kErrAssetNotFound);

    // TestLoadFromFile looks in the same places as a load but keeps no bytes, so the block has no
    // storage at the end. It reports missing data as kErrFileNotFound, where a load returns
    // kErrAssetNotFound.
    EXPECT_EQ(m.TestLoadFromFile("\\Data\\fileonly.dat", "rb", 0), kErrNone);
    EXPECT_EQ(m.TestLoadFromFile("\\Data\\fileonly.dat", "rb", kXMemResourcesOnly), kErrFileNotFound);
    EXPECT_EQ(m.TestLoadFromFile("\\Data\\inR.dat", "rb", 0), kErrNone);
    EXPECT_EQ(m.TestLoadFromFile("\\Data\\inR.dat", "rb", kXMemFilesOnly), kErrFileNotFound);
    // The path exists but is a folder, which does not count as a file.
    EXPECT_EQ(m.TestLoadFromFile("\\Empty Folder", "rb", 0), kErrFileNotFound);
    EXPECT_FALSE(m.HasStorage());
}

TEST_F(XMemoryTest, TextAndBinaryLoadsFromPacksAndFiles)
{
    struct Case {
        const char* what;
        unsigned flags;
        const char* mode;
        std::string expected; // every byte of the block
    };
    const Case cases[] = {
        // From the pack: text loses its carriage returns and gains a terminator; binary is byte for byte.
        {"pack text", kXMemResourcesOnly, "rt", std::string("a\nb\n\0", 5)},
        {"pack text, extra byte", kXMemResourcesOnly | kXMemTrailingZero, "r", std::string("a\nb\n\0", 5)},
        {"pack binary", kXMemResourcesOnly, "rb", "a\r\nb\r\n"},
        {"pack binary, extra byte", kXMemResourcesOnly | kXMemTrailingZero, "rb", std::string("a\r\nb\r\n\0", 7)},
        // From a loose file: the block keeps the file's length, zeroed past what text mode kept.
        {"file text", kXMemFilesOnly, "rt", std::string("a\nb\n\0\0", 6)},
        {"file text, extra byte", kXMemFilesOnly | kXMemTrailingZero, "rt", std::string("a\nb\n\0\0\0", 7)},
        {"file binary", kXMemFilesOnly, "rb", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        XMemory m(m_list.get());
        ASSERT_EQ(m.XLoadFromFile("\\Data\\crlf.txt", c.mode, c.flags, false), kErrNone) << c.what;
        // The size covers the whole block, added zeros included. In text mode the six source bytes
        // shrink to four: a pack then gives 4 + 1 = 5, while a file keeps its 6. The extra-byte
        // flag adds one more to the file's block but none to the pack's, which has its terminator
        // already.
        EXPECT_EQ(m.size, int32_t(c.expected.size())) << c.what;
        EXPECT_EQ(Bytes(m), c.expected) << c.what;
        EXPECT_EQ(m.GetLockCount(), 0) << c.what;
    }

    XMemory ten(nullptr);
    // Ten bytes and the trailing zero make 11. The path also differs from the file on disk in
    // letter case.
    ASSERT_EQ(ten.XLoadFromFile("\\data\\TEN.bin", "rb", kXMemTrailingZero, false), kErrNone);
    EXPECT_EQ(ten.size, 11);
    EXPECT_EQ(Bytes(ten), std::string("0123456789\0", 11));
}

TEST_F(XMemoryTest, NumberedResourcesComeFromTheFirstListedModuleOrTheProgram)
{
    XMemory listed(m_list.get());
    ASSERT_EQ(listed.XLoadResource(kResourceTypeRcData, 7, 0), kErrNone);
    EXPECT_EQ(Bytes(listed), "seven");

    XMemory unlisted(nullptr);
    // The type may be given by name in small letters as well as by the constant. With no list, the
    // program's own number 7 is the one found.
    ASSERT_EQ(unlisted.XLoadResource("rcdata", 7, 0), kErrNone);
    EXPECT_EQ(Bytes(unlisted), "program seven");

    // A missing number is returned as a code. No error stays set, but the number remains as text
    // in the parameter and the code in lastClearedError. The failed load also drops the bytes
    // loaded before it.
    EXPECT_EQ(listed.XLoadResource(kResourceTypeRcData, 8, 0), kErrResourceNotFound);
    EXPECT_STREQ(XApex::theirErrorParamString1, "8");
    EXPECT_EQ(XApex::theirError, kErrNone);
    EXPECT_EQ(XApex::lastClearedError, kErrResourceNotFound);
    EXPECT_FALSE(listed.HasStorage());
}

TEST_F(XMemoryTest, PurgedBlockMustBeLoadedAgain)
{
    // The three blocks differ in what keeps them through a shortage: nothing, not being purgeable,
    // and a lock.
    XMemory purgeable(m_list.get()), fixed(m_list.get()), held(m_list.get());
    ASSERT_EQ(purgeable.XLoadFromFile("\\Data\\inL.dat", "rb", kXMemPurgeable, false), kErrNone);
    ASSERT_EQ(fixed.XLoadFromFile("\\Data\\inL.dat", "rb", 0, false), kErrNone);
    ASSERT_EQ(held.XLoadFromFile("\\Data\\inL.dat", "rb", kXMemPurgeable, false), kErrNone);
    // This lock stays in place during the shortage and is all that keeps `held`, itself purgeable,
    // in memory.
    ASSERT_NE(held.XLock(), nullptr);

    platform::MemoryPressure();
    m_trace.clear();
    // A lock that fails on a purged block is not counted, so no XUnlock is owed for it.
    EXPECT_EQ(purgeable.XLock(), nullptr);
    EXPECT_EQ(purgeable.GetLockCount(), 0);
    EXPECT_NE(m_trace.find("###NOTE:  Block purged, size = 1"), std::string::npos) << m_trace;
    EXPECT_EQ(Bytes(fixed), "L");
    EXPECT_EQ(Bytes(held), "L");
    held.XUnlock();

    ASSERT_EQ(purgeable.XLoadFromFile("\\Data\\inL.dat", "rb", kXMemPurgeable, false), kErrNone);
    EXPECT_EQ(Bytes(purgeable), "L");

    // Made fixed, the block survives the next shortage.
    EXPECT_TRUE(purgeable.MarkPurgable(false));
    EXPECT_FALSE(purgeable.MarkPurgable(false));
    platform::MemoryPressure();
    EXPECT_EQ(Bytes(purgeable), "L");
    // `held` was unlocked further up, so this second shortage takes it.
    EXPECT_EQ(Bytes(held), "<purged>");
}

TEST_F(XMemoryTest, LocksCountAndAllocationKeepsTheAskedSize)
{
    XMemory m(nullptr);
    // Nothing has been allocated yet, so there is no address to give.
    EXPECT_EQ(m.XLock(), nullptr);
    // Even a block of no bytes counts as storage, and locking it gives an address that is not
    // null.
    m.XAllocate(0, 0);
    EXPECT_EQ(m.size, 0);
    EXPECT_TRUE(m.HasStorage());
    void* first = m.XLock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m.XLock(), first);
    EXPECT_EQ(m.GetLockCount(), 2);
    m.XUnlock();
    // One of the two locks remains, so the address still holds; it turns null only when the count
    // reaches 0.
    EXPECT_EQ(m.GetAddress(), first);
    m.XUnlock();
    // One unlock more than there were locks: the count stops at 0 and does not go negative, which
    // would spoil the next lock.
    m.XUnlock();
    EXPECT_EQ(m.GetLockCount(), 0);
    EXPECT_EQ(m.GetAddress(), nullptr);

    m.XAllocate(4, kXMemZeroFill);
    auto* p = static_cast<char*>(m.XLock());
    std::memcpy(p, "abcd", 4);
    m.XUnlock();
    // XLockClear zeroes the block as it locks it, so the "abcd" written above is gone.
    EXPECT_EQ(std::string(static_cast<char*>(m.XLockClear()), 4), std::string(4, '\0'));
    m.XUnlock();

    // A negative size throws, and the four bytes allocated before are given up as well.
    EXPECT_THROW(m.XAllocate(-1, 0), ErrorType);
    XApex::ClearError();
    EXPECT_FALSE(m.HasStorage());
}

TEST_F(XMemoryTest, StdioReadsStayInsideTheBlock)
{
    auto block = [](const std::string& bytes) {
        auto m = std::make_unique<XMemory>(nullptr);
        m->XAllocate(long(bytes.size()), 0);
        std::memcpy(m->XLock(), bytes.data(), bytes.size());
        m->XUnlock();
        return m;
    };
    // fgets writes at most n bytes with the terminator; the buffers are exactly n bytes so a byte too many shows.
    auto lines = [](XMemory& m, unsigned n) {
        std::vector<std::string> out;
        m.XLock();
        // The guard ends the loop even if fgets never reports the end of the block.
        for (int guard = 0; guard < 20; ++guard) {
            std::vector<char> buffer(n, 'x');
            char* got = m.fgets(buffer.data(), n);
            if (!got) {
                // At the end of the block fgets leaves an empty string in the buffer, but with n
                // of 0 there is no byte to look at.
                if (n) {
                    EXPECT_EQ(buffer[0], 0);
                }
                break;
            }
            EXPECT_EQ(got, buffer.data());
            out.emplace_back(got);
        }
        m.XUnlock();
        return out;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines(*block("ab\r\ncd"), 16), (Lines{"ab\n", "cd"}));
    // With n of 3 two characters fit beside the terminator, so a long line comes in pieces: "ab",
    // "cd", then "e" with its line end.
    EXPECT_EQ(lines(*block("abcde\nf"), 3), (Lines{"ab", "cd", "e\n", "f"}));
    EXPECT_EQ(lines(*block("ab\n\ncd"), 4), (Lines{"ab\n", "\n", "cd"}));
    // A NUL ends the text, so the "cd" after it is never returned.
    EXPECT_EQ(lines(*block(std::string("ab\0cd", 5)), 16), (Lines{"ab"}));
    EXPECT_EQ(lines(*block("\r\r\n"), 16), (Lines{"\n"}));
    // One byte has room for the terminator alone. No character can be read, so the result is null
    // from the first call on.
    EXPECT_EQ(lines(*block("abc"), 1), Lines{});
    EXPECT_EQ(lines(*block("abc"), 0), Lines{});
    EXPECT_EQ(lines(*block(""), 8), Lines{});

    auto m = block("0123456789");
    char buffer[16] = {};
    // Unlocked, fread locks for itself.
    EXPECT_EQ(m->fread(buffer, 4, 3), 2u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(m->GetPosition(), 10);
    EXPECT_EQ(m->GetLockCount(), 0);
    m->rewind();
    // An item size of 0 must give 0 and not a division by zero.
    EXPECT_EQ(m->fread(buffer, 0, 5), 0u);
    // The product is 0x100010000, which would wrap to 0x10000 in 32 bits. The read is bounded by
    // the ten bytes left, which do not make one whole item but still move the position to the end.
    EXPECT_EQ(m->fread(buffer, 0x10000, 0x10001), 0u);
    EXPECT_EQ(m->GetPosition(), 10);

    struct Seek {
        int from, offset, origin, result, to;
    };
    // Origins 0, 1 and 2 are the start, the current position and the end. A target past the end
    // stops at 10, while one before the start fails and leaves the position alone, as does an
    // unknown origin: from 8, -8 reaches 0 but -9 fails. Origin 2 lands on 10 with either offset.
    const Seek seeks[] = {
        {3, 5, 0, 0, 5},  {3, 50, 0, 0, 10}, {3, -1, 0, -1, 3}, {8, 5, 1, 0, 10},  {8, -8, 1, 0, 0},
        {8, -9, 1, -1, 8}, {3, 5, 2, 0, 10},  {3, -5, 2, 0, 10}, {3, 0, 7, -1, 3},
    };
    for (const Seek& s : seeks) {
        ASSERT_EQ(m->fseek(s.from, 0), 0);
        EXPECT_EQ(m->fseek(s.offset, s.origin), s.result) << s.offset << " from " << s.origin;
        EXPECT_EQ(m->GetPosition(), s.to) << s.offset << " from " << s.origin;
    }
}

// A stream buffer that cannot seek, like a pipe.
class XMemoryOneWayBuffer : public std::streambuf {
public:
    // The read pointers are set on the member, since the argument has been moved from. No seek
    // function is overridden, and those of std::streambuf report failure, which is what makes this
    // buffer one-way.
    explicit XMemoryOneWayBuffer(std::string bytes) : m_bytes(std::move(bytes))
    {
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
    }

private:
    std::string m_bytes;
};

TEST_F(XMemoryTest, StreamFormRoundTripsAndRefusesBadData)
{
    XMemory out(nullptr);
    out.XAllocate(5, 0);
    std::memcpy(out.XLock(), "hello", 5);
    out.XUnlock();
    std::ostringstream stream;
    out.StreamOut(stream);
    const std::string good = stream.str();
    // Four fixed bytes, a 4-byte length with its low byte first, then the data: 4 + 4 + 5 = 13.
    EXPECT_EQ(good, std::string("\xA7\x5A\x01\x00\x05\x00\x00\x00hello", 13));
    EXPECT_EQ(out.GetLockCount(), 0);

    // A seekable stream can tell how many bytes remain before a length is believed; a one-way
    // stream cannot. Both must give the same results.
    for (bool seekable : {true, false}) {
        auto readBack = [&](const std::string& bytes, XMemory& m) {
            if (seekable) {
                std::istringstream in(bytes);
                m.StreamIn(in);
            } else {
                XMemoryOneWayBuffer buffer(bytes);
                std::istream in(&buffer);
                m.StreamIn(in);
            }
        };
        XMemory in(nullptr);
        // Bytes that follow the block in the stream must not end up in it.
        readBack(good + "after", in);
        // StreamIn leaves the block locked once, which is why GetAddress works here without XLock.
        EXPECT_EQ(in.GetLockCount(), 1);
        EXPECT_EQ(std::string(static_cast<char*>(in.GetAddress()), size_t(in.size)), "hello");

        std::string badMagic = good;
        badMagic[1] = 0;
        std::string huge = good.substr(0, 4) + std::string("\xFF\xFF\xFF\x7F", 4) + "hello";
        std::string negative = good.substr(0, 4) + std::string("\xFF\xFF\xFF\xFF", 4) + "hello";
        // In turn: a wrong second byte, data one byte short, a header that ends inside its length,
        // a length of 0x7FFFFFFF with five bytes behind it, and a length of -1.
        for (const std::string& bad : {badMagic, good.substr(0, 12), good.substr(0, 6), huge, negative}) {
            // Old text in the parameter shows that the refusal itself empties it.
            std::strcpy(XApex::theirErrorParamString1, "stale");
            try {
                readBack(bad, in);
                ADD_FAILURE() << "accepted a bad stream of " << bad.size() << " bytes";
            } catch (ErrorType e) {
                EXPECT_EQ(e, kErrDataCorruption);
                EXPECT_STREQ(XApex::theirErrorParamString1, "");
                XApex::ClearError();
            }
        }
        // Refused streams leave the block as it was.
        EXPECT_EQ(std::string(static_cast<char*>(in.XLock()), size_t(in.size)), "hello");
        in.XUnlock();
    }
}

TEST_F(XMemoryTest, SystemTestsFilesAndFolders)
{
    EXPECT_TRUE(XSystem::DoesFileExist("\\Data\\ten.bin"));
    EXPECT_TRUE(XSystem::DoesFileExist("\\DATA\\Ten.Bin"));
    // The file test refuses a folder, and the folder test below refuses a file.
    EXPECT_FALSE(XSystem::DoesFileExist("\\Data"));
    EXPECT_TRUE(XSystem::DoesDirectoryExist("\\Data\\"));
    EXPECT_TRUE(XSystem::DoesDirectoryExist("\\Empty Folder"));
    EXPECT_FALSE(XSystem::DoesDirectoryExist("\\Data\\ten.bin"));
    EXPECT_FALSE(XSystem::DoesDirectoryExist("\\Nowhere"));
    // A path that leads out of the content root is answered with false, not with an error.
    EXPECT_FALSE(XSystem::DoesFileExist("..\\outside"));
    EXPECT_TRUE(XSystem::CheckACMAvail());
}

} // namespace
