/*
 * Takes toys through their whole start: module records are read, each item is built from its
 * module, and InitToy loads the art, runs the toy's own code and hands it to the world. The first
 * tests use a module registered inside the test program, with a subclass that notes each step. The
 * later ones load the modules from the build folder and check the art groups, adjectives and
 * sounds the game looks for. Records, globals and content roots are shared by the whole process,
 * so the fixture saves or clears them around each test.
 */
#include "Kovi/toys/ToySprite.h"
#include "Kovi/toys/SpriteDrinkable.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Kovi/world/BannerSprite.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Support/AudioBackendChoice.h"
#include "Support/GoldenPicture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A toy that notes what InitToy runs, in order, and whether the world had it at each step.
class RecordingToy : public ToySprite {
public:
    void InitToyResources() override
    {
        // Noted before the base call, so the step is on record even if loading the art throws.
        m_steps.push_back("resources");
        ToySprite::InitToyResources();
    }
    void InitToyExtraCode(bool isNew, Host* host) override
    {
        // The text tells new from restored and adds " in host" when a host was given: "extra new"
        // means a new toy without one.
        m_steps.push_back(std::string("extra ") + (isNew ? "new" : "restored") + (host ? " in host" : ""));
        m_registeredInExtra = GetRegistered();
    }
    void InitToyHostStuff() override
    {
        m_steps.push_back("host");
        m_registeredInHost = GetRegistered();
    }
    std::vector<std::string> m_steps;
    // Both flags start at the opposite of what the test expects, so a step that never ran fails
    // the check.
    bool m_registeredInExtra = true;
    bool m_registeredInHost = false;
};

// The exports of a module built into the test program; its pack is the test toy module's.
uint32_t BuiltInVersion() { return platform::kModuleInterfaceVersion; }

int BuiltInGetLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list)
{
    const bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);
    // The list is this function's to free once the records are read; BuiltInGetSprite passes its
    // own list on to the toy instead.
    delete list;
    return added;
}

XDownload* BuiltInGetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* toy = new RecordingToy;
    toy->InitDownload(info, list);
    return toy;
}

class ToySpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        // The resolver is one object for the whole program, so its roots are kept here and put
        // back in TearDown.
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
    }
    void TearDown() override
    {
        // The toys are locals of the test body and so are already gone when their modules are
        // freed here. The globals go next, and the roots are restored last.
        DownloadInfo::s_DownloadedToyz.Clear();
        XLibraryList::s_FreeDLLs();
        DeleteGlobals();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // The shell takes its root from the resolver when it starts.
    void UseContentRoot(const fs::path& content)
    {
        platform::ThePathResolver().SetRoots(content, m_temp / "user");
        NewGlobals();
    }

    // Builds every item the module offers and brings it to life as a new toy.
    std::vector<std::unique_ptr<ToySprite>> BuildAll(const char* module)
    {
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, module);
        std::vector<std::unique_ptr<ToySprite>> toys;
        // Records and items are matched by position, so the list must hold this module's records
        // alone; a test that builds a second module clears it first.
        for (int item = 0; item < DownloadInfo::s_DownloadedToyz.GetCount(); ++item) {
            // The item stays owned as an XDownload until it has proved to be a toy; one of another
            // type is reported, freed and skipped.
            std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeToy, module, item));
            auto* toy = dynamic_cast<ToySprite*>(built.get());
            EXPECT_NE(toy, nullptr) << module << " item " << item;
            if (!toy) continue;
            built.release();
            // True marks a new toy rather than a restored one, and the null host means it starts
            // in none.
            toy->InitToy(true, nullptr);
            toys.emplace_back(toy);
        }
        return toys;
    }

    static bool InWorld(const VrelSprite* sprite)
    {
        const auto& all = g_Oberon.GetAllSprites();
        // Compares addresses and never looks inside the sprite, so it may be asked about a toy
        // already deleted.
        return std::find(all.begin(), all.end(), sprite) != all.end();
    }

    testfiles::TempFolder m_temp;
    fs::path m_savedContent, m_savedUser;
    AudioBackendChoice m_audio;
};

