// Our furniture and scenes hold what starts the behaviours a pet chooses by itself: soft beds for sleeping, nesting
// and bedding a newborn, a toy car to ride, a dispenser to play with, the hoop, the Kitchen's sink on a counter a
// dog climbs up to, and walls to climb. Each built module is loaded from the build's content root.
#include "../world/WorldFixture.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/behaviour/goals/NewbornGoals.h"
#include "Kovi/behaviour/goals/SleepGoals.h"
#include "Kovi/toys/Sprite_SBox.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/DownloadArea.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class ReachableFurnitureTest : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        mBuilt.clear();
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedArea.Clear();
        XLibraryList::s_FreeDLLs();
        WorldTest::TearDown();
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    // Item `item` of our toy module `name`, brought to life.
    ToySprite* Toy(const char* name, int item = 0)
    {
        const std::string module = std::string("\\Resource\\Toyz\\") + name + ".toy";
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, module.c_str());
        auto* toy = dynamic_cast<ToySprite*>(XDownload::DLLNew(kLoadTypeToy, module.c_str(), item));
        if (!toy) return nullptr;
        toy->SetSaveable(false);
        toy->InitToy(true, nullptr);
        return toy;
    }

    // Our scene module `name`, made as the program makes it.
    DownloadArea* Scene(const char* name)
    {
        const std::string module = std::string("\\Resource\\Area\\") + name + ".env";
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedArea, kLoadTypeArea, module.c_str());
        mBuilt.emplace_back(XDownload::DLLNew(kLoadTypeArea, module.c_str(), 0));
        return dynamic_cast<DownloadArea*>(mBuilt.back().get());
    }

    // Goes into the scene as the program does, which stocks it.
    static void Enter(DownloadArea& scene, const char* name)
    {
        g_Oberon.AddArea(scene);
        g_Oberon.SetNextArea(name);
        g_Oberon.RunTransitions();
    }

    // The Back Garden entered as the program enters it, stocked with its toys; null where it cannot be made.
    DownloadArea* EnterTheGarden()
    {
        for (const char* toy : {"Cushion", "Toy Car", "Hoop"}) {
            const std::string module = std::string("\\Resource\\Toyz\\") + toy + ".toy";
            XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, module.c_str());
        }
        DownloadArea* garden = Scene("Back Garden");
        if (garden) Enter(*garden, "Back Garden");
        return garden;
    }

    // The scene's sprite of that name, or null.
    static VrelSprite* Named(DownloadArea& scene, const char* name)
    {
        VrelSprite* found = nullptr;
        for (VrelSprite* sprite : scene.GetHostSprites())
            if (sprite && std::strcmp(sprite->GetLoadInfo().name, name) == 0) found = sprite;
        return found;
    }

    // Takes the scene away with the toys it stocked: those are the test's to delete; the scene's own fixtures go
    // with the scene.
    static void LeaveWithItsStock(DownloadArea& scene)
    {
        std::vector<VrelSprite*> stocked;
        for (VrelSprite* sprite : scene.GetHostSprites())
            if (sprite && sprite->GetIsToyz() && sprite->GetSaveable()) stocked.push_back(sprite);
        for (VrelSprite* sprite : stocked) {
            sprite->SetSaveable(false);
            g_Oberon.RemVrel(*sprite);
            delete sprite;
        }
        g_Oberon.RemoveArea(scene);
    }

    // Draws the sprite alone on a clear picture of the stage of that depth (8: palette entries; 24: what the art's
    // frames draw into) and hands `painted` each pixel it paints (x, y and its first byte); anything painted
    // outside its own rectangle fails the test.
    template <class Painted>
    static void DrawAlone(VrelSprite& sprite, int depth, Painted painted)
    {
        XDrawPort port;
        const XRect all(0, 0, 1024, 768);
        port.XInitPort(&all, depth, false, true, false);
        // A byte no drawing leaves behind, as the palette of a test may be all black.
        std::fill(port.GetBits(), port.GetBits() + port.GetRowBytes() * 768, uint8_t(0x5a));
        const int bytes = depth / 8;
        const std::vector<uint8_t> clear(port.GetBits(), port.GetBits() + bytes);
        XRect clip = all, where = sprite.GetDrawRect();
        sprite.Draw(&clip, &where, &port, eStackDrawPlain);
        const XRect at = sprite.GetDrawRect();
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                // The port keeps its rows bottom first.
                const uint8_t* pixel = port.GetBits() + (767 - y) * port.GetRowBytes() + x * bytes;
                if (std::equal(clear.begin(), clear.end(), pixel)) continue;
                EXPECT_TRUE(at.Contains(XPoint(x, y))) << "painted at " << x << ", " << y;
                painted(x, y, pixel[0]);
            }
    }
    // The rows where the sprite, drawn alone, paints water (the blue ramp's entries).
    static std::vector<int> WaterDrawn(VrelSprite& sprite)
    {
        std::vector<int> rows;
        DrawAlone(sprite, 8, [&rows](int, int y, uint8_t colour) {
            if (colour >= kBlueRamp && colour < kBlueRamp + 10 && (rows.empty() || rows.back() != y))
                rows.push_back(y);
        });
        return rows;
    }
    // The palette's blue ramp, ten shades.
    static constexpr int kBlueRamp = 130;

    std::vector<std::unique_ptr<XDownload>> mBuilt;
    std::filesystem::path mSavedContent, mSavedUser;
};

