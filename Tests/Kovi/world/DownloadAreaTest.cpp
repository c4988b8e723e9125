/*
 * Tests scenes that come from loadable modules, from the rules for ground, footsteps, holes and
 * visitors up to complete scenes built from files. The fixture points the process-wide path
 * resolver and data file at a temporary folder and makes new globals, then undoes this afterwards.
 * Rule tests use a scene in memory that notes sound indices; module tests copy a module file into
 * the temporary content root, read its record with GetLoadInfoFromDLL and build it with DLLNew.
 * Sprites and scenes register with g_Oberon, so a test counts the sprites before it acts, and
 * takes out the areas it added.
 */
#include "Kovi/world/DownloadArea.h"
#include "Kovi/world/SceneFront.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XAbstractDraw.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/Sprite_Foot.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/SoundRandom.h"
#include "Platform/SettingsStore.h"
#include "Platform/Trace.h"
#include "Support/AudioBackendChoice.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scene whose sounds are noted instead of played, on a surface map the test lays out.
class ListeningArea : public DownloadArea {
public:
    // Notes the index alone, in call order; the other arguments are dropped. The returned handle
    // is a default one, so a test judges a sound by the list and not by the handle.
    DxSHandle PlaySoundIndex(int index, bool, int, int, int) const override
    {
        played.push_back(index);
        return DxSHandle();
    }
    // Covers 4 by 4 cells of 256, a square of 1024 by 1024, with one kind of ground, so the exact
    // point a test asks about does not matter as long as it lies inside. Both horizon tables are
    // flat at 100. Calling it again replaces the ground under the same scene.
    void LayGround(int kind)
    {
        const std::vector<unsigned char> cells(4 * 4, static_cast<unsigned char>(kind));
        const int horizon[4] = {100, 100, 100, 100};
        mSurfaces.SetSurfaceMap(4, 4, 256, cells.data(), horizon, horizon);
    }
    // Mutable because PlaySoundIndex is const and still has to add to it.
    mutable std::vector<int> played;
};

