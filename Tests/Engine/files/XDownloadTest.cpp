/*
 * Follows toy modules from listing to freeing: a module's description is read into LoadInfo
 * records, an item is built from such a record by its module, and the module is queued for freeing
 * when the last list holding it goes. The fixture builds a temporary content root, points the
 * process-wide path resolver at it and collects the trace. Tests empty the queue between steps, so
 * that its count speaks for the latest step alone. Item tables, record identifiers and GUIDs are
 * tested without the fixture.
 */
#include "Engine/files/xdownload.h"

#include "Engine/core/XStrings.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/ProgramModule.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testfiles::WriteFile;

namespace {

// A content root with the test modules installed as a toy module folder, and the art their filmstrips load.
class XDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::path toyz = m_temp / "content" / "Resource" / "Toyz";
        fs::create_directories(toyz);
        fs::create_directories(m_temp / "content" / "Resource" / "Clothes");
        // Set outright, so the modes do not depend on the umask of the process: nobody but the
        // owner may write to these folders, nor to the modules that Install copies.
        for (const char* folder : {"content", "content/Resource", "content/Resource/Toyz", "content/Resource/Clothes"})
            fs::permissions(m_temp / folder, fs::perms(0755));
        for (const char* name : {"TestBall", "NoVersion", "WrongVersion", "BadTable", "BadPack", "NoItems"})
            Install(std::string(name) + ".toy", toyz / (std::string(name) + ".toy"));
        // The toy module again under a .clo name, giving a later test a file whose folder and
        // extension disagree with the item inside.
        Install("TestBall.toy", m_temp / "content" / "Resource" / "Clothes" / "TestBall.clo");
        // The smallest art there is: a file of no groups.
        const std::string noGroups(4, '\0');
        WriteFile(m_temp / "content" / "Art" / "Sprites" / "Toyz" / "Ball" / "Ball_Away.spr", noGroups);
        WriteFile(m_temp / "content" / "Art" / "Sprites" / "Toyz" / "Bowl" / "Bowl_Away.spr", noGroups);

        platform::PathResolver& resolver = platform::ThePathResolver();
        // The resolver outlives the test, so its old roots are kept for TearDown to put back.
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(m_temp / "content", m_temp / "user");
        NewGlobals();
        XApex::theirError = XApex::lastClearedError = kErrNone;
        // The sink captures this fixture and writes to its m_trace, so TearDown must take it away
        // before the fixture is destroyed.
        platform::SetTraceSink([this](unsigned, const char* line) { m_trace += line + std::string("\n"); });
    }

    void TearDown() override
    {
        platform::SetTraceSink({});
        // The catalogue is static: records left in it would be found by the next test.
        DownloadInfo::s_DownloadedToyz.Clear();
        // Frees what the test left queued, so the next test's count starts at zero.
        XLibraryList::s_FreeDLLs();
        DeleteGlobals();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // The target name need not match the built one, which lets a test put one module's code under
    // another module's file name.
    void Install(const std::string& built, const fs::path& to)
    {
        fs::copy_file(fs::path(KOVI_TEST_MODULES) / built, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms(0755));
    }

    // Counts modules that have lost their last list but are not yet freed. A module still held by
    // a list is not counted, nor is one freed directly.
    static int Queued() { return XLibraryList::s_DLLsToFree.GetCount(); }

    testfiles::TempFolder m_temp;
    fs::path m_savedContent, m_savedUser;
    std::string m_trace;
};

// A path from the content root, written with backslashes. Records keep it in this form, as the
// DName checks show.
constexpr const char* kTestBall = "\\Resource\\Toyz\\TestBall.toy";