TEST_F(ToySpriteTest, ToysOfABuiltInModuleComeToLifeInOrder)
{
    const std::vector<uint8_t> pack = testfiles::ReadFile(fs::path(KOVI_TEST_MODULES) / "TestBall.pak");
    // Declared before the toys, so it is destroyed after them, and the module's functions and pack
    // stay available as long as they live.
    platform::StaticModuleRegistration registration(platform::StaticModule{
        "TestBall.toy",
        {{"GetDLLVersion", reinterpret_cast<void*>(&BuiltInVersion)},
         {"GetLoadInfo", reinterpret_cast<void*>(&BuiltInGetLoadInfo)},
         {"GetSprite", reinterpret_cast<void*>(&BuiltInGetSprite)}},
        pack});
    // The module is nowhere on disk; only the toy's art is, under its name (string 1002).
    const std::string noGroups(4, '\0');
    for (const char* art : {"testball.spr", "testball_Away.spr"})
        testfiles::WriteFile(m_temp / "content" / "Art" / "Sprites" / "Toyz" / "testball" / art, noGroups);
    UseContentRoot(m_temp / "content");

    std::vector<std::unique_ptr<ToySprite>> toys = BuildAll("\\Resource\\Toyz\\TestBall.toy");
    ASSERT_EQ(toys.size(), 2u);
    const uint16_t classes[] = {2101, 2102};
    for (size_t i = 0; i < toys.size(); ++i) {
        SCOPED_TRACE(i);
        auto* toy = dynamic_cast<RecordingToy*>(toys[i].get());
        ASSERT_NE(toy, nullptr);
        // The art comes first, then the toy's own code, and the host step last, after the world
        // has taken the toy in.
        EXPECT_EQ(toy->m_steps, (std::vector<std::string>{"resources", "extra new", "host"}));
        EXPECT_FALSE(toy->m_registeredInExtra) << "its own code runs before the world has it";
        EXPECT_TRUE(toy->m_registeredInHost);
        EXPECT_TRUE(InWorld(toy));
        EXPECT_TRUE(toy->GetIsToyz());
        EXPECT_EQ(toy->GetClassID(), classes[i]);
        EXPECT_EQ(toy->GetAdjValue(eAdjType), ToySprite::kToyType);
        EXPECT_GE(toy->GetSessionID(), 100);
        EXPECT_EQ(toy->GetToyName(), "testball");
        ASSERT_NE(toy->GetFilmstrip(), nullptr);
        EXPECT_TRUE(toy->GetFilmstrip()->IsLoaded());
        ASSERT_NE(toy->GetAwayFilmstrip(), nullptr);
        EXPECT_TRUE(toy->GetAwayFilmstrip()->IsLoaded());
        EXPECT_FALSE(toy->IsInitialized()) << "no sound list: a silent toy";
    }
    // Session numbers start at 100 and tell apart two toys of one module.
    EXPECT_NE(toys[0]->GetSessionID(), toys[1]->GetSessionID());
    // Kept past the deletion on purpose, as a bare address to look for in the world's list.
    const VrelSprite* first = toys[0].get();
    toys.clear();
    EXPECT_FALSE(InWorld(first));
}

TEST_F(ToySpriteTest, TheFirstToyOfAModuleAddsItsCyclingCaptionsOnce)
{
    const std::vector<uint8_t> pack = testfiles::ReadFile(fs::path(KOVI_TEST_MODULES) / "TestBall.pak");
    platform::StaticModuleRegistration registration(platform::StaticModule{
        "TestBall.toy",
        {{"GetDLLVersion", reinterpret_cast<void*>(&BuiltInVersion)},
         {"GetLoadInfo", reinterpret_cast<void*>(&BuiltInGetLoadInfo)},
         {"GetSprite", reinterpret_cast<void*>(&BuiltInGetSprite)}},
        pack});
    const fs::path art = m_temp / "content" / "Art" / "Sprites" / "Toyz" / "testball";
    for (const char* file : {"testball.spr", "testball_Away.spr"})
        testfiles::WriteFile(art / file, std::string(4, '\0'));
    // Two captions: at least 16 tab-separated columns each.
    std::string line = "9600";
    // The first column is already there, so 15 more make 16.
    for (int i = 1; i < 16; ++i) line += "\t1";
    testfiles::WriteFile(art / "BCycle_testball.txt", line + "\n" + line + "\n");
    UseContentRoot(m_temp / "content");
    // The captions and the list of their sources are static, so both are emptied before the test,
    // and again after it for the tests that follow.
    BannerSprite::s_BCycle.Free();
    BannerSprite::s_BCycleSources.clear();

    std::vector<std::unique_ptr<ToySprite>> toys = BuildAll("\\Resource\\Toyz\\TestBall.toy");
    ASSERT_EQ(toys.size(), 2u) << "both items share the module's one folder";
    // Both toys use the same folder: without the check for a source already read, its two captions
    // would be added twice and the count would be 4.
    EXPECT_EQ(BannerSprite::s_BCycle.GetCount(), 2) << "added by the first toy alone";
    BannerSprite::s_BCycle.Free();
    BannerSprite::s_BCycleSources.clear();
}