TEST_F(ReachableFurnitureTest, EachNewItemCarriesTheAdjectivesThatStartItsBehaviour)
{
    auto& room = MakeArea("Family Room", true);
    // Beds: a drowsy pet's bed, a parent's bed for its newborn and a nest all ask for big and soft.
    for (const char* bed : {"Pet Bed", "Cushion"}) {
        SCOPED_TRACE(bed);
        std::unique_ptr<ToySprite> toy(Toy(bed));
        ASSERT_NE(toy, nullptr);
        EXPECT_TRUE(GoalPutToBed::IsBed(toy.get()));
        EXPECT_GE(toy->GetAdjValue(eAdjSoft), newborn::kNestAtLeast);
        EXPECT_GE(toy->GetAdjValue(eAdjSize), newborn::kNestAtLeast);
        EXPECT_EQ(toy->GetAdjValue(eAdjType), ToySprite::kToyType) << "a nest is a toy";
        EXPECT_EQ(toy->GetAdjValue(eAdjSize), 100) << "never carried off to play";
    }
    // The car is ridden: fully rideable, and not so big that a pet passes it by.
    std::unique_ptr<ToySprite> car(Toy("Toy Car"));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetAdjValue(eAdjRideable), 100);
    EXPECT_LT(car->GetAdjValue(eAdjSize), 100);
    // The dispenser is Toyz 11 and holds the ball it hands out; a ball taken out is followed by the next.
    std::unique_ptr<ToySprite> dispenser(Toy("Ball Dispenser"));
    ASSERT_NE(dispenser, nullptr);
    EXPECT_EQ(dispenser->GetAdjValue(eAdjToyz), 11);
    auto* box = dynamic_cast<Sprite_SBox*>(dispenser.get());
    ASSERT_NE(box, nullptr);
    // Brought to life, it holds its first ball.
    ASSERT_EQ(box->GetHostSize(0), 1);
    VrelSprite* ball = box->GetHostSprites()[0];
    ASSERT_NE(ball, nullptr);
    EXPECT_STREQ(ball->GetLoadInfo().name, "Little Ball");
    EXPECT_LT(ball->GetAdjValue(eAdjSize), 50);
    g_Oberon.MoveVrelToHost(*ball, room, -1);
    EXPECT_EQ(box->GetHostSize(0), 1) << "the next ball";
    for (VrelSprite* inside : std::vector<VrelSprite*>(box->GetHostSprites().begin(), box->GetHostSprites().end())) {
        if (!inside) continue;
        g_Oberon.RemVrel(*inside);
        delete inside;
    }
    g_Oberon.RemVrel(*ball);
    delete ball;
    // The hoop a pet leaps through is found by its name.
    std::unique_ptr<ToySprite> hoop(Toy("Hoop"));
    ASSERT_NE(hoop, nullptr);
    EXPECT_STREQ(hoop->GetLoadInfo().name, "Hoop");
    for (ToySprite* toy : {car.get(), dispenser.get(), hoop.get()}) g_Oberon.RemVrel(*toy);
}