TEST_F(XDownloadTest, ModuleListsItsItemsFromItsStockDescription)
{
    tlvector<LoadInfo> records;
    XDownload::GetLoadInfoFromDLL(records, kLoadTypeToy, kTestBall);
    ASSERT_EQ(records.GetCount(), 2);
    const LoadInfo& main = records[0];
    EXPECT_EQ(main.id, 2101);
    // The main item's three names all differ, unlike those of the extra item below, so a mix-up
    // between the fields would show.
    EXPECT_STREQ(main.name, "Test Ball");
    EXPECT_STREQ(main.BName, "TestBall");
    EXPECT_STREQ(main.displayName, "Test Ball, the bouncy one");
    EXPECT_STREQ(main.DName, kTestBall);
    EXPECT_EQ(main.itemNumber, 0);
    EXPECT_EQ(main.flags, 1u);
    EXPECT_EQ(main.loadType, kLoadTypeToy);
    EXPECT_EQ(main.stamp, kLoadInfoStamp);

    // An extra item of the same module carries its table name in all three names.
    const LoadInfo& extra = records[1];
    EXPECT_EQ(extra.id, 2102);
    EXPECT_STREQ(extra.name, "Spare Ball");
    EXPECT_STREQ(extra.BName, "Spare Ball");
    EXPECT_STREQ(extra.displayName, "Spare Ball");
    EXPECT_STREQ(extra.DName, kTestBall);
    EXPECT_EQ(extra.itemNumber, 1);
    EXPECT_EQ(extra.flags, 0u);

    // The module let go of its list: it waits for the end of the frame.
    EXPECT_EQ(Queued(), 1);
    XLibraryList::s_FreeDLLs();

    // Its main item is listed already: a second reading adds nothing.
    XDownload::GetLoadInfoFromDLL(records, kLoadTypeToy, "\\resource\\TOYZ\\testball.toy");
    EXPECT_EQ(records.GetCount(), 2);
}

// Failures come in two forms. A wrong or absent version escapes as an exception with the path as
// its parameter, while a damaged table is handled inside and can be seen only in lastClearedError.
// The other cases raise nothing. After each case the records must still be empty, so a refused
// module leaves none of its items behind.
TEST_F(XDownloadTest, BrokenModulesAreRefusedAndTheGoodOneStillLoads)
{
    struct Case {
        const char* path;
        ErrorType raised;  // by the loader, with the path as detail
        ErrorType cleared; // handled inside
    };
    const Case cases[] = {
        {"\\Resource\\Toyz\\NoVersion.toy", kErrIncompatibleVersion, kErrNone},
        {"\\Resource\\Toyz\\WrongVersion.toy", kErrIncompatibleVersion, kErrNone},
        {"\\Resource\\Toyz\\BadTable.toy", kErrNone, kErrDataCorruption},
        {"\\Resource\\Toyz\\BadPack.toy", kErrNone, kErrNone},
        {"\\Resource\\Toyz\\NoItems.toy", kErrNone, kErrNone},
        {"\\Resource\\Toyz\\Missing.toy", kErrNone, kErrNone},
        // A toy in a clothing module.
        {"\\Resource\\Clothes\\TestBall.clo", kErrNone, kErrNone},
    };
    tlvector<LoadInfo> records;
    for (const Case& c : cases) {
        // The value lasts from call to call, so without this reset an earlier case could satisfy a
        // later check.
        XApex::lastClearedError = kErrNone;
        try {
            XDownload::GetLoadInfoFromDLL(records, kLoadTypeToy, c.path);
            // Reached only when nothing was thrown, so a case that should raise an error fails
            // here.
            EXPECT_EQ(c.raised, kErrNone) << c.path;
        } catch (ErrorType e) {
            EXPECT_EQ(e, c.raised) << c.path;
            EXPECT_STREQ(XApex::theirErrorParamString1, c.path);
            // The raised error is global state and would otherwise still be set for the next case.
            XApex::ClearError();
        }
        if (c.cleared != kErrNone) {
            EXPECT_EQ(XApex::lastClearedError, c.cleared) << c.path;
        }
        EXPECT_EQ(records.GetCount(), 0) << c.path;
        XLibraryList::s_FreeDLLs();
    }
    XDownload::GetLoadInfoFromDLL(records, kLoadTypeToy, kTestBall);
    EXPECT_EQ(records.GetCount(), 2);
}

