// Toys kept across a restart: toys of a built-in module and of our real toy module, one of them inside a
// container toy in an area, saved at shutdown, the world torn down and started again on the same settings file.
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Support/AudioBackendChoice.h"
#include "WorldFixture.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace worldtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBoxModule = "\\Resource\\Toyz\\TestBox.toy";
constexpr const char* kOurToys = "\\Resource\\Toyz\\Kovi Toys.toy";

// A toy that holds other toys, as containers do: its host opens once the world has it.
class HostRestartTestBox : public ToySprite {
public:
    void InitToyHostStuff() override { InitHost(eOpenAll, false, 0); }
};

uint32_t BoxVersion() { return platform::kModuleInterfaceVersion; }

int BoxGetLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list)
{
    const bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);
    delete list;
    return added;
}

// Item 0 is the box, item 1 a plain toy.
XDownload* BoxGetSprite(LoadInfo const& info, XLibraryList* list)
{
    ToySprite* toy = info.itemNumber == 0 ? new HostRestartTestBox : new ToySprite;
    toy->InitDownload(info, list);
    return toy;
}

// An area that starts as the world starts it: registered, opened and given back what it held.
class StartingArea : public TestArea {
public:
    using TestArea::TestArea;
    void RealInitArea() override { Area::RealInitArea(); }
};

// An area whose ground takes holes everywhere: the holes it makes are real, and the test deletes them.
class DiggableArea : public StartingArea {
public:
    using StartingArea::StartingArea;
    Sprite_Hole* MakeHoleHere(const XPoint& p) const override
    {
        auto hole = std::make_unique<Sprite_Hole>();
        hole->InitHole(GetNewSessionID(900), p, "D1");
        g_Oberon.MoveVrelToHost(*hole, const_cast<DiggableArea&>(*this), -1);
        made.push_back(std::move(hole));
        return made.back().get();
    }
    mutable std::vector<std::unique_ptr<Sprite_Hole>> made;
};

class HostRestartTest : public WorldTest {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        // Our toy module is read where the build puts it; the box module is built into the test program, its art
        // in its own pack.
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        const fs::path work = m_temp / "box";
        testfiles::WriteFile(work / "strings.txt", "1000\tTest Box\n1001\tTestBox\n1002\ttestbox\n");
        const std::string noGroups(4, '\0');
        testfiles::WriteFile(work / "testbox.spr", noGroups);
        testfiles::WriteFile(work / "testbox_Away.spr", noGroups);
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "item-table", (work / "#1003.RCDATA").string(), "Test Box",
                                         "2201", "0", "Marble", "2202", "0"}),
                  0);
        const fs::path pack = m_temp / "TestBox.pak";
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", work.string(), pack.string()}), 0);
        m_pack = testfiles::ReadFile(pack);
        m_registration = std::make_unique<platform::StaticModuleRegistration>(platform::StaticModule{
            "TestBox.toy",
            {{"GetDLLVersion", reinterpret_cast<void*>(&BoxVersion)},
             {"GetLoadInfo", reinterpret_cast<void*>(&BoxGetLoadInfo)},
             {"GetSprite", reinterpret_cast<void*>(&BoxGetSprite)}},
            m_pack});
        WorldTest::SetUp();
        ListToys();
    }
    void TearDown() override
    {
        if (m_area) {
            Get_ShlGlobals()->mShuttingDown = true;
            g_Oberon.RemoveArea(*m_area);
            m_area.reset();
        }
        DownloadInfo::s_DownloadedToyz.Clear();
        XLibraryList::s_FreeDLLs();
        WorldTest::TearDown();
        m_registration.reset();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // The catalogue as the start lists it: only listed items are rebuilt.
    static void ListToys()
    {
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kBoxModule);
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kOurToys);
    }

    StartingArea& StartArea()
    {
        m_area = std::make_unique<StartingArea>("Yard");
        m_area->InitArea();
        return *m_area;
    }

    // A new toy of that module, brought to life and placed into `host`.
    template <class T = ToySprite>
    T& NewToy(const char* module, int item, Host& host, const XRect& rect)
    {
        XDownload* built = XDownload::DLLNew(kLoadTypeToy, module, item);
        T* toy = dynamic_cast<T*>(built);
        if (!toy) {
            delete built;
            throw std::runtime_error(std::string("no toy ") + module);
        }
        toy->InitToy(true, nullptr);
        toy->SetDrawRect(rect);
        g_Oberon.MoveVrelToHost(*toy, host, -1);
        return *toy;
    }

    // What shutdown does: every host keeps its contents, then the world and its modules go, then the settings.
    void EndWorld()
    {
        Get_ShlGlobals()->mShuttingDown = true;
        g_Oberon.PersistHosts();
        g_Oberon.RemoveArea(*m_area);
        m_area.reset();
        DownloadInfo::s_DownloadedToyz.Clear();
        XLibraryList::s_FreeDLLs();
        DeleteGlobals();
        CDataFile::SetStore(nullptr);
        m_store.reset();
    }

    // The next start, on the same settings file.
    void StartAgain()
    {
        m_store = std::make_unique<platform::SettingsStore>(m_temp / "settings");
        CDataFile::SetStore(m_store.get());
        NewGlobals();
        Get_ShlGlobals()->mStartupComplete = true;
        ListToys();
    }

    static std::string Key(const std::string& host, const char* what) { return "Host " + host + "'s " + what; }

    // The saved list of a host, read as the host reads it (a long one lives in the keys folder); empty when
    // there is none.
    static std::vector<uint8_t> SavedList(const std::string& host)
    {
        const int32_t count = g_DataFile.GetInstTLInt(Key(host, "ListSize").c_str(), 0);
        if (count <= 0) return {};
        std::vector<uint8_t> bytes(size_t(count) * VrelInfo::kSize);
        if (!g_DataFile.GetInstData(Key(host, "VrelInfo").c_str(), bytes.data(), bytes.size(), CDataFile::kTypeBinary))
            return {};
        return bytes;
    }

    static std::vector<VrelInfo> Records(const std::string& host)
    {
        const std::vector<uint8_t> bytes = SavedList(host);
        tlvector<VrelInfo> list;
        std::vector<VrelInfo> out;
        if (!VrelInfo::ReadList(bytes.data(), bytes.size(), int32_t(bytes.size() / VrelInfo::kSize), list)) return out;
        for (const VrelInfo& record : list) out.push_back(record);
        return out;
    }

    std::unique_ptr<StartingArea> m_area;
    std::vector<uint8_t> m_pack;
    std::unique_ptr<platform::StaticModuleRegistration> m_registration;
    fs::path m_savedContent, m_savedUser;
    AudioBackendChoice m_audio;
};