// The Kitchen counter's top is a ledge for pets with its first flag set (a dog climbs up after what lies there);
// the sink stands on it, and its tap runs for a while now and then, which the sink answers when asked if it is on.
// The sink is a fixture of kind 5, not a toy: a cat up on the counter finds the sink it came to drink at among the
// scene's sprites of that kind, and jumps straight down again when there is none.
TEST_F(ReachableFurnitureTest, TheKitchenSinkStandsOnTheCounterLedgeAndItsTapRunsNowAndThen)
{
    DownloadArea* kitchen = Scene("Kitchen");
    ASSERT_NE(kitchen, nullptr);
    ASSERT_EQ(kitchen->GetLedges().GetCount(), 1);
    Ledge* counter = kitchen->GetLedges()[0];
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->GetFirstFlag());
    EXPECT_TRUE(counter->GetPetsAllowed());
    Enter(*kitchen, "Kitchen");
    VrelSprite* sink = Named(*kitchen, "Sink");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->GetCurrentLedge(), counter);
    EXPECT_EQ(sink->GetAdjValue(eAdjType), 5);
    AdjMatch fixtures(eMatchAll);
    fixtures.Append(eAdjType, eTestEqual, 5);
    tlvector<VrelSprite*> found;
    g_Oberon.GetCurrentArea()->GetHostList(found, fixtures, kHostAll);
    EXPECT_NE(std::find(found.begin(), found.end(), sink), found.end()) << "the sink among the scene's fixtures";
    constexpr int kFramesPerSecond = 20;
    int on = -1, off = -1;
    std::vector<int> wetRows;
    for (int frame = 1; frame <= 120 * kFramesPerSecond && off < 0; ++frame) {
        const bool was = sink->GetActive();
        sink->RunUpdate();
        if (!was && sink->GetActive()) on = frame;
        if (was && !sink->GetActive()) off = frame;
        if (frame == 1 || frame == on || frame == off) {
            SCOPED_TRACE(frame);
            wetRows = WaterDrawn(*sink);
            if (frame == on) EXPECT_FALSE(wetRows.empty()) << "the running water is drawn";
            else EXPECT_TRUE(wetRows.empty()) << "no water while the tap is off";
        }
        if (frame == on) {
            // A stream from the spout, a few pixels below the sink's top, down to the basin at its bottom.
            const XRect at = sink->GetDrawRect();
            ASSERT_FALSE(wetRows.empty());
            EXPECT_LE(wetRows.front(), at.top + 6);
            EXPECT_EQ(wetRows.back(), at.bottom - 1);
            EXPECT_EQ(int(wetRows.size()), wetRows.back() - wetRows.front() + 1) << "unbroken";
        }
    }
    EXPECT_EQ(on, 90 * kFramesPerSecond) << "dry for a minute and a half";
    EXPECT_EQ(off - on, 15 * kFramesPerSecond) << "then runs for fifteen seconds";
    g_Oberon.RemoveArea(*kitchen);
}