TEST_F(ToySpriteTest, ToyWithoutItsArtRaisesTheFilmstripsError)
{
    const std::vector<uint8_t> pack = testfiles::ReadFile(fs::path(KOVI_TEST_MODULES) / "TestBall.pak");
    platform::StaticModuleRegistration registration(platform::StaticModule{
        "TestBall.toy",
        {{"GetDLLVersion", reinterpret_cast<void*>(&BuiltInVersion)},
         {"GetLoadInfo", reinterpret_cast<void*>(&BuiltInGetLoadInfo)},
         {"GetSprite", reinterpret_cast<void*>(&BuiltInGetSprite)}},
        pack});
    // The content folder gets no art this time, so the module's records load and the toy can be
    // built, but InitToy has nothing to open.
    UseContentRoot(m_temp / "content");
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, "\\Resource\\Toyz\\TestBall.toy");
    std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeToy, "\\Resource\\Toyz\\TestBall.toy", 0));
    auto* toy = dynamic_cast<ToySprite*>(built.get());
    ASSERT_NE(toy, nullptr);
    // The item is not released from its pointer as in BuildAll, so it is freed at the end of the
    // test although InitToy failed.
    EXPECT_THROW(toy->InitToy(true, nullptr), ErrorType);
    // The error code is global and outlives the exception, so it is checked and then cleared for
    // later tests.
    EXPECT_EQ(XApex::theirError, kErrAssetNotFound);
    XApex::ClearError();
    // The art is loaded before the toy is registered, so a failure there leaves the world without
    // a half-made toy.
    EXPECT_FALSE(InWorld(toy));
}

TEST_F(ToySpriteTest, OurToyModuleOffersABallAndABlockDrawnFromItsOwnArt)
{
    UseContentRoot(KOVI_BUILD_ROOT);
    std::vector<std::unique_ptr<ToySprite>> toys = BuildAll("\\Resource\\Toyz\\Kovi Toys.toy");
    ASSERT_EQ(DownloadInfo::s_DownloadedToyz.GetCount(), 2);
    const LoadInfo& ball = DownloadInfo::s_DownloadedToyz[0];
    const LoadInfo& block = DownloadInfo::s_DownloadedToyz[1];
    EXPECT_STREQ(ball.name, "Ball");
    EXPECT_STREQ(ball.BName, "Kovi Toys");
    EXPECT_STREQ(ball.displayName, "Bouncy Ball");
    EXPECT_EQ(ball.id, 4101);
    EXPECT_STREQ(block.name, "Block");
    EXPECT_EQ(block.id, 4102);
    EXPECT_EQ(block.itemNumber, 1);
    EXPECT_FALSE(ball.IsClothingSpec() || block.IsClothingSpec());

    ASSERT_EQ(toys.size(), 2u);
    for (const auto& toy : toys) {
        SCOPED_TRACE(toy->GetLoadInfo().name);
        EXPECT_EQ(toy->GetToyName(), "KoviToys");
        Kovi5Filmstrip* art = toy->GetFilmstrip();
        ASSERT_NE(art, nullptr);
        // The three groups a flat toy switches between when it is grabbed, dropped and left to
        // rest.
        for (const char* group : {"RestingA", "GrabbedA", "DroppedA"}) EXPECT_GE(art->GetCommentIndex(group), 0) << group;
        EXPECT_EQ(art->GetNumFrames(), 5);
        ASSERT_NE(toy->GetAwayFilmstrip(), nullptr);
        EXPECT_GE(toy->GetAwayFilmstrip()->GetCommentIndex("AwayA"), 0);
        EXPECT_TRUE(toy->IsInitialized());
        EXPECT_EQ(toy->GetSoundCount(), 2);
        // The away picture is the smaller one.
        EXPECT_LT(toy->GetAwayFilmstrip()->GetBounds(short(0)).Width(), art->GetBounds(short(0)).Width());
    }
    // Each item has art of its own.
    EXPECT_NE(toys[0]->GetFilmstrip()->GetData(), toys[1]->GetFilmstrip()->GetData());
}