TEST_F(HostRestartTest, ToysInAContainerComeBackAfterARestartWithTheirRecordsAndTheSavedHole)
{
    StartingArea& yard = StartArea();
    HostRestartTestBox& box = NewToy<HostRestartTestBox>(kBoxModule, 0, yard, XRect(100, 200, 180, 260));
    NewToy(kBoxModule, 1, yard, XRect(-20, 300, 10, 330));
    ToySprite& ball = NewToy(kOurToys, 0, box, XRect(110, 210, 140, 240));
    NewToy(kOurToys, 1, yard, XRect(400, 350, 460, 410));
    ball.SetAdjValue(eAdjChew, 88);
    box.SetAdjValue(eAdjDensity, 7);
    ASSERT_EQ(ball.GetInHost(), static_cast<Host*>(&box));
    const std::string boxHost = box.GetHostName();
    EXPECT_EQ(boxHost, "Test Box " + std::to_string(box.GetSessionID()));

    EndWorld();
    StartAgain();
    const std::vector<uint8_t> yardBytes = SavedList("Yard");
    const std::vector<uint8_t> boxBytes = SavedList(boxHost);
    ASSERT_EQ(yardBytes.size(), 3 * VrelInfo::kSize);
    ASSERT_EQ(boxBytes.size(), VrelInfo::kSize);
    std::vector<VrelInfo> saved = Records("Yard");
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_STREQ(saved[0].name, "Test Box");
    EXPECT_STREQ(saved[0].DName, kBoxModule);
    EXPECT_STREQ(saved[2].name, "Block");
    EXPECT_STREQ(saved[2].DName, kOurToys);
    EXPECT_EQ(saved[2].itemNumber, 1);
    EXPECT_STREQ(Records(boxHost).at(0).name, "Ball");

    // A hole dug in an earlier run lies between the toys in the saved list.
    VrelInfo hole;
    std::strcpy(hole.name, "Hole");
    hole.drawRect = XRect(301, 401, 340, 430);
    saved.insert(saved.begin() + 1, hole);
    std::vector<uint8_t> withHole(saved.size() * VrelInfo::kSize);
    for (size_t i = 0; i < saved.size(); ++i) saved[i].Write(withHole.data() + i * VrelInfo::kSize);
    ASSERT_TRUE(g_DataFile.SetInstData(Key("Yard", "VrelInfo").c_str(), withHole.data(), withHole.size(),
                                       CDataFile::kTypeBinary));
    ASSERT_TRUE(g_DataFile.SetInstTLInt(Key("Yard", "ListSize").c_str(), int32_t(saved.size())));

    StartingArea& again = StartArea();
    EXPECT_EQ(again.holes, std::vector<XPoint>({XPoint(320, 415)}));
    ASSERT_EQ(again.GetHostSize(0), 3);
    auto* restoredBox = dynamic_cast<HostRestartTestBox*>(again.GetHostSprites()[0]);
    ASSERT_NE(restoredBox, nullptr);
    EXPECT_EQ(restoredBox->GetHostName(), boxHost);
    ASSERT_EQ(restoredBox->GetHostSize(0), 1);
    VrelSprite* restoredBall = restoredBox->GetHostSprites()[0];
    EXPECT_STREQ(restoredBall->GetLoadInfo().name, "Ball");
    EXPECT_EQ(restoredBall->GetAdjValue(eAdjChew), 88);
    ASSERT_NE(dynamic_cast<ToySprite*>(restoredBall), nullptr);
    EXPECT_EQ(static_cast<ToySprite*>(restoredBall)->GetToyName(), "KoviToys");

    // Saved again, every toy's record is the same to the byte.
    EndWorld();
    StartAgain();
    std::vector<uint8_t> toys;
    for (const VrelInfo& record : Records("Yard")) {
        if (std::strcmp(record.name, "Hole") == 0) continue;
        toys.resize(toys.size() + VrelInfo::kSize);
        record.Write(toys.data() + toys.size() - VrelInfo::kSize);
    }
    EXPECT_EQ(toys, yardBytes);
    EXPECT_EQ(SavedList(boxHost), boxBytes);
}

