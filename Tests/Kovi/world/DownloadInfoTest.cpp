/*
 * Tests the catalogue of installed modules: how records are found and named, how the lists are
 * sorted, and which files are left out. DownloadInfoTest puts hand-made records straight into the
 * static lists, which suits lookups; the catalogue fixture installs module files and lets
 * DownloadInfo::LoadAll build the lists from them. The lists are shared by the whole process, so
 * tests that fill them by hand also clear them. Find functions answer null for a missing record,
 * while their Get counterparts throw an ErrorType and leave the details in XApex.
 */
#include "Kovi/world/DownloadInfo.h"

#include "CatalogueFixture.h"
#include "Engine/core/XStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::ModuleSpec;
namespace fs = std::filesystem;

// Builds a record as a module listing would, without a module. The constructor gets -1 as a
// placeholder and the wanted ID is set after it; both texts are cut to the size of their fields.
LoadInfo Item(int16_t id, const char* baseName, const char* shown, const char* path, int item, ELoadType type)
{
    LoadInfo info(-1, baseName);
    info.id = id;
    SafeStringCopy(info.displayName, shown, sizeof info.displayName);
    SafeStringCopy(info.DName, path, sizeof info.DName);
    info.itemNumber = item;
    info.loadType = type;
    return info;
}

// Two records share the base name "Ball" but differ in load type, and the two toys share a module
// path but differ in item number. A lookup that ignores either part would find the wrong record.
class DownloadInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DownloadInfo::s_DownloadedToyz.Append(
            Item(2101, "Ball", "Red Ball", "\\Resource\\Toyz\\Kovi Toys.toy", 0, kLoadTypeToy));
        DownloadInfo::s_DownloadedToyz.Append(
            Item(2102, "Block", "Wood Block", "\\Resource\\Toyz\\Kovi Toys.toy", 1, kLoadTypeToy));
        DownloadInfo::s_DownloadedToyz.Append(
            Item(2103, "Ball", "Ball Strip", "\\Resource\\Toyz\\Strips.toy", 0, kLoadTypeFilmstrip));
        DownloadInfo::s_DownloadedKovi.Append(Item(1, "Patch", "Patch the Dog", "\\Resource\\Ruvo\\Patch.dog", 0,
                                                   kLoadTypeDog));
    }
    void TearDown() override
    {
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedKovi.Clear();
    }
};

TEST_F(DownloadInfoTest, MatchesFindTheirRecords)
{
    struct Case {
        const char* what;
        // Held by reference so that the matchers keep their derived type; a copy as _Match would
        // lose it. They are named locals below and outlive the table.
        const DownloadInfo::_Match& match;
        int16_t found; // -1 for none
    };
    const DownloadInfo::_MatchByClassID byId(2102), byMissingId(2200);
    // Base names must match in full and in letter case, while a module path ignores letter case
    // and also needs the right item number.
    const DownloadInfo::_MatchByName byName("Block"), byNameOtherCase("block"), byNamePrefix("Blo");
    const DownloadInfo::_MatchByDLL byDll("\\RESOURCE\\toyz\\kovi toys.TOY", 1), byDllOtherItem(
                                                                                    "\\Resource\\Toyz\\Kovi Toys.toy", 2),
        byDllOtherModule("\\Resource\\Toyz\\Kovi Toys.clo", 0);
    const Case cases[] = {
        {"class ID", byId, 2102},
        {"missing class ID", byMissingId, -1},
        {"base name", byName, 2102},
        {"base name in other letter case", byNameOtherCase, -1},
        {"start of a base name", byNamePrefix, -1},
        {"module path in other letter case", byDll, 2102},
        {"item the module does not have", byDllOtherItem, -1},
        {"other module", byDllOtherModule, -1},
    };
    for (const Case& c : cases) {
        LoadInfo const* info = DownloadInfo::s_DownloadedToyz.FindLoadInfo(c.match);
        EXPECT_EQ(info ? info->id : -1, c.found) << c.what;
    }
    // Each list is searched by the kinds it holds.
    EXPECT_NE(DownloadInfo::FindLoadInfo(kLoadTypeCat, DownloadInfo::_MatchByName("Patch")), nullptr);
    // The type picks the list here and does not filter inside it: asking for a cat finds Patch, a
    // dog, because dogs and cats share one list. An area lookup goes to another list and finds
    // nothing.
    EXPECT_EQ(DownloadInfo::FindLoadInfo(kLoadTypeArea, DownloadInfo::_MatchByName("Patch")), nullptr);
}