TEST_F(ToySpriteTest, OurFoodModuleOffersTwoBowlsOfSixPicturesAndCheeseThatCrumbles)
{
    UseContentRoot(KOVI_BUILD_ROOT);
    std::vector<std::unique_ptr<ToySprite>> toys = BuildAll("\\Resource\\Toyz\\Kovi Food.toy");
    ASSERT_EQ(toys.size(), 3u);
    // In item order, which the casts below rely on: food first, then water, then cheese.
    const char* names[] = {"Food Bowl", "Water Bowl", "Cheese"};
    for (size_t i = 0; i < toys.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(toys[i]->GetLoadInfo().name, names[i]);
        ASSERT_NE(toys[i]->GetFilmstrip(), nullptr);
        ASSERT_NE(toys[i]->GetAwayFilmstrip(), nullptr);
        EXPECT_GE(toys[i]->GetAwayFilmstrip()->GetCommentIndex("AwayA"), 0);
        EXPECT_TRUE(toys[i]->IsInitialized()) << "its sound list";
    }
    auto* food = dynamic_cast<Sprite_Bowl*>(toys[0].get());
    auto* water = dynamic_cast<SpriteDrinkable*>(toys[1].get());
    auto* cheese = dynamic_cast<Sprite_Food*>(toys[2].get());
    ASSERT_TRUE(food && water && cheese);
    // A drinkable is also a bowl, so the cast to Sprite_Bowl alone would not tell food from water.
    EXPECT_EQ(dynamic_cast<SpriteDrinkable*>(food), nullptr) << "food is eaten, not drunk";
    for (Sprite_Bowl* bowl : {food, static_cast<Sprite_Bowl*>(water)}) {
        // Five steps down from full make six pictures, numbered 0 to 5, so each bowl needs 4 x 6 =
        // 24 groups besides its front.
        EXPECT_EQ(bowl->GetFillSteps(), 5);
        EXPECT_EQ(bowl->GetAdjValue(eAdjToyz), 5);
        for (const char* stem : {"Grabbed", "Dropped", "Resting", "Used"})
            for (int step = 0; step <= 5; ++step)
                EXPECT_GE(bowl->GetFilmstrip()->GetCommentIndex(ToyStepGroup(stem, step).c_str()), 0)
                    << ToyStepGroup(stem, step);
        EXPECT_GE(bowl->GetFilmstrip()->GetCommentIndex("FrontA"), 0);
    }
    EXPECT_FALSE(food->GetRefills());
    EXPECT_TRUE(water->GetRefills());
    // A hungry pet finds food by these: edible, and for the food bowl not of water's flavour.
    EXPECT_GE(food->GetAdjValue(eAdjEdible), 50);
    EXPECT_NE(food->GetAdjValue(eAdjFlavor), 14);
    EXPECT_GE(water->GetAdjValue(eAdjEdible), 50);
    EXPECT_EQ(water->GetAdjValue(eAdjFlavor), 14);
    EXPECT_EQ(cheese->GetAdjValue(eAdjToyz), 14) << "the mice take crumbs of it";
    // The crumb comes back as a new sprite for the caller to delete.
    std::unique_ptr<VrelSprite> crumb(cheese->GetNewCrum());
    auto* crum = dynamic_cast<Sprite_Crum*>(crumb.get());
    ASSERT_NE(crum, nullptr);
    // The crumb gets one of three pictures, 0 to 2; each must have its resting group, whichever
    // this one drew.
    EXPECT_GE(crum->GetPicture(), 0);
    EXPECT_LE(crum->GetPicture(), 2);
    ASSERT_NE(crum->GetFilmstrip(), nullptr);
    for (int picture = 0; picture <= 2; ++picture)
        EXPECT_GE(crum->GetFilmstrip()->GetCommentIndex(ToyStepGroup("Resting", picture).c_str()), 0);
    // A crumb starts where the cheese is, not at the origin.
    EXPECT_EQ(crum->GetDrawPoint(), cheese->GetDrawPoint());
}