// The least an Area needs to be registered and reached by name: both overrides do nothing, so it
// can serve as a destination without pictures or ground.
class PlainArea : public Area {
public:
    explicit PlainArea(const char* name) : Area(name) {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
};

class DownloadAreaTest : public ::testing::Test {
protected:
    // The roots, the store and the keys folder are set before NewGlobals, so whatever the globals
    // read while they are made comes from the test's folders.
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        // The resolver outlives the test, so its former roots are kept here for TearDown to put
        // back.
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(m_temp / "content", m_temp / "user");
        // What the scenes save goes to a settings store of the test's own.
        m_store = std::make_unique<platform::SettingsStore>(m_temp / "settings");
        CDataFile::SetStore(m_store.get());
        CDataFile::SetKeysFolder(m_temp / "Keys");
        NewGlobals();
    }
    // Scenes held by a test body are already destroyed when this runs. The noted sprites go next,
    // while the globals still exist, and the libraries are freed after both, so that no object
    // outlives the module its code may come from.
    void TearDown() override
    {
        for (VrelSprite* sprite : m_made) delete sprite;
        DownloadInfo::s_DownloadedArea.Clear();
        XLibraryList::s_FreeDLLs();
        DeleteGlobals();
        // The data file holds a plain pointer to m_store, which is destroyed with the fixture
        // right after this; the pointer has to be dropped first.
        CDataFile::SetStore(nullptr);
        CDataFile::SetKeysFolder({});
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // The registered sprites that appeared since the count was taken; the test deletes them at the end.
    template <class T>
    std::vector<T*> NewSprites(size_t before)
    {
        // Relies on new sprites being added at the end of the list, so that those from index
        // `before` on are the new ones. Call it once for each count: overlapping ranges would put
        // a sprite into m_made twice, and TearDown would delete it twice.
        std::vector<T*> found;
        const auto& all = g_Oberon.GetAllSprites();
        for (int i = int(before); i < all.GetCount(); ++i) {
            // Each new sprite is noted for deletion whatever its type; the cast below decides just
            // what the caller gets to see.
            m_made.push_back(all[i]);
            if (auto* s = dynamic_cast<T*>(all[i])) found.push_back(s);
        }
        return found;
    }

    // Declared first and so destroyed last: the settings store in this folder is gone before the
    // folder is removed.
    testfiles::TempFolder m_temp;
    std::unique_ptr<platform::SettingsStore> m_store;
    fs::path m_savedContent, m_savedUser;
    std::vector<VrelSprite*> m_made;
    AudioBackendChoice m_audio;
};

// The cut goes by length: "Family RoomTrn" has 14 characters and keeps 11. Three characters or
// fewer leave an empty name, so "ab" must not make the length wrap below zero.
TEST(TransitionAreaName, TheTargetIsTheNameWithoutItsLastThreeCharacters)
{
    EXPECT_EQ(TransitionArea::TargetName("Family RoomTrn"), "Family Room");
    EXPECT_EQ(TransitionArea::TargetName("Lawn Trn"), "Lawn ") << "a blank before the three letters stays";
    EXPECT_EQ(TransitionArea::TargetName("ATrn"), "A");
    EXPECT_EQ(TransitionArea::TargetName("Trn"), "");
    EXPECT_EQ(TransitionArea::TargetName("ab"), "");
}

TEST_F(DownloadAreaTest, FootstepsPlayTheirGroupAndLeavePrintsOnlyForFeet)
{
    // A sound index is ten times its group plus a variant from 0 to 9, so index 157 would be
    // variant 7 of group 15. On this floor the second foot lies 4 groups above the first, the body
    // 8 above it, and a dog 12 above the same step by another pet: 3 + 12 + 4 = 19.
    ListeningArea area;
    area.LayGround(12); // wooden floor: sound class 3, prints "W1"
    const XPoint p(300, 400);
    const struct {
        bool isDog;
        EFoot foot;
        bool noPrints;
        int group;
        bool print;
    } steps[] = {
        {false, eFootFirst, false, 3, true},      {false, eFootSecond, false, 7, true},
        {true, eFootFirst, false, 15, true},      {true, eFootSecond, false, 19, true},
        {false, eFootBody, false, 11, false},     {true, eFootBody, false, 23, false},
        {false, eFootFirst, true, 3, false},
    };
    for (const auto& step : steps) {
        // Counted anew for each step, so that prints left by earlier rows, which stay alive until
        // TearDown, are not taken for this one's.
        const size_t before = size_t(g_Oberon.GetAllSprites().GetCount());
        area.played.clear();
        area.PlayFootstep(p, step.isDog, step.foot, step.noPrints);
        ASSERT_EQ(area.played.size(), 1u);
        // Division drops the random variant, so the check holds for whichever of the ten sounds
        // was drawn.
        EXPECT_EQ(area.played[0] / 10, step.group) << "foot " << step.foot << " dog " << step.isDog;
        const std::vector<Sprite_Foot*> prints = NewSprites<Sprite_Foot>(before);
        // A print needs a foot and noPrints off: the two body rows and the last row must leave
        // none. The assertion also guards the use of prints[0] below.
        ASSERT_EQ(prints.size(), step.print ? 1u : 0u) << "foot " << step.foot;
        if (step.print) {
            EXPECT_EQ(prints[0]->GetGroundType(), "W1");
            EXPECT_EQ(prints[0]->GetPlace(), p);
            EXPECT_GE(prints[0]->GetSessionID(), DownloadArea::kFootprintClass);
            EXPECT_EQ(prints[0]->GetInHost(), static_cast<Host*>(&area));
        }
    }
    // Soft ground without prints of its own: a sound of its class and nothing left behind.
    area.LayGround(6);
    const size_t before = size_t(g_Oberon.GetAllSprites().GetCount());
    area.played.clear();
    area.PlayFootstep(p, false, eFootFirst, false);
    // at() throws when no sound was played, where plain indexing would read past an empty vector.
    EXPECT_EQ(area.played.at(0) / 10, 5);
    EXPECT_TRUE(NewSprites<Sprite_Foot>(before).empty());
}

TEST_F(DownloadAreaTest, AFootstepDrawsItsVariantFromTheSoundStreamAndLeavesTheGameDrawsAlone)
{
    ListeningArea area;
    area.LayGround(2);
    platform::SeedRandom(7);
    // A copy of the generator's state, not a reference. If the steps drew from the game's stream,
    // the copy and the real generator would give different numbers afterwards.
    const platform::Random game = platform::GlobalRandom();
    std::vector<int> variants;
    for (int i = 0; i < 20; ++i) {
        area.played.clear();
        // Prints are switched off here, so the comparison of the game's stream covers the sound of
        // the step and nothing that making a print might draw.
        area.PlayFootstep(XPoint(300, 400), true, eFootFirst, true);
        ASSERT_EQ(area.played.size(), 1u);
        variants.push_back(area.played[0] % 10);
    }
    platform::Random expected = game;
    EXPECT_EQ(platform::GlobalRandom().Next(), expected.Next()) << "a step moved the game's draws";
    // std::unique drops equal neighbours only, so the variants are sorted first; what is left is
    // the number of different ones.
    std::sort(variants.begin(), variants.end());
    EXPECT_GT(std::unique(variants.begin(), variants.end()) - variants.begin(), 1) << "every step the same sound";
    // The same seed gives the same steps.
    std::vector<int> runs[2];
    for (std::vector<int>& run : runs) {
        // Seeding restarts the sound stream along with the game's. Without it the second run would
        // carry on where the first stopped and the two lists could differ.
        platform::SeedRandom(7);
        area.played.clear();
        for (int i = 0; i < 5; ++i) area.PlayFootstep(XPoint(300, 400), true, eFootFirst, true);
        run = area.played;
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(DownloadAreaTest, HolesAndDirtFollowTheGround)
{
    // Earth, grass and sand (1, 2 and 11) take a hole, each with a type name of its own. Other
    // ground gives a null hole but still gives dirt, under the fallback name "Dirt".
    ListeningArea area;
    const struct {
        int kind;
        const char* hole; // null: none
        const char* dirt;
    } grounds[] = {{1, "D1", "Dirt"}, {2, "G1", "Grass"}, {11, "S1", "Sand"}, {12, nullptr, "Dirt"}, {0, nullptr, "Dirt"}};
    for (const auto& g : grounds) {
        area.LayGround(g.kind);
        const size_t before = size_t(g_Oberon.GetAllSprites().GetCount());
        Sprite_Hole* hole = area.MakeHoleHere(XPoint(10, 10));
        Sprite_Dirt* dirt = area.MakeDirtHere(XPoint(10, 10));
        // The result is dropped on purpose: the call hands the hole and the dirt to m_made, so
        // TearDown deletes them and the pointers stay valid for the checks below.
        NewSprites<VrelSprite>(before);
        if (g.hole) {
            ASSERT_NE(hole, nullptr) << g.kind;
            EXPECT_EQ(hole->GetHoleType(), g.hole);
        } else {
            EXPECT_EQ(hole, nullptr) << g.kind;
        }
        ASSERT_NE(dirt, nullptr);
        EXPECT_EQ(dirt->GetDirtType(), g.dirt);
        EXPECT_EQ(dirt->GetClassID(), Sprite_Dirt::kClassID);
    }
}

TEST_F(DownloadAreaTest, AreaSoundsPlayOnlyWhileTheSettingIsOn)
{
    ListeningArea area;
    // With the setting off the call must stop before PlaySoundIndex: the handle is invalid and the
    // list stays empty. With it on, index 4 arrives unchanged.
    Get_ShlGlobals()->mPlayAreaSounds = false;
    EXPECT_FALSE(area.PlaySoundIndexMaybe(4, false, 100, 0, 0).IsValid());
    EXPECT_TRUE(area.played.empty());
    Get_ShlGlobals()->mPlayAreaSounds = true;
    area.PlaySoundIndexMaybe(4, false, 100, 0, 0);
    EXPECT_EQ(area.played, std::vector<int>{4});
}

TEST_F(DownloadAreaTest, GroundKindsAnswerTheirSoundClass)
{
    ListeningArea area;
    // Indexed by ground kind. Kinds 1, 2 and 11, the ones that take a hole, share class 1; kind 6
    // has class 2, kind 12 has class 0, and the rest, kind 0 included, fall to class 3.
    const int adj[16] = {3, 1, 1, 3, 3, 3, 2, 3, 3, 3, 3, 1, 0, 3, 3, 3};
    for (int kind = 0; kind < 16; ++kind) {
        area.LayGround(kind);
        EXPECT_EQ(area.GetSurfaceAdjAt(XPoint(5, 5)), adj[kind]) << kind;
        EXPECT_EQ(area.GetSurfaceAt(XPoint(5, 5)), kind);
    }
    EXPECT_EQ(area.GetHorizonAt(XPoint(5, 5)), 100);
    EXPECT_EQ(area.GetSmoothHorizonAt(XPoint(5, 5)), 100);
}

TEST_F(DownloadAreaTest, ABannerIsChosenOnlyFromAListThatHasOne)
{
    tlvector<Banner> banners;
    // A copy taken before the call: equal next numbers show that the empty list returned null
    // before drawing. An extra draw here would shift whatever the game draws later.
    platform::Random before = platform::GlobalRandom();
    EXPECT_EQ(DownloadArea::ChooseBanner(banners), nullptr);
    EXPECT_EQ(platform::GlobalRandom().Next(), before.Next()) << "an empty list draws no number";
    // With a single entry the choice does not depend on the number drawn, so no seed is needed.
    Banner one;
    std::strcpy(one.text, "hello");
    banners.Append(one);
    const Banner* chosen = DownloadArea::ChooseBanner(banners);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->text, "hello");
}

TEST_F(DownloadAreaTest, AVisitorComesOnlyWhenHostsAreWantedAndTheDrawsSaySo)
{
    ListeningArea area;
    // Adding registers the scene, SetNextArea names it, and RunTransitions makes it the current
    // one; the visitor is asked for in a scene that is really on show.
    g_Oberon.AddArea(area);
    g_Oberon.SetNextArea(area.GetName());
    g_Oberon.RunTransitions();
    char none[] = "";
    auto visit = [&] { return area.CreateHostCharacter(none, 1101, none, none, none, false, 1001, none, none, none, false); };

    // The setting is tested before any number is drawn, so the generator must stand where its copy
    // stands.
    Get_ShlGlobals()->mNoHostsInScene = true;
    platform::Random before = platform::GlobalRandom();
    EXPECT_EQ(visit(), nullptr);
    EXPECT_EQ(platform::GlobalRandom().Next(), before.Next()) << "no draw while hosts are not wanted";

    // A seed whose first two draws pass: the breed is looked up, and without it in the catalogue nobody comes.
    Get_ShlGlobals()->mNoHostsInScene = false;
    // Both draws must come out above 84 of 0 to 99, which is 15 chances in 100 each, so roughly
    // one seed in 44 will do. Searching for a seed keeps the test independent of the numbers a
    // given seed yields.
    uint32_t seed = 1;
    for (;; ++seed) {
        platform::Random r(seed);
        if ((r.Next() >> 2) % 100 > 84 && (r.Next() >> 2) % 100 > 84) break;
    }
    platform::GlobalRandom().Seed(seed);
    EXPECT_EQ(visit(), nullptr);
    // A second generator with the same seed, moved on by the two known draws. Had the call stopped
    // there, the next numbers would agree; a difference shows that it drew at least once more
    // before the breed was found missing.
    platform::Random after(seed);
    after.Next(), after.Next();
    EXPECT_NE(platform::GlobalRandom().Next(), after.Next()) << "the edition's coin was tossed too";
    // The scene is a local object, so it leaves the list before it is destroyed.
    g_Oberon.RemoveArea(area);
}

TEST_F(DownloadAreaTest, ModuleScenesShareOneWindowPlaceSavedWhenASceneGoes)
{
    // The place is static and may still hold what an earlier test left; the first scene has to
    // start from an empty one.
    DownloadArea::s_AreaLoc = AreaLocationData();
    {
        ListeningArea first;
        first.InitDownload(LoadInfo(-1, "First"), nullptr);
        ASSERT_FALSE(DownloadArea::s_AreaLoc.IsEmpty()) << "a new place when none was saved";
        // A value no default would be likely to give, set by hand so the next scene's InitDownload
        // can be seen to leave a filled place alone.
        DownloadArea::s_AreaLoc.rect = XRect(10, 20, 610, 520);
        ListeningArea second;
        second.InitDownload(LoadInfo(-1, "Second"), nullptr);
        EXPECT_EQ(DownloadArea::s_AreaLoc.rect, XRect(10, 20, 610, 520)) << "the place is shared";
    }
    // At the end of the block `second` is destroyed before `first`. Afterwards the shared place is
    // empty, yet the saved record must hold the rectangle, so neither destructor may write an
    // empty place over it.
    EXPECT_TRUE(DownloadArea::s_AreaLoc.IsEmpty());
    // Reads the stored record directly through its key, so the saving is checked apart from the
    // reading that InitDownload does for the third scene.
    uint8_t bytes[AreaLocationData::kSize] = {};
    ASSERT_TRUE(g_DataFile.GetInstData(DownloadArea::kAreaLocKey, bytes, sizeof bytes, CDataFile::kTypeBinary));
    AreaLocationData saved;
    ASSERT_TRUE(saved.Read(bytes, sizeof bytes));
    EXPECT_EQ(saved.rect, XRect(10, 20, 610, 520));
    ListeningArea third;
    third.InitDownload(LoadInfo(-1, "Third"), nullptr);
    EXPECT_EQ(DownloadArea::s_AreaLoc.rect, XRect(10, 20, 610, 520)) << "read back by the next scene";
}

TEST_F(DownloadAreaTest, AboutTextsJoinTheirStringsAndFailOnAMissingOne)
{
    // The text lives in the caller's scratch string, and the returned pointer is good only until
    // that string changes. Number 404 stands for a string that does not exist.
    auto lookup = [](int number, std::string& scratch) -> const char* {
        if (number == 404) return nullptr;
        scratch = "text " + std::to_string(number);
        return scratch.c_str();
    };
    // Strings are joined with "\r\n" and none follows the last. Both line endings are accepted and
    // a blank line is skipped. One missing string or one line that is not a number fails the whole
    // text, while an empty list is a valid empty text, not a failure.
    const struct {
        const char* list;
        const char* text; // null: no text
    } cases[] = {
        {"1\n2\n", "text 1\r\ntext 2"}, {"7", "text 7"},    {"1\r\n\r\n3\r\n", "text 1\r\ntext 3"},
        {"1\n404\n", nullptr},          {"word\n", nullptr}, {"", ""},
    };
    for (const auto& c : cases) {
        XMemory list;
        // The block gets the characters without a closing zero, so the list has to be read by the
        // size of the block and not as a C string.
        list.XAllocate(long(std::strlen(c.list)), 0);
        std::memcpy(list.XLock(), c.list, std::strlen(c.list));
        list.XUnlock();
        char buffer[64];
        const char* text = DownloadArea::ComposeAboutText(list, buffer, sizeof buffer, lookup);
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.list;
        else
            EXPECT_EQ(text, nullptr) << c.list;
    }
    XMemory list;
    list.XAllocate(4, 0);
    std::memcpy(list.XLock(), "1\n2\n", 4);
    list.XUnlock();
    // Five bytes hold "text" and its closing zero; the rest of "text 1\r\ntext 2" is cut off, and
    // the result is still terminated.
    char small[5];
    EXPECT_STREQ(DownloadArea::ComposeAboutText(list, small, sizeof small, lookup), "text") << "cut to the buffer";
}

TEST_F(DownloadAreaTest, ATransitionModuleGoesOnToItsTargetOnceItsFramesHavePassed)
{
    const fs::path areas = m_temp / "content" / "Resource" / "Area";
    fs::create_directories(areas);
    // The modes are set outright so the umask of the machine does not matter: the loader refuses a
    // module file that others may write to.
    for (const char* folder : {"content", "content/Resource", "content/Resource/Area"})
        fs::permissions(m_temp / folder, fs::perms(0755));
    fs::copy_file(fs::path(KOVI_TEST_MODULES) / "LawnTrn.env", areas / "LawnTrn.env");
    fs::permissions(areas / "LawnTrn.env", fs::perms(0755));
    const char* path = "\\Resource\\Area\\LawnTrn.env";
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedArea, kLoadTypeArea, path);
    ASSERT_EQ(DownloadInfo::s_DownloadedArea.GetCount(), 1);
    std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeArea, path, 0));
    // A view into the object that `built` owns; it must not be used after `built` is gone.
    auto* transition = dynamic_cast<TransitionArea*>(built.get());
    ASSERT_NE(transition, nullptr);
    EXPECT_STREQ(transition->GetName(), "LawnTrn");
    EXPECT_EQ(transition->GetFolderName(), "") << "a folder name that climbs out is refused";
    EXPECT_FALSE(transition->GetKoviMenuEnabled());

    // The target is the module's name less three characters: "LawnTrn" leads to "Lawn". This area
    // has to be added by hand, whereas the transition got into the list on its own when it was
    // built.
    PlainArea lawn("Lawn");
    g_Oberon.AddArea(lawn);
    EXPECT_EQ(g_Oberon.GetArea("LawnTrn"), transition) << "it registers itself";
    // The frame limit is 2 on the first visit and 1 on the second. So the first visit stays for
    // two updates and moves on with the third; the second stays for one and moves on with the
    // next.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(g_Oberon.SetNextArea("LawnTrn"));
        g_Oberon.RunTransitions();
        EXPECT_EQ(transition->GetFrameLimit(), visit == 0 ? 2 : 1);
        const int frames = visit == 0 ? 2 : 1;
        for (int frame = 0; frame < frames; ++frame) {
            transition->RunUpdate();
            EXPECT_EQ(g_Oberon.GetNextArea(), transition) << "frame " << frame;
        }
        transition->RunUpdate();
        // The update only names the next scene; the change itself takes place in RunTransitions.
        EXPECT_EQ(g_Oberon.GetNextArea(), &lawn);
        g_Oberon.RunTransitions();
        EXPECT_EQ(g_Oberon.GetCurrentArea(), &lawn);
    }
    g_Oberon.RemoveArea(lawn);
}