// A toy listed after a saved hole and lying inside the hole's rectangle comes back buried in that hole, where a
// dog digging the hole finds it; a toy outside the rectangle, or listed before the hole, lies on the ground.
TEST_F(HostRestartTest, AToySavedInsideAHoleComesBackBuriedInIt)
{
    VrelInfo hole;
    std::strcpy(hole.name, "Hole");
    hole.drawRect = XRect(300, 400, 340, 430);
    // Our ball is item 0, our block item 1: the block is the one that lies buried.
    auto toy = [](const char* name, const XRect& rect) {
        VrelInfo record;
        std::strcpy(record.DName, kOurToys);
        std::strcpy(record.name, name);
        record.itemNumber = std::strcmp(name, "Block") == 0 ? 1 : 0;
        record.drawRect = rect;
        for (int& value : record.adjValues) value = -1;
        return record;
    };
    const std::vector<VrelInfo> saved = {toy("Ball", XRect(310, 405, 330, 425)), hole,
                                         toy("Block", XRect(310, 405, 330, 425)),
                                         toy("Ball", XRect(350, 405, 370, 425))};
    std::vector<uint8_t> bytes(saved.size() * VrelInfo::kSize);
    for (size_t i = 0; i < saved.size(); ++i) saved[i].Write(bytes.data() + i * VrelInfo::kSize);
    ASSERT_TRUE(
        g_DataFile.SetInstData(Key("Yard", "VrelInfo").c_str(), bytes.data(), bytes.size(), CDataFile::kTypeBinary));
    ASSERT_TRUE(g_DataFile.SetInstTLInt(Key("Yard", "ListSize").c_str(), int32_t(saved.size())));

    auto area = std::make_unique<DiggableArea>("Yard");
    area->InitArea();
    ASSERT_EQ(area->made.size(), 1u);
    Sprite_Hole& made = *area->made[0];
    EXPECT_EQ(made.GetAdjValue(eAdjToyz), Sprite_Hole::kToyzHole);
    std::vector<std::string> inHole, onGround;
    for (VrelSprite* sprite : made.GetHostSprites()) inHole.push_back(sprite->GetLoadInfo().name);
    for (VrelSprite* sprite : area->GetHostSprites())
        if (sprite != &made) onGround.push_back(sprite->GetLoadInfo().name);
    EXPECT_EQ(inHole, std::vector<std::string>({"Block"}));
    EXPECT_EQ(onGround, std::vector<std::string>({"Ball", "Ball"}));

    Get_ShlGlobals()->mShuttingDown = true;
    g_Oberon.RemoveArea(*area);
    area.reset();
}

// A toy buried in a hole outlives the hole: saved with it, it comes back buried in a hole at the same place, and a
// dig brings it up; a toy lying on the ground over the hole stays on the ground.
TEST_F(HostRestartTest, AToyBuriedInAHoleIsStillBuriedThereAfterARestart)
{
    auto dig = [this]() -> DiggableArea& {
        auto area = std::make_unique<DiggableArea>("Yard");
        DiggableArea& yard = *area;
        m_area = std::move(area);
        m_area->InitArea();
        return yard;
    };
    DiggableArea& yard = dig();
    Sprite_Hole* hole = yard.MakeHoleHere(XPoint(320, 415));
    ASSERT_NE(hole, nullptr);
    NewToy(kOurToys, 1, *hole, XRect(290, 395, 330, 420));
    NewToy(kOurToys, 0, yard, XRect(305, 405, 335, 425));

    EndWorld();
    StartAgain();
    DiggableArea& again = dig();
    ASSERT_EQ(again.made.size(), 1u);
    Sprite_Hole& made = *again.made[0];
    EXPECT_EQ(made.GetPlace(), XPoint(320, 415));
    std::vector<std::string> inHole, onGround;
    for (VrelSprite* sprite : made.GetHostSprites()) inHole.push_back(sprite->GetLoadInfo().name);
    for (VrelSprite* sprite : again.GetHostSprites())
        if (sprite != &made) onGround.push_back(sprite->GetLoadInfo().name);
    EXPECT_EQ(inHole, std::vector<std::string>({"Block"}));
    EXPECT_EQ(onGround, std::vector<std::string>({"Ball"}));

    made.Dig(true);
    EXPECT_EQ(made.GetHostSize(0), 0);
    EXPECT_EQ(again.GetHostSize(0), 3);
}

} // namespace
} // namespace worldtest