// The case's drawer offers cheese by the module name "Cheese.toy" (for the editions with cats): that module holds
// the cheese alone, a treat the case may hold, and gives the drawer its icon.
TEST_F(ToySpriteTest, TheDrawersCheeseIsAModuleOfItsOwnThatTheCaseMayHold)
{
    UseContentRoot(KOVI_BUILD_ROOT);
    const char* module = "\\Resource\\Toyz\\Cheese.toy";
    std::vector<std::unique_ptr<ToySprite>> toys = BuildAll(module);
    ASSERT_EQ(toys.size(), 1u);
    const LoadInfo& info = DownloadInfo::s_DownloadedToyz[0];
    EXPECT_STREQ(info.name, "Cheese");
    EXPECT_TRUE(info.flags & 2) << "the drawer lists only what the case may hold";
    auto* cheese = dynamic_cast<Sprite_Food*>(toys[0].get());
    ASSERT_NE(cheese, nullptr);
    EXPECT_EQ(cheese->GetAdjValue(eAdjEdible), 100);
    EXPECT_EQ(cheese->GetAdjValue(eAdjTasty), 95) << "a treat";
    ASSERT_NE(cheese->GetFilmstrip(), nullptr);
    EXPECT_TRUE(cheese->IsInitialized()) << "its sound list";
    // The same module also answers for the filmstrip type, and its item 0 there is the icon.
    std::unique_ptr<XDownload> icon(XDownload::DLLNew(kLoadTypeFilmstrip, module, 0));
    auto* picture = dynamic_cast<Kovi5Filmstrip*>(icon.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->GetNumFrames(), 0);
}

// Both bowls at each of their six steps, resting, and the food bowl's front over a bowl that shows it.
TEST_F(ToySpriteTest, OurBowlsAtEachStepMatchTheirGoldenPicture)
{
    UseContentRoot(KOVI_BUILD_ROOT);
    XRGBQuad savedPalette[256];
    // The palette is static and other tests draw with it, so it is copied here and put back at the
    // end.
    std::memcpy(savedPalette, XAbstractDraw::theirIdealBitmap.colors, sizeof savedPalette);
    const std::vector<uint8_t> paletteFile = testfiles::ReadFile(fs::path(KOVI_BUILD_ROOT) / "Art" / "palette.bmp");
    ReadPaletteBmp(paletteFile.data(), paletteFile.size(), XAbstractDraw::theirIdealBitmap.colors);
    std::vector<std::unique_ptr<ToySprite>> toys = BuildAll("\\Resource\\Toyz\\Kovi Food.toy");
    ASSERT_EQ(toys.size(), 3u);
    constexpr int kCell = 56;
    XDrawPort port;
    // Seven cells across and two down, 392 x 112 pixels: six steps and the front for each bowl.
    const XRect all(0, 0, kCell * 7, kCell * 2);
    port.XInitPort(&all, 24, false, true, false);
    // Filled first, so that pixels no bowl covers are the same on each run.
    port.XFillRect(all, 11);
    for (int row = 0; row < 2; ++row) {
        auto* bowl = dynamic_cast<Sprite_Bowl*>(toys[size_t(row)].get());
        ASSERT_NE(bowl, nullptr);
        Kovi5Filmstrip& art = *bowl->GetFilmstrip();
        // The art sits where the hand holds the bowl: each cell is placed by the full bowl's bottom centre, so the
        // steps and the front keep their places relative to it.
        const int full = art.GetCommentIndex(ToyStepGroup("Resting", 0).c_str());
        ASSERT_GE(full, 0);
        const XRect fullBounds = art.GetBounds(short(full));
        // The shift that brings the full bowl's bottom centre to the origin. With bounds from -30
        // to 10 across and a bottom of 5, it would be (10, -5).
        const int baseX = -(fullBounds.left + (fullBounds.right - fullBounds.left) / 2), baseY = -fullBounds.bottom;
        for (int step = 0; step <= 6; ++step) {
            // The seventh cell: the front of the bowl alone.
            const int frame = art.GetCommentIndex(step < 6 ? ToyStepGroup("Resting", step).c_str() : "FrontA");
            ASSERT_GE(frame, 0);
            XRect r = art.GetBounds(short(frame));
            // Puts that bottom centre in the middle of the cell, 8 pixels above its lower edge:
            // step 2 of the second row lands at 2 x 56 + 28 = 140 across and 56 + 48 = 104 down.
            r.Offset(baseX + step * kCell + kCell / 2, baseY + row * kCell + kCell - 8);
            art.DrawFilmstripImage(short(frame), &port, &r, nullptr, 253);
        }
    }
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/bowl_steps.png", palettepng::Capture(port));
    std::memcpy(XAbstractDraw::theirIdealBitmap.colors, savedPalette, sizeof savedPalette);
}