// The behaviour tests' room: its table's top is a flagged ledge, the one ledge of the room, that pets are not
// offered to stand on.
TEST_F(DownloadAreaTest, TheBehaviourRoomHasAFlaggedLedgeOnItsTable)
{
    const fs::path areas = m_temp / "content" / "Resource" / "Area";
    fs::create_directories(areas);
    for (const char* folder : {"content", "content/Resource", "content/Resource/Area"})
        fs::permissions(m_temp / folder, fs::perms(0755));
    fs::copy_file(fs::path(KOVI_TEST_MODULES) / "Behaviour Test.env", areas / "Behaviour Test.env");
    fs::permissions(areas / "Behaviour Test.env", fs::perms(0755));
    const char* path = "\\Resource\\Area\\Behaviour Test.env";
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedArea, kLoadTypeArea, path);
    ASSERT_EQ(DownloadInfo::s_DownloadedArea.GetCount(), 1);
    std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeArea, path, 0));
    auto* room = dynamic_cast<DownloadArea*>(built.get());
    ASSERT_NE(room, nullptr);

    // The table (scene.txt: x 640 to 890, its top at y 500).
    ASSERT_EQ(room->GetLedges().GetCount(), 1);
    const Ledge* top = room->GetLedges()[0];
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->GetFirstFlag());
    EXPECT_EQ(top->GetBounds().top, 500);
    // Bounds and not equality: the ledge may be narrower than the table but must not stick out
    // past either side.
    EXPECT_GE(top->GetBounds().left, 640);
    EXPECT_LE(top->GetBounds().right, 890);
    // The last argument decides whether flagged ledges are included. The single ledge is flagged,
    // so the two lists hold one and none.
    tlvector<XTSmartPtr<Ledge>> all, forPets;
    room->GetLedgeList(all, false, true);
    room->GetLedgeList(forPets, false, false);
    EXPECT_EQ(all.GetCount(), 1) << "toys land on it";
    EXPECT_EQ(forPets.GetCount(), 0);
    EXPECT_EQ(room->GetAdjRegion(0).GetCount(), 0) << "no dog here is offered a place to bury things";
}