TEST_F(XDownloadTest, ItemsAreBuiltByTheirModuleAndKeepItLoaded)
{
    // DLLNew looks the path and item number up in this catalogue, so the module has to be listed
    // before an item can be built.
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kTestBall);
    // The listing has queued the module once. Emptying the queue here lets the zero below show
    // that the new item holds its module.
    XLibraryList::s_FreeDLLs();

    XDownload* item = XDownload::DLLNew(kLoadTypeToy, "\\RESOURCE\\toyz\\TestBall.toy", 1);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetLibraryList(), nullptr);
    HINSTANCE module = item->GetLibraryList()->GetInstanceList()[0];
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->FindResource("about", "txt"));
    EXPECT_EQ(Queued(), 0);
    // The item owned the last list naming the module, so deleting it moves the count from 0 to 1.
    delete item;
    EXPECT_EQ(Queued(), 1);
    XLibraryList::s_FreeDLLs();

    // A filmstrip item holds no list: its module goes as soon as the art is in.
    XDownload* strip = XDownload::DLLNew(kLoadTypeFilmstrip, kTestBall, 0);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(static_cast<Kovi5Filmstrip*>(strip)->IsLoaded());
    EXPECT_EQ(strip->GetLibraryList(), nullptr);
    EXPECT_EQ(Queued(), 1);
    delete strip;

    // Not in the catalogue.
    EXPECT_EQ(XDownload::DLLNew(kLoadTypeToy, kTestBall, 2), nullptr);
    EXPECT_NE(m_trace.find("#### ERROR: DownloadInfo::FindLoadInfo(\\Resource\\Toyz\\TestBall.toy/2) failed"),
              std::string::npos);
    // Path and number are both listed as a toy, so it is the load type alone that makes this call
    // return null.
    EXPECT_EQ(XDownload::DLLNew(kLoadTypeArea, kTestBall, 0), nullptr);

    // In the catalogue, but the module has no factory: it is freed at once.
    LoadInfo noItems(-1, "NoItems");
    SafeStringCopy(noItems.DName, "\\Resource\\Toyz\\NoItems.toy", sizeof noItems.DName);
    // The constructor leaves the item number at -1, which would not match the 0 asked for below.
    noItems.itemNumber = 0;
    DownloadInfo::s_DownloadedToyz.Append(noItems);
    // TestBall's module is still queued from the filmstrip. With the queue emptied, the zero below
    // shows that NoItems was freed without passing through it.
    XLibraryList::s_FreeDLLs();
    EXPECT_EQ(XDownload::DLLNew(kLoadTypeToy, noItems.DName, 0), nullptr);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(XDownloadTest, AnItemIsBuiltFromTheModuleItsRecordNames)
{
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kTestBall);
    XLibraryList::s_FreeDLLs();
    // Another module whose name differs only in letter case: the catalogue's lookup ignores case, the folder not.
    const fs::path toyz = m_temp / "content" / "Resource" / "Toyz";
    // In a folder that tells letter case apart this adds a second file beside TestBall.toy instead
    // of replacing it.
    Install("NoItems.toy", toyz / "TESTBALL.toy");

    XDownload* item = XDownload::DLLNew(kLoadTypeToy, "\\Resource\\Toyz\\TESTBALL.toy", 0);
    ASSERT_NE(item, nullptr);
    // The path asked for is spelled exactly like the second file, yet the item must come from the
    // file its record names. The second file could not have built it, having no factory.
    EXPECT_EQ(item->GetLibraryList()->GetInstanceList()[0]->Path(), fs::canonical(toyz / "TestBall.toy"));
    delete item;
}

// Reports the version the loader expects, so a registered module gets past the check that
// WrongVersion.toy fails.
uint32_t BuiltInVersion() { return platform::kModuleInterfaceVersion; }