// The bone the Kitchen leaves on its counter is made a little above the counter's top: it falls onto the counter's
// ledge and lies there, drawn where it lies.
TEST_F(ReachableFurnitureTest, TheBoneStockedAboveTheKitchenCounterLandsOnItAndIsDrawnThere)
{
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, "\\Resource\\Toyz\\Bone.toy");
    DownloadArea* kitchen = Scene("Kitchen");
    ASSERT_NE(kitchen, nullptr);
    ASSERT_EQ(kitchen->GetLedges().GetCount(), 1);
    Ledge* counter = kitchen->GetLedges()[0];
    Enter(*kitchen, "Kitchen");
    VrelSprite* bone = Named(*kitchen, "Bone");
    ASSERT_NE(bone, nullptr) << "stocked on the scene's floor list";
    for (int frame = 0; frame < 60; ++frame) {
        kitchen->RunAlways();
        kitchen->RunUpdate();
    }
    EXPECT_EQ(bone->GetInHost(), kitchen);
    EXPECT_EQ(bone->GetCurrentLedge(), counter);
    const XRect at = bone->GetDrawRect();
    EXPECT_FALSE(at.IsEmpty());
    EXPECT_GE(at.bottom, counter->GetBounds().top) << "lying on the counter's top";
    EXPECT_LE(at.bottom, counter->GetBounds().bottom);
    int painted = 0;
    DrawAlone(*bone, 24, [&painted](int, int, uint8_t) { ++painted; });
    EXPECT_GT(painted, at.Width() * at.Height() / 4) << "drawn in its rectangle";
    LeaveWithItsStock(*kitchen);
}

// The Back Garden's car, left at rest, drives off by itself, and drives so that a pet can ride it: the chase of a
// ride guesses where a toy moving at 5 px a frame or more will be 10 (a dog) or 12 (a cat) frames on from its last
// two points, and the pet lands there; the car must then be within 25 px of that point, and the ride lasts only
// while it moves at 5 or more. Pushed once and slowed by the floor, the car ended up over 25 px from the guess and
// fell below the ride's speed within a second.
TEST_F(ReachableFurnitureTest, TheGardenCarDrivesOffWhereAChaseExpectsItAndLongEnoughToBeRidden)
{
    DownloadArea* garden = EnterTheGarden();
    ASSERT_NE(garden, nullptr);
    VrelSprite* car = Named(*garden, "Toy Car");
    ASSERT_NE(car, nullptr);
    constexpr int kFramesPerSecond = 20;
    constexpr double kRideSpeed = 5.0;
    constexpr int kLanding = 25;
    const auto frame = [&] {
        garden->RunAlways();
        garden->RunUpdate();
    };
    // It settles, then waits its turn to drive.
    int waited = 0;
    while (car->GetSpeed() < kRideSpeed && waited < 60 * kFramesPerSecond) frame(), ++waited;
    ASSERT_GE(car->GetSpeed(), kRideSpeed) << "never drove off in a minute";
    std::vector<XPoint> at = {car->GetDrawPoint()};
    std::vector<double> speed = {car->GetSpeed()};
    for (int i = 0; i < 30 * kFramesPerSecond && car->GetSpeed() > 0; ++i) {
        frame();
        at.push_back(car->GetDrawPoint());
        speed.push_back(car->GetSpeed());
    }
    EXPECT_EQ(car->GetSpeed(), 0) << "comes to rest";
    int fast = 0;
    while (fast < int(speed.size()) && speed[size_t(fast)] >= kRideSpeed) ++fast;
    EXPECT_GE(fast, 3 * kFramesPerSecond) << "at a ride's speed for a few seconds: time to come up to it and ride";
    for (int ahead : {10, 12})
        for (size_t i = 1; i + size_t(ahead) < at.size(); ++i) {
            if (speed[i] < kRideSpeed) continue;
            const XPoint guess = at[i] + XPoint((at[i].x - at[i - 1].x) * ahead, (at[i].y - at[i - 1].y) * ahead);
            const XPoint there = at[i + size_t(ahead)];
            EXPECT_LE(std::hypot(there.x - guess.x, there.y - guess.y), kLanding)
                << ahead << " frames on from frame " << i << " of the drive";
        }
    LeaveWithItsStock(*garden);
}