// The play room is the same room with a dig region (region 0) on its earth patch and the sink on the table.
TEST_F(DownloadAreaTest, ThePlayRoomDigsOnlyWhereAHoleCanBeMadeAndHasTheSinkStandingOnItsTable)
{
    const fs::path areas = m_temp / "content" / "Resource" / "Area";
    fs::create_directories(areas);
    for (const char* folder : {"content", "content/Resource", "content/Resource/Area"})
        fs::permissions(m_temp / folder, fs::perms(0755));
    fs::copy_file(fs::path(KOVI_TEST_MODULES) / "Play Test.env", areas / "Play Test.env");
    fs::permissions(areas / "Play Test.env", fs::perms(0755));
    const char* path = "\\Resource\\Area\\Play Test.env";
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedArea, kLoadTypeArea, path);
    ASSERT_EQ(DownloadInfo::s_DownloadedArea.GetCount(), 1);
    std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeArea, path, 0));
    auto* room = dynamic_cast<DownloadArea*>(built.get());
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->GetName(), "Play Test");

    // A hole can be dug at every corner of the region (holes take earth, grass or sand only).
    const XRegion& dig = room->GetAdjRegion(0);
    ASSERT_GT(dig.GetCount(), 0);
    for (int i = 0; i < dig.GetCount(); ++i) {
        const auto& r = dig.GetRect(i);
        // The right and bottom edges lie outside the rectangle, so the last points inside are one
        // less. All four corners are asked, because ground cells that do not line up with the
        // region would show up there first.
        for (const XPoint p : {XPoint(int(r.left), int(r.top)), XPoint(int(r.right) - 1, int(r.top)),
                               XPoint(int(r.left), int(r.bottom) - 1), XPoint(int(r.right) - 1, int(r.bottom) - 1)}) {
            char hole[8] = {};
            EXPECT_TRUE(room->GetHoleTypeName(p, hole)) << p.x << "," << p.y;
        }
    }
    char hole[8] = {};
    EXPECT_FALSE(room->GetHoleTypeName(XPoint(300, 650), hole)) << "not in the floorboards";

    ASSERT_EQ(room->GetLedges().GetCount(), 1);
    Ledge* top = room->GetLedges()[0];
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->GetFirstFlag());

    // The sink comes with the scene and goes with it; it stands on the table and is never saved as a toy.
    const auto sinks = [] {
        // The sprite list may hold empty entries, hence the null test before the name is read. The
        // list is walked afresh on each call, so the same lambda serves before, during and after
        // the sink's life.
        std::vector<VrelSprite*> found;
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (sprite && std::strcmp(sprite->GetLoadInfo().name, "Sink") == 0) found.push_back(sprite);
        return found;
    };
    ASSERT_TRUE(sinks().empty());
    room->InitTempVrel();
    const std::vector<VrelSprite*> sink = sinks();
    ASSERT_EQ(sink.size(), 1u);
    EXPECT_EQ(sink[0]->GetCurrentLedge(), top);
    // Standing on the table means that the lower edge of the picture meets the ledge's top
    // exactly.
    EXPECT_EQ(sink[0]->GetDrawRect().bottom, top->GetBounds().top);
    EXPECT_EQ(sink[0]->GetInHost(), room);
    EXPECT_FALSE(sink[0]->GetSaveable());
    EXPECT_FALSE(sink[0]->GetGrabable());
    EXPECT_EQ(sink[0]->GetAdjValue(eAdjSize), 100) << "too big to carry off or bury";
    // Takes back what InitTempVrel made. The pointers kept in `sink` must not be used from here
    // on.
    room->KillTempVrel();
    EXPECT_TRUE(sinks().empty());
}