// Owns the list it is given. The default reading needs the list, so it is deleted only afterwards;
// without the delete the module would never be let go.
int BuiltInGetLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list)
{
    const bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);
    delete list;
    return added;
}

// The pack of a module whose base name is `baseName`, offering items (name, class ID), made with our content tool.
std::vector<uint8_t> ItemPack(const fs::path& work, const std::string& baseName,
                              const std::vector<std::pair<std::string, int>>& items)
{
    const fs::path folder = work / ("pack " + baseName);
    // Files left by an earlier pack of the same base name would otherwise end up in this one.
    fs::remove_all(folder);
    // String 1000 is the main item's name and 1001 the module's base name. With no items, at(0)
    // throws, as a pack here needs a main item.
    WriteFile(folder / "strings.txt", "1000\t" + items.at(0).first + "\n1001\t" + baseName + "\n");
    std::vector<std::string> command = {KOVI_CONTENT_TOOL, "item-table", (folder / "#1003.RCDATA").string()};
    // Items enter the table in the order given: the first is the main item, and itemNumber later
    // follows the same order.
    for (const auto& [name, id] : items) command.insert(command.end(), {name, std::to_string(id), "0"});
    EXPECT_EQ(testfiles::RunProgram(command), 0);
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", folder.string(), (work / (baseName + ".pak")).string()}), 0);
    return testfiles::ReadFile(work / (baseName + ".pak"));
}