// Driving by itself and rolling to a stop after, the Back Garden's car stays wholly on the stage the user sees: it
// turns where the stage ends. The floor's walls stand 100 px beyond the stage, and the car's first drive from where
// the garden stocks it, towards the middle and on, ended with it partly past the left edge.
TEST_F(ReachableFurnitureTest, TheGardenCarTurnsWhereTheStageEndsAndStaysInSight)
{
    DownloadArea* garden = EnterTheGarden();
    ASSERT_NE(garden, nullptr);
    VrelSprite* car = Named(*garden, "Toy Car");
    ASSERT_NE(car, nullptr);
    const XRect stage = Get_ShlGlobals()->mShlRect;
    constexpr int kFramesPerSecond = 20;
    // Three drives, each after twenty seconds at rest, five seconds long, then the roll to a stop.
    int nearest = stage.Width(), drives = 0;
    bool wasStill = true;
    for (int frame = 0; frame < 90 * kFramesPerSecond; ++frame) {
        garden->RunAlways();
        garden->RunUpdate();
        const XRect at = car->GetDrawRect();
        if (at.left < stage.left || at.right > stage.right) {
            ADD_FAILURE() << "at " << at.left << ".." << at.right << " in frame " << frame << " of drive " << drives;
            break;
        }
        if (car->GetSpeed() > 0) {
            nearest = std::min({nearest, at.left - stage.left, stage.right - at.right});
            if (wasStill) ++drives;
        }
        wasStill = car->GetSpeed() == 0;
    }
    EXPECT_GE(drives, 2);
    EXPECT_LE(nearest, 8) << "came up to an edge, to turn there";
    LeaveWithItsStock(*garden);
}

// The Back Garden's walls are for climbing; the rooms' are not.
TEST_F(ReachableFurnitureTest, OnlyTheBackGardenHasWallsToClimb)
{
    for (const char* name : {"Family Room", "Kitchen", "Nursery", "Back Garden", "Salon"}) {
        SCOPED_TRACE(name);
        DownloadArea* scene = Scene(name);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->GetHasClimbableWalls(), std::strcmp(name, "Back Garden") == 0);
    }
}

// The first stock of a scene: the Nursery's bed, the Back Garden's cushion, car and hoop
// stand on the floor, and stocking them leaves the game's random stream where it was.
TEST_F(ReachableFurnitureTest, TheScenesAreStockedWithTheirBedsCarAndHoopWithoutMovingTheRandomStream)
{
    struct Row {
        const char* scene;
        std::vector<const char*> toys;
    };
    const Row rows[] = {{"Nursery", {"Pet Bed"}}, {"Back Garden", {"Cushion", "Toy Car", "Hoop"}}};
    for (const char* toy : {"Pet Bed", "Cushion", "Toy Car", "Hoop"}) {
        const std::string module = std::string("\\Resource\\Toyz\\") + toy + ".toy";
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, module.c_str());
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scene);
        DownloadArea* scene = Scene(row.scene);
        ASSERT_NE(scene, nullptr);
        g_Oberon.AddArea(*scene);
        platform::GlobalRandom().Seed(99);
        platform::Random stream = platform::GlobalRandom();
        scene->RealFillOnce(ERunMode(2), false);
        EXPECT_EQ(platform::GlobalRandom().Next(), stream.Next());
        for (const char* toy : row.toys) {
            VrelSprite* found = Named(*scene, toy);
            ASSERT_NE(found, nullptr) << toy;
            EXPECT_EQ(found->GetInHost(), scene);
            EXPECT_EQ(found->GetCurrentLedge(), nullptr) << "on the floor";
        }
        std::vector<VrelSprite*> stocked(scene->GetHostSprites().begin(), scene->GetHostSprites().end());
        for (VrelSprite* sprite : stocked)
            if (sprite) {
                sprite->SetSaveable(false);
                g_Oberon.RemVrel(*sprite);
                delete sprite;
            }
        g_Oberon.RemoveArea(*scene);
    }
}

} // namespace