TEST_F(DownloadAreaTest, ATransitionWithoutATargetStaysAndSaysSoOnce)
{
    TransitionArea transition;
    // "Trn" is three characters long, so cutting three leaves no target name.
    LoadInfo info(-1, "Trn");
    transition.InitDownload(info, nullptr);
    EXPECT_STREQ(transition.GetName(), "Trn");
    // Another scene is registered so that falling back to some scene in the list would be noticed.
    PlainArea other("Other");
    g_Oberon.AddArea(other);
    std::string trace;
    // The sink writes into a local string by reference, so it is taken off again before the checks
    // and before the string goes.
    platform::SetTraceSink([&trace](unsigned, const char* line) { trace += line + std::string("\n"); });
    // Four chances to report the missing target, one call and three updates, must give one line
    // altogether.
    transition.GoToArea();
    for (int frame = 0; frame < 3; ++frame) transition.RunUpdate();
    platform::SetTraceSink({});
    EXPECT_NE(g_Oberon.GetNextArea(), &other);
    const std::string line = "Transition \"Trn\" has no scene to go to\n";
    const size_t first = trace.find(line);
    ASSERT_NE(first, std::string::npos) << trace;
    EXPECT_EQ(trace.find(line, first + 1), std::string::npos) << "said once";
    g_Oberon.RemoveArea(other);
}