// The main item decides whether a module is listed at all. Class ID 14999 still counts as a toy
// and 15000 as clothing, so the packs sit on both sides of the boundary. Hat.clo lists 15000 and
// its extra 2201, while the same pack as Hat.toy lists nothing, not even the extra that is a toy.
// The mixed case of ".CLO" and ".Toy" shows that the extension is matched in any letter case.
TEST_F(XDownloadTest, ToyAndClothingModulesListOnlyTheirOwnKindOfMainItem)
{
    const std::vector<uint8_t> hat = ItemPack(m_temp.Path(), "Hat", {{"Hat", 15000}, {"Ball In Hat", 2201}});
    const std::vector<uint8_t> ball = ItemPack(m_temp.Path(), "Ball", {{"Ball", 14999}, {"Cap", 15001}, {"Bell", 2202}});
    struct Case {
        const char* module;
        // Only a reference, so the packs made above must outlive the table.
        const std::vector<uint8_t>& pack;
        std::vector<int16_t> listed;
    };
    const Case cases[] = {
        {"\\Resource\\Toyz\\Hat.toy", hat, {}},
        {"\\Resource\\Clothes\\Hat.clo", hat, {15000, 2201}},
        {"\\Resource\\Clothes\\Ball.CLO", ball, {}},
        // Extra items are not held to the module's kind.
        {"\\Resource\\Toyz\\Ball.Toy", ball, {14999, 15001, 2202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        const std::string path = c.module;
        // Modules are registered by file name without a folder: "\Resource\Clothes\Hat.clo"
        // becomes "Hat.clo".
        const std::string file = path.substr(path.rfind('\\') + 1);
        // No such file is in the content root: these two functions and the pack are the whole
        // module.
        platform::StaticModuleRegistration registration(platform::StaticModule{
            file,
            {{"GetDLLVersion", reinterpret_cast<void*>(&BuiltInVersion)},
             {"GetLoadInfo", reinterpret_cast<void*>(&BuiltInGetLoadInfo)}},
            c.pack});
        tlvector<LoadInfo> records;
        XDownload::GetLoadInfoFromDLL(records, kLoadTypeToy, c.module);
        // Asserted, because the loop below uses the record count to index the expected IDs.
        ASSERT_EQ(records.GetCount(), int(c.listed.size()));
        for (int k = 0; k < records.GetCount(); ++k) {
            EXPECT_EQ(records[k].id, c.listed[k]);
            EXPECT_EQ(records[k].itemNumber, k);
            EXPECT_STREQ(records[k].DName, c.module);
        }
        XLibraryList::s_FreeDLLs();
    }

    // A second module whose main item has a class ID already listed adds nothing.
    const std::vector<uint8_t> twin = ItemPack(m_temp.Path(), "Twin", {{"Twin", 2101}});
    platform::StaticModuleRegistration registration(platform::StaticModule{
        "Twin.toy",
        {{"GetDLLVersion", reinterpret_cast<void*>(&BuiltInVersion)},
         {"GetLoadInfo", reinterpret_cast<void*>(&BuiltInGetLoadInfo)}},
        twin});
    tlvector<LoadInfo> records;
    XDownload::GetLoadInfoFromDLL(records, kLoadTypeToy, kTestBall);
    XDownload::GetLoadInfoFromDLL(records, kLoadTypeToy, "\\Resource\\Toyz\\Twin.toy");
    EXPECT_EQ(records.GetCount(), 2);
}

// The toy name is what follows "Sprite_" in the class name: "Sprite_Bowl" leads to
// Bowl/Bowl_Away.spr, written by SetUp. "Sprite_Cup" has the prefix but no art, and "Bowl" lacks
// the prefix, so both fail, as do an empty and a null name.
TEST_F(XDownloadTest, FilmstripArtIsFoundByTheToyName)
{
    struct Case {
        const char* className;
        bool loaded;
    };
    const Case cases[] = {{"Sprite_Bowl", true}, {"Sprite_Ball", true}, {"Sprite_Cup", false},
                          {"Bowl", false},       {"", false},           {nullptr, false}};
    for (const Case& c : cases) {
        // Opened anew for each case, since the list that receives it ends with the module being
        // freed.
        HINSTANCE module = LoadedModule::OpenEmbedded(GetProgramModule()->Pack().Data(), "art module");
        const char* name = c.className ? c.className : "null";
        if (c.loaded) {
            // The list is handed over for good. The callee disposes of it, also when it throws, so
            // the test must not delete it.
            Kovi5Filmstrip* strip = XDownload::GetFilmstripFromDLL(c.className, new XLibraryListSmall(module));
            ASSERT_NE(strip, nullptr);
            EXPECT_TRUE(strip->IsLoaded()) << name;
            delete strip;
        } else {
            // Missing art is the memory block's error.
            EXPECT_THROW(XDownload::GetFilmstripFromDLL(c.className, new XLibraryListSmall(module)), ErrorType) << name;
            EXPECT_EQ(XApex::theirError, kErrAssetNotFound) << name;
            XApex::ClearError();
        }
        // Both the given list and the filmstrip's copy are gone.
        EXPECT_EQ(Queued(), 1);
        XLibraryList::s_FreeDLLs();
    }
}

TEST_F(XDownloadTest, ResourceTagIsStringTwelveHundredTwo)
{
    // Loaded without a list, so nothing queues this module and the test frees it itself.
    HINSTANCE module = CShlGlobals::LoadAndCheckLibrary(kTestBall, false);
    ASSERT_NE(module, nullptr);
    char tag[50] = "stale";
    EXPECT_EQ(XDownload::s_GetResourceTag(module, tag, sizeof tag), tag);
    EXPECT_STREQ(tag, "testball");
    // Five bytes hold four characters and the terminator, so "testball" is cut to "test".
    char small[5];
    EXPECT_STREQ(XDownload::s_GetResourceTag(module, small, sizeof small), "test");
    LoadedModule::Free(module);

    // The old text shows that a module without the string empties the buffer, so a caller who
    // ignores the null result does not read the previous tag.
    std::strcpy(tag, "stale");
    EXPECT_EQ(XDownload::s_GetResourceTag(GetProgramModule(), tag, sizeof tag), nullptr);
    EXPECT_STREQ(tag, "");
    EXPECT_EQ(XDownload::s_GetResourceTag(nullptr, tag, sizeof tag), nullptr);
}

TEST(ItemTable, OnlyWhollyPresentTablesAreRead)
{
    // Builds a table of a 4-byte count and 72-byte entries, with the name at offset 32, the class
    // ID at 64 and the flags at 68. The count is passed apart from the real number of entries so
    // that the two can disagree.
    auto table = [](int32_t count, size_t entries) {
        std::vector<uint8_t> bytes(4 + 72 * entries);
        std::memcpy(bytes.data(), &count, 4);
        for (size_t k = 0; k < entries; ++k) {
            uint8_t* e = bytes.data() + 4 + 72 * k;
            std::memset(e + 32, 'n', 32); // a name that fills its field, with no terminator
            int32_t id = int32_t(3000 + k), flags = int32_t(k);
            std::memcpy(e + 64, &id, 4);
            std::memcpy(e + 68, &flags, 4);
        }
        return bytes;
    };
    tlvector<XItemTableEntry> entries;
    std::vector<uint8_t> two = table(2, 2);
    XDownload::ReadItemTable(two.data(), two.size(), entries);
    ASSERT_EQ(entries.GetCount(), 2);
    // The name fills its 32 bytes in the table, so the entry read must supply its own terminator
    // or this string would run on past the field.
    EXPECT_EQ(std::string(entries[1].name), std::string(32, 'n'));
    EXPECT_EQ(entries[1].classID, 3001);
    EXPECT_EQ(entries[1].flags, 1u);

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> extraByte = table(1, 1);
    extraByte.push_back(0);
    // The length must fit the count in both directions. Three entries need 4 + 3 * 72 = 220 bytes
    // but two give 148; one entry needs 76, so 148 is too long and so is 77.
    const Bad bad[] = {
        {"empty", {}},
        {"cut in the count", {1, 0}},
        {"no entries", table(0, 0)},
        {"count above the entries", table(3, 2)},
        {"count below the entries", table(1, 2)},
        {"negative count", table(-1, 1)},
        {"a byte after the entries", extraByte},
    };
    for (const Bad& b : bad) {
        EXPECT_THROW(XDownload::ReadItemTable(b.bytes.data(), b.bytes.size(), entries), ErrorType) << b.what;
        EXPECT_EQ(XApex::theirError, kErrDataCorruption) << b.what;
        XApex::ClearError();
    }
}

TEST(LoadInfoRecord, SessionIdentifiersAvoidLiveSprites)
{
    EXPECT_EQ(LoadInfo(-1, "x").id, -1);
    // 65535 turns into -1 as a 16-bit number, and -1 is kept as it is instead of being replaced by
    // a free ID.
    EXPECT_EQ(LoadInfo(int16_t(65535), "x").id, -1);
    VrelSprite sprite;
    // While this sprite is live its ID is taken, so a record that asks for 1000 gets 1001.
    sprite.SetSessionID(1000);
    g_Oberon.AddVrel(sprite);
    LoadInfo info(1000, "Rex");
    // The ID was settled in the constructor, so the sprite can go now. It must go before the test
    // ends, as g_Oberon is global and the sprite local.
    g_Oberon.RemVrel(sprite);
    EXPECT_EQ(info.id, 1001);
    EXPECT_STREQ(info.BName, "Rex");
    EXPECT_EQ(info.itemNumber, -1);
    EXPECT_FALSE(info.guid.IsValid());
}

TEST(XGUIDTest, NewIdentifiersAreNeverNilAndDiffer)
{
    // Both start out equal to the invalid ID, so the checks below mean something only after
    // Generate has succeeded.
    XGUID a, b;
    EXPECT_EQ(a, XGUID::c_InvalidID);
    ASSERT_TRUE(a.Generate());
    ASSERT_TRUE(b.Generate());
    EXPECT_NE(a, XGUID::c_InvalidID);
    EXPECT_NE(a, b);
}

} // namespace