TEST_F(DownloadInfoTest, DisplayNamesComeFromTheRecordOfThatType)
{
    // Toys and filmstrips share a list, so the type has to decide between the two "Ball" records.
    // kLoadTypeNone accepts any type. Without a match the name asked for comes back unchanged, as
    // for Patch as a cat, and a null name gives an empty text.
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Ball", kLoadTypeToy), "Red Ball");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Ball", kLoadTypeFilmstrip), "Ball Strip");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Patch", kLoadTypeDog), "Patch the Dog");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Patch", kLoadTypeNone), "Patch the Dog");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Patch", kLoadTypeCat), "Patch");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Hoop", kLoadTypeToy), "Hoop");
    EXPECT_STREQ(DownloadInfo::GetDisplayName(nullptr, kLoadTypeToy), "");
}

TEST_F(DownloadInfoTest, ARecordReadFromAFileShowsTheCataloguesCurrentName)
{
    // The stored display name is out of date on purpose: reading must replace it with the name the
    // catalogue holds now.
    LoadInfo stored = Item(2101, "Ball", "Old Name", "\\Resource\\Toyz\\Kovi Toys.toy", 0, kLoadTypeToy);
    std::stringstream file;
    stored.StreamOut(file);
    LoadInfo read;
    read.StreamIn(file);
    EXPECT_STREQ(read.displayName, "Red Ball");

    // No area called "Ball" is listed, so the base name is shown and not the stored "Old Name".
    // Using the same stream again also requires the first read to have consumed exactly one
    // record.
    stored.loadType = kLoadTypeArea;
    stored.StreamOut(file);
    read.StreamIn(file);
    EXPECT_STREQ(read.displayName, "Ball");
}

// The installed content of the catalogue tests: two dog breeds (one flagged to go last), a cat breed, a toy
// module with two items, a clothing module, two scenes and a user-made scene beside them.
class CatalogueContentTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the Install calls below build on what it prepares.
        CatalogueTest::SetUp();
        Install({"Resource/Ruvo", "Hound.dog", "Hound", {{"Hound", 1}}});
        // Its display name would sort it first; its flag puts it last.
        Install({"Resource/Ruvo", "Aardwolf.dog", "Aardwolf", {{"Aardwolf", 2, DownloadInfo::kBreedLastFlag}}});
        // Its display name sorts before the dogs' names; dogs still come first.
        Install({"Resource/Mauk", "Tabby.cat", "Abyssinian Tabby", {{"Tabby", 3}}});
        Install({"Resource/Toyz", "Balls.toy", "", {{"Ball", 2101}, {"Spare Ball", 2102}}});
        Install({"Resource/Clothes", "Hat.clo", "", {{"Hat", 15001}}});
        Install({"Resource/Area", "Yard.env", "", {{"Yard", 5001}}});
        Install({"Resource/Area", "attic.env", "", {{"attic", 5002}}});
        // A scene file of the editor whose name a built-in module also answers to: were it loaded as a module,
        // that module would list it.
        Install({"Resource/Area", "My Room.env", "", {{"My Room", 5003}}});
        PutUserArea("My Room.env");
        // A file that is neither: the loader refuses it.
        PutOnDisk("Resource/Area", "Notes.env", "not a module");
    }
};