// Our scenes, as the program finds them in the content root it builds.
TEST_F(DownloadAreaTest, OurScenesLoadThroughTheModuleRulesWithTheirPicturesGroundAndSounds)
{
    // The content root becomes the built one while the user root stays temporary. The globals are
    // made again so that they start from these roots; TearDown restores the resolver as usual.
    platform::ThePathResolver().SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
    DeleteGlobals();
    NewGlobals();
    const fs::path root = KOVI_BUILD_ROOT;
    HINSTANCE rez = LoadedModule::LoadData(platform::ModuleFolders({root / "Resource"}), root / "Resource" / "Kovi 5 Rez.pack");
    ASSERT_NE(rez, nullptr);
    Get_ShlGlobals()->mResourceModules.Append(rez);
    // Pictures meet the program palette, ours.
    XRGBQuad savedPalette[256];
    // The palette is shared by the whole program, so its colours are kept here and copied back at
    // the end.
    std::memcpy(savedPalette, XAbstractDraw::theirIdealBitmap.colors, sizeof savedPalette);
    const std::vector<uint8_t> paletteFile = testfiles::ReadFile(root / "Art" / "palette.bmp");
    ReadPaletteBmp(paletteFile.data(), paletteFile.size(), XAbstractDraw::theirIdealBitmap.colors);

    // Fields left out take the defaults in the struct. Back Garden is the one row that differs in
    // `needed`, which makes it the scene offered on the Go To menu.
    const struct {
        const char* name;
        bool night;
        const char* aboutStart;
        bool weather = false;
        bool mice = false;
        bool dig = false;   // a place where dogs dig (region 0)
        bool needed = true; // kept off the Go To menu
    } scenes[] = {
        {"Family Room", true, "The Family Room\r\n", false, true, true},
        {"Adoption Center", false, "The Adoption Center\r\n"},
        {"Editor", false, "The Scene Editor\r\n"},
        {"Nursery", true, "The Nursery\r\n"},
        {"Back Garden", true, "The Back Garden\r\n", true, false, false, false},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const std::string path = std::string("\\Resource\\Area\\") + scene.name + ".env";
        // Emptied for each scene, so that a count of one and index 0 refer to the module just
        // read.
        DownloadInfo::s_DownloadedArea.Clear();
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedArea, kLoadTypeArea, path.c_str());
        ASSERT_EQ(DownloadInfo::s_DownloadedArea.GetCount(), 1);
        const LoadInfo& record = DownloadInfo::s_DownloadedArea[0];
        EXPECT_STREQ(record.BName, scene.name);
        EXPECT_EQ(record.loadType, kLoadTypeArea);
        std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeArea, path.c_str(), 0));
        auto* area = dynamic_cast<DownloadArea*>(built.get());
        ASSERT_NE(area, nullptr);
        EXPECT_STREQ(area->GetName(), scene.name);
        EXPECT_EQ(area->GetFolderName(), scene.name);
        EXPECT_EQ(area->GetIsNeeded(), scene.needed);
        EXPECT_EQ(area->GetDayNightEnabled(), scene.night);
        EXPECT_EQ(area->GetHasWeatherBackground(), scene.weather);
        // Mice live where there is a hole for them, inside the play area.
        EXPECT_EQ(area->GetHasMice(), scene.mice);
        // Having mice and having a lair must go together in both directions: a lair in a scene
        // without mice fails as well.
        EXPECT_EQ(area->GetLairList().GetCount() > 0, scene.mice);
        for (const Sprite_Lair* lair : area->GetLairList()) {
            ASSERT_NE(lair, nullptr);
            const XRect hole = lair->GetDrawRect();
            EXPECT_TRUE(hole.left >= 0 && hole.top >= 0 && hole.right <= 1024 && hole.bottom <= 768);
            EXPECT_FALSE(lair->GetGrabable());
        }

        const SurfaceMap& ground = area->GetSurfaceMap();
        ASSERT_FALSE(ground.IsEmpty());
        // Cells times cell size must cover exactly the 1024 by 768 of the background, or points
        // near an edge would have no ground.
        EXPECT_EQ(ground.GetColumns() * ground.GetCellSize(), 1024);
        EXPECT_EQ(ground.GetRows() * ground.GetCellSize(), 768);
        EXPECT_GT(area->GetHorizonAt(XPoint(512, 700)), 300);
        EXPECT_EQ(area->GetSurfaceAt(XPoint(1000, 750)), 12);
        EXPECT_EQ(area->GetSurfaceAt(XPoint(512, 10)), 0) << "the wall is no ground";
        // A dog offered a place to dig can make a hole at every corner of it.
        const XRegion& dig = area->GetAdjRegion(0);
        EXPECT_EQ(dig.GetCount() > 0, scene.dig);
        for (int i = 0; i < dig.GetCount(); ++i) {
            const auto& r = dig.GetRect(i);
            // Here the corners are taken on the right and bottom edges themselves, so diggable
            // ground has to reach as far as those edges.
            for (const XPoint p : {XPoint(int(r.left), int(r.top)), XPoint(int(r.right), int(r.top)),
                                   XPoint(int(r.left), int(r.bottom)), XPoint(int(r.right), int(r.bottom))}) {
                char hole[8] = {};
                EXPECT_TRUE(area->GetHoleTypeName(p, hole)) << p.x << "," << p.y;
            }
        }

        // Every footstep index is in the list.
        EXPECT_EQ(area->GetSoundCount(), 260);

        // The Family Room's low table (430, 500, 250 x 60) is drawn again over what stands behind it: its top and
        // near legs over what stands behind the near legs' feet (500 + 60 + 62), its far legs over what stands
        // behind theirs (500 + 60 + 6). Nothing else of our scenes stands in front.
        std::vector<int> bases;
        // The bases are compared in list order without sorting, so the far legs (566) have to come
        // before the top and near legs (622).
        for (const auto& front : area->GetFronts()) {
            bases.push_back(front->GetBase());
            EXPECT_EQ(front->GetInHost(), static_cast<Host*>(area));
            EXPECT_FALSE(front->GetGrabable());
            EXPECT_FALSE(front->GetSaveable());
            EXPECT_EQ(front->GetDrawRect().bottom + front->GetAddH() + front->GetDepth(), front->GetBase())
                << "it sorts by its base";
        }
        const std::vector<int> table = {566, 622};
        EXPECT_EQ(bases, std::string(scene.name) == "Family Room" ? table : std::vector<int>());

        area->LoadBackground();
        // Variant 0 is required of every scene, 1 goes with day and night, 2 with weather. A
        // variant the scene does not have must be null, not a copy of another picture.
        for (int variant = 0; variant < 3; ++variant) {
            Kovi5Filmstrip* picture = area->GetBackground(variant);
            if ((variant == 1 && !scene.night) || (variant == 2 && !scene.weather)) {
                EXPECT_EQ(picture, nullptr);
                continue;
            }
            ASSERT_NE(picture, nullptr) << variant;
            EXPECT_EQ(picture->GetPicture().width, 1024u);
            EXPECT_EQ(picture->GetPicture().height, 768u);
        }
        std::unique_ptr<Kovi5Filmstrip> icon = area->LoadAreaIcon(scene.name);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetPicture().width, 24u) << "it fits the Go To menu's icon place";
        EXPECT_EQ(icon->GetPicture().height, 24u);
        // The counts below work on raw palette indices, one byte for each pixel, and so make sense
        // at 8 bits only.
        ASSERT_EQ(icon->GetPicture().bitsPerPixel, 8u);
        {
            const auto& pixels = icon->GetPicture().pixels;
            EXPECT_EQ(std::count(pixels.begin(), pixels.end(), uint8_t(253)), 0);
            EXPECT_GT(std::count(pixels.begin(), pixels.end(), uint8_t(231)), 0) << "its clear bands show as 231";
        }
        char about[1024];
        const char* text = area->LoadAreaAboutText(scene.name, about, sizeof about);
        ASSERT_NE(text, nullptr);
        // rfind with position 0 looks at the very start alone, which makes this a test for the
        // beginning of the text.
        EXPECT_EQ(std::string(text).rfind(scene.aboutStart, 0), 0u) << text;
        EXPECT_EQ(area->LoadAreaAboutText("..", about, sizeof about), nullptr);
    }
    // The module leaves the search list before it is freed, since the globals live on until
    // TearDown and would otherwise keep a dead handle.
    Get_ShlGlobals()->mResourceModules.Clear();
    LoadedModule::Free(rez);
    std::memcpy(XAbstractDraw::theirIdealBitmap.colors, savedPalette, sizeof savedPalette);
}

} // namespace