TEST_F(ToySpriteTest, OurBallToyModuleOffersATugToyThatStretchesAndABottleForTheSucklingMouth)
{
    UseContentRoot(KOVI_BUILD_ROOT);
    std::vector<std::unique_ptr<ToySprite>> toys = BuildAll("\\Resource\\Toyz\\Kovi Ball Toys.toy");
    ASSERT_EQ(toys.size(), 2u);
    auto* tug = dynamic_cast<ToySprite3D*>(toys[0].get());
    auto* bottle = dynamic_cast<ToySprite3D*>(toys[1].get());
    ASSERT_TRUE(tug && bottle);
    EXPECT_STREQ(tug->GetLoadInfo().name, "Tug Toy");
    EXPECT_STREQ(bottle->GetLoadInfo().name, "Milk Bottle");
    struct Row {
        ToySprite3D* toy;
        int balls;
        bool stretches;
        int snapBall;
    };
    // The tug toy is the one that stretches; the bottle keeps its length. The two also differ in
    // the ball they snap to.
    for (const Row row : {Row{tug, 9, true, 3}, Row{bottle, 6, false, 19}}) {
        SCOPED_TRACE(row.toy->GetLoadInfo().name);
        EXPECT_EQ(row.toy->GetAdjValue(EAdj(5)), 100) << "no 2-D grab and drop pictures";
        // These toys are drawn from their balls, so there is no main filmstrip; the away picture
        // is still a flat one.
        EXPECT_EQ(row.toy->GetFilmstrip(), nullptr);
        ASSERT_NE(row.toy->GetGlomz(), nullptr);
        EXPECT_EQ(row.toy->GetGlomz()->GetNumBalls(), row.balls);
        EXPECT_EQ(row.toy->GetTugStretchOn(), row.stretches);
        EXPECT_EQ(int(row.toy->GetSnapToUBall()), row.snapBall);
        ASSERT_NE(row.toy->GetAwayFilmstrip(), nullptr);
        EXPECT_GE(row.toy->GetAwayFilmstrip()->GetCommentIndex("AwayA"), 0);
        // The ball state must be filled by the time InitToy returns, or the rectangle would have
        // no size and the toy nothing to show.
        const XRect r = row.toy->GetNextBallState().frameRect;
        EXPECT_GT(r.Width(), 0);
        EXPECT_GT(r.Height(), 0);
    }
    EXPECT_GT(tug->GetNextBallState().frameRect.Width(), tug->GetNextBallState().frameRect.Height())
        << "the rope lies along x";
    EXPECT_GT(bottle->GetNextBallState().frameRect.Height(), bottle->GetNextBallState().frameRect.Width())
        << "the bottle stands up";
}

TEST_F(ToySpriteTest, OurCoughedUpToysAreAHairBallAndAFishBoneThatPetsKnowByTheirFlavor)
{
    UseContentRoot(KOVI_BUILD_ROOT);
    for (const char* module : {"\\Resource\\Toyz\\Hair Ball.toy", "\\Resource\\Toyz\\Fish Bone.toy"}) {
        SCOPED_TRACE(module);
        // BuildAll builds an item for each record in the list, so the first module's record would
        // otherwise be counted again for the second.
        DownloadInfo::s_DownloadedToyz.Clear();
        std::vector<std::unique_ptr<ToySprite>> toys = BuildAll(module);
        ASSERT_EQ(toys.size(), 1u);
        // Both toys carry the same value, so one test of the flavour finds either of them.
        EXPECT_EQ(toys[0]->GetAdjValue(eAdjFlavor), 17) << "what the cough-up counts";
        ASSERT_NE(toys[0]->GetFilmstrip(), nullptr);
        EXPECT_GE(toys[0]->GetFilmstrip()->GetCommentIndex("RestingA"), 0);
        ASSERT_NE(toys[0]->GetAwayFilmstrip(), nullptr);
        EXPECT_GE(toys[0]->GetAwayFilmstrip()->GetCommentIndex("AwayA"), 0);
    }
}

} // namespace