TEST_F(CatalogueContentTest, EachRunModeListsItsBreedsAndEveryListIsSorted)
{
    struct Case {
        int runMode;
        std::vector<std::string> breeds;
    };
    const Case cases[] = {
        {CShlGlobals::kRunModeMauk, {"Tabby"}},
        {CShlGlobals::kRunModeRuvo, {"Hound", "Aardwolf"}},
        {CShlGlobals::kRunModeKovi, {"Hound", "Tabby", "Aardwolf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runMode);
        // LoadAll runs once for each mode on the same static lists, so it has to replace their
        // contents; the equal counts on each round would fail if it added to them.
        Get_ShlGlobals()->mRunMode = c.runMode;
        DownloadInfo::LoadAll();
        EXPECT_EQ(BaseNames(DownloadInfo::s_DownloadedKovi), c.breeds);
        std::vector<int> toys;
        for (const LoadInfo& info : DownloadInfo::s_DownloadedToyz) toys.push_back(info.id);
        // Clothes are kept in the toy list, which is why the hat's 15001 leads it.
        EXPECT_EQ(toys, (std::vector<int>{15001, 2102, 2101})) << "class IDs, highest first";
        EXPECT_EQ(BaseNames(DownloadInfo::s_DownloadedArea), (std::vector<std::string>{"attic", "Yard"}))
            << "by name, letter case ignored";
        // The user-made scene is listed apart, and the module list above must not contain it.
        ASSERT_EQ(DownloadInfo::s_DownloadedUserArea.GetCount(), 1);
        EXPECT_EQ(DownloadInfo::s_DownloadedUserArea.GetUserAreaName(0), "My Room");
        // After loading, each of these lists holds no spare room: its capacity is cut to its
        // count.
        for (const DownloadInfo* list :
             {&DownloadInfo::s_DownloadedToyz, &DownloadInfo::s_DownloadedKovi, &DownloadInfo::s_DownloadedArea})
            EXPECT_EQ(list->GetCapacity(), list->GetCount());
    }
    // Works because the last mode in the table lists both species; after the first mode alone
    // breed 1 would be missing.
    EXPECT_EQ(DownloadInfo::FindBreedClassLoadInfo(3)->loadType, kLoadTypeCat);
    EXPECT_EQ(DownloadInfo::FindBreedClassLoadInfo(1)->loadType, kLoadTypeDog);
}

TEST_F(CatalogueContentTest, AWatcherRefreshAddsANewModuleAndTheListsAreSortedAgain)
{
    DownloadInfo::LoadAll();
    Install({"Resource/Toyz", "Kite.toy", "", {{"Kite", 9000}}});
    DownloadInfo::s_DownloadedToyz.FindDownloadedFile("\\Resource\\Toyz", "Kite.toy", kLoadTypeToy);
    // The new record lands behind the three already there, at index 3, whatever its ID. The lists
    // are out of order until SortAndCheckLists has run, which then moves 9000 to second place
    // behind 15001.
    EXPECT_EQ(DownloadInfo::s_DownloadedToyz[3].id, 9000);
    DownloadInfo::SortAndCheckLists();
    EXPECT_EQ(DownloadInfo::s_DownloadedToyz[0].id, 15001);
    EXPECT_EQ(DownloadInfo::s_DownloadedToyz[1].id, 9000);
}

TEST(UserAreaHead, OnlyTheEditorsExactHeadCounts)
{
    std::ostringstream good;
    StreamOutUserAreaHead(good);
    const std::string head = good.str();
    // Four bytes of version, four of signature length, then the signature without a closing zero.
    // The cases below rely on these offsets: the low byte of the version is at 3, that of the
    // length at 4.
    ASSERT_EQ(head.size(), 8 + std::strlen(kUserAreaSignature));

    // Changes one byte in a copy, so each case differs from a valid head in a known place and
    // fails for that reason.
    auto withByte = [&](size_t at, char value) {
        std::string bytes = head;
        bytes[at] = value;
        return bytes;
    };
    // The length is raised together with the text, so this head agrees with itself and can be
    // refused only for not being the exact signature.
    std::string longer = head + "!";
    longer[4] = char(kUserAreaSignatureLength + 1);
    std::string huge = head;
    // These bytes make the length 2147483647. The check has to turn it down by comparing, without
    // trying to make room for that much.
    huge.replace(4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // Data after the head does not matter, so the head alone and the head with more behind it both
    // count. In the code module row the literal is split after \x7F because E is a hex digit and
    // would be read as part of the escape.
    const Case cases[] = {
        {"the head alone", head, true},
        {"the head and the editor's data", head + std::string(4096, '\x7F'), true},
        {"another version", withByte(3, 0x04), false},
        {"the version in the other byte order", withByte(0, 0x05).replace(3, 1, 1, '\0'), false},
        {"a signature in other letter case", withByte(8, 'k'), false},
        {"a longer signature", longer, false},
        {"a length far beyond the file", huge, false},
        {"a file cut in the signature", head.substr(0, head.size() - 1), false},
        {"a file cut in the version", head.substr(0, 3), false},
        {"a code module", std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(64, '\0'), false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        EXPECT_EQ(DownloadInfo::IsValidUserArea(in), c.valid) << c.what;
    }
}

TEST(BreedOrder, AFlaggedBreedGoesLastThenDogsBeforeCatsThenByShownName)
{
    DownloadInfo& breeds = DownloadInfo::s_DownloadedKovi;
    breeds.Clear();
    auto add = [&](int16_t id, ELoadType type, const char* shown, uint32_t flags) {
        // Append returns the record inside the list; the reference is used at once, before a
        // further Append could move the records.
        LoadInfo& info = breeds.Append(Item(id, "b", shown, "", 0, type));
        info.flags = flags;
    };
    add(1, kLoadTypeCat, "aa cat, flagged", DownloadInfo::kBreedLastFlag);
    add(2, kLoadTypeCat, "Zz cat", 0);
    // The extra bit shows that the flag is tested as a mask and not by equality; likewise 0x10 on
    // the dog added last must not count as the flag.
    add(3, kLoadTypeDog, "zz dog, flagged", DownloadInfo::kBreedLastFlag | 0x1);
    add(4, kLoadTypeCat, "ab cat", 0);
    add(5, kLoadTypeDog, "Zz dog", 0);
    add(6, kLoadTypeDog, "AA dog, flagged", DownloadInfo::kBreedLastFlag);
    add(7, kLoadTypeDog, "mm dog", 0x10);
    DownloadInfo::SortAndCheckLists();
    std::vector<int> order;
    for (const LoadInfo& info : breeds) order.push_back(info.id);
    // Unflagged dogs come first (7, 5), then unflagged cats (4, 2), by shown name with letter case
    // ignored: "mm" before "Zz". Among the flagged ones the species no longer counts and the name
    // alone decides, so the cat "aa cat" (1) stands before the dogs "AA dog" (6) and "zz dog" (3).
    EXPECT_EQ(order, (std::vector<int>{7, 5, 4, 2, 1, 6, 3}));
    breeds.Clear();
}

TEST_F(DownloadInfoTest, GetFailsWithTheSystemsErrorsWhereFindGivesNull)
{
    struct Case {
        const char* what;
        std::function<const LoadInfo&()> get;
        ErrorType error;
        const char* detail;
    };
    // The lambdas state their return type because a deduced one would drop the reference and
    // return a copy. A lookup by breed ID fails with kErrResourceNotFound and the number as
    // detail, a lookup by name with kErrFileNotFound and the name.
    const Case cases[] = {
        {"a breed ID not listed", []() -> const LoadInfo& { return DownloadInfo::GetBreedClassLoadInfo(77); },
         kErrResourceNotFound, "77"},
        {"a negative breed ID", []() -> const LoadInfo& { return DownloadInfo::GetBreedClassLoadInfo(-5); },
         kErrResourceNotFound, "-5"},
        {"a toy's class ID asked for as a breed",
         []() -> const LoadInfo& { return DownloadInfo::GetBreedClassLoadInfo(2101); }, kErrResourceNotFound, "2101"},
        {"a needed scene that is missing",
         []() -> const LoadInfo& { return DownloadInfo::GetClassLoadInfo(kLoadTypeArea, "Family Room"); },
         kErrFileNotFound, "Family Room"},
        {"a breed of the other species",
         []() -> const LoadInfo& { return DownloadInfo::GetClassLoadInfo(kLoadTypeCat, "Patch"); }, kErrFileNotFound,
         "Patch"},
        {"a name in other letter case",
         []() -> const LoadInfo& { return DownloadInfo::GetClassLoadInfo(kLoadTypeToy, "block"); }, kErrFileNotFound,
         "block"},
        {"a load type with no list",
         []() -> const LoadInfo& { return DownloadInfo::GetClassLoadInfo(ELoadType(7), "Ball"); }, kErrFileNotFound,
         "Ball"},
    };
    for (const Case& c : cases) {
        try {
            c.get();
            // Reached only when the lookup returned a record instead of throwing.
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (ErrorType e) {
            EXPECT_EQ(e, c.error) << c.what;
            EXPECT_STREQ(XApex::theirErrorParamString1, c.detail) << c.what;
            // The error state is static, so it is cleared before the next case; otherwise a detail
            // left over could pass for a new one.
            XApex::ClearError();
        }
    }
    EXPECT_EQ(DownloadInfo::FindBreedClassLoadInfo(77), nullptr);
    EXPECT_EQ(DownloadInfo::GetBreedClassLoadInfo(1).id, 1);
    EXPECT_EQ(DownloadInfo::GetClassLoadInfo(kLoadTypeDog, "Patch").id, 1);
    EXPECT_EQ(DownloadInfo::GetClassLoadInfo(kLoadTypeNone, "Patch").id, 1);
    // "Ball" as a filmstrip must give 2103 and not the toy 2101, which stands earlier in the same
    // list.
    EXPECT_EQ(DownloadInfo::GetClassLoadInfo(kLoadTypeFilmstrip, "Ball").id, 2103);

    // With no breeds at all the same error.
    DownloadInfo::s_DownloadedKovi.Clear();
    EXPECT_THROW(DownloadInfo::GetBreedClassLoadInfo(1), ErrorType);
    // The error is both thrown and kept in XApex, so it has to be cleared even though the
    // exception was caught.
    EXPECT_EQ(XApex::theirError, kErrResourceNotFound);
    XApex::ClearError();
}

// Modules the platform refuses: no version export, another version, a file others may write. Each is traced
// and left out, and the listing goes on.
TEST_F(CatalogueTest, RefusedModulesAreTracedAndLeftOut)
{
    const fs::path toyz = Content() / "Resource" / "Toyz";
    // The first two modules get proper modes, so that nothing but their version can be the reason
    // for refusal. TestBall is the reverse: a good module whose file others may write to.
    for (const char* name : {"NoVersion", "WrongVersion", "TestBall"})
        fs::copy_file(fs::path(KOVI_TEST_MODULES) / (std::string(name) + ".toy"), toyz / (std::string(name) + ".toy"));
    for (const char* name : {"NoVersion", "WrongVersion"})
        fs::permissions(toyz / (std::string(name) + ".toy"), fs::perms(0755));
    fs::permissions(toyz / "TestBall.toy", fs::perms(0777));

    EXPECT_NO_THROW(DownloadInfo::LoadAll());
    EXPECT_EQ(DownloadInfo::s_DownloadedToyz.GetCount(), 0);
    // Refusals are handled inside LoadAll: it does not throw, and it leaves no error behind for
    // later code to stumble over.
    EXPECT_EQ(XApex::theirError, kErrNone);
    for (const char* traced : {"NoVersion.toy not listed (error 10)", "WrongVersion.toy not listed (error 10)",
                               "TestBall.toy"})
        EXPECT_NE(m_trace.find(traced), std::string::npos) << traced << "\n" << m_trace;

    // Made safe, the same module is listed.
    fs::permissions(toyz / "TestBall.toy", fs::perms(0755));
    // Nothing but the mode has changed, so listing both of the module's items now shows that the
    // mode was the reason before, and that an earlier refusal is not remembered.
    DownloadInfo::LoadAll();
    EXPECT_EQ(BaseNames(DownloadInfo::s_DownloadedToyz), (std::vector<std::string>{"Spare Ball", "TestBall"}));
}

} // namespace
