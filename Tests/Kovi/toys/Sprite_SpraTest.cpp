/*
 * Checks the spray bottle and the cloud of mist it owns. Letting go of the bottle places the cloud
 * at the bottle's draw point; at its third frame the cloud wets the pets, bowls and seeds it
 * covers, and when it has played out it returns to the Crib area. The doubles below record the
 * events, sounds and rushes they receive, so the tests can compare exact lists. The last tests
 * cover a pet partly hidden by the case, and who deletes the cloud when a scene closes.
 */
#include "Kovi/toys/Sprite_Spra.h"

#include "FurnitureFixture.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/Sprite_Seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace furnituretest;

// Path of the art the next mist loads. It must be set before the bottle's InitToyHostStuff, which
// is when the mist is made.
std::string g_mistArt;

class TestMist : public Sprite_Mist {
public:
    void InitToyResources() override
    {
        auto* art = new Kovi5Filmstrip(nullptr);
        art->LoadFilmstrip(g_mistArt.c_str());
        art->JumpCut(0);
        SetFilmstrip(art);
    }
};

class TestBottle : public Sprite_Spra {
public:
    // The cloud may be out in an area when its bottle dies, so it is taken from the world before
    // it is deleted. GetMist can be null, for example when the bottle was never set up.
    ~TestBottle() override
    {
        if (Sprite_Mist* mist = GetMist()) {
            g_Oberon.RemVrel(*mist);
            delete mist;
        }
    }
    Sprite_Mist* MakeMist() override { return new TestMist; }
    void PlayFoleySound(EFoleySound sound, EFlavor flavour) override
    {
        heard.push_back(sound);
        Sprite_Spra::PlayFoleySound(sound, flavour);
    }
    std::vector<int> heard;
};

// A pet without breed data: the breed and species steps are empty, so it can be built without any
// content. Of the events it keeps 13 and 14 and drops the rest, passing none to PetSprite.
class WetPet : public PetSprite {
public:
    WetPet() { SetAdjValue(eAdjChrz, 1); }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    // Only what the spray tells.
    void PushEvent(EventName event, VrelSprite*, VrelSprite*) override
    {
        if (event == 13 || event == 14) events.push_back(int(event));
    }
    std::vector<int> events;
};

// A pet that stays where it is put, however long the frames.
class StillPet : public WetPet {
public:
    void RunUpdate() override {}
};

// Gives the count of sounds an ordinary toy makes when dropped, to be subtracted from the
// bottle's.
class HeardToy : public SmallToy {
public:
    void PlayFoleySound(EFoleySound sound, EFlavor flavour) override
    {
        heard.push_back(sound);
        SmallToy::PlayFoleySound(sound, flavour);
    }
    std::vector<int> heard;
};

class RushBowl : public Sprite_Bowl {
public:
    RushBowl() : Sprite_Bowl(5, true) {}
    // Records the amount and returns it without calling the base, so the bowl's real rush never
    // starts.
    int SetRush(int n) override
    {
        rushes.push_back(n);
        return n;
    }
    std::vector<int> rushes;
};

class RushSeed : public Sprite_Seed {
public:
    RushSeed() { SetAdjValue(eAdjToyz, kToyzSeed); }
    int SetRush(int n) override
    {
        rushes.push_back(n);
        return n;
    }
    std::vector<int> rushes;
};

class SprayTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        // The cloud needs this area to go back to after playing.
        MakeArea("Crib");
    }
    // A bottle whose cloud is 130 x 80 and plays `frames` frames.
    TestBottle& PutBottle(int frames)
    {
        // The frame count is part of the name, so clouds of different lengths do not share an art
        // file.
        g_mistArt = WriteArt("Mist" + std::to_string(frames), {{"UsedA", 0, 0, 130, 80, frames}});
        TestBottle& bottle = Put<TestBottle>(XRect(500, 300, 520, 340), "Water Spray Bottle");
        bottle.SetPhysical(false);
        bottle.InitToyHostStuff();
        return bottle;
    }
};

TEST_F(SprayTest, TheCloudWetsWhatItCoversOnceAtItsThirdFrameAndThenGoesBackToTheCrib)
{
    TestBottle& bottle = PutBottle(5);
    ASSERT_NE(bottle.GetMist(), nullptr);
    Sprite_Mist& mist = *bottle.GetMist();
    EXPECT_EQ(mist.GetOwner(), &bottle);
    // The cloud centred on (300, 200) covers 235..365 x 160..240; it wets up to 30 short of its right edge.
    WetPet& under = Put<WetPet>(XRect(250, 180, 290, 220), "Under");
    WetPet& edge = Put<WetPet>(XRect(340, 180, 380, 220), "Edge"); // only in the last 30 pixels
    WetPet& far = Put<WetPet>(XRect(700, 180, 740, 220), "Far");
    RushBowl& bowl = Put<RushBowl>(XRect(280, 220, 300, 240), "Bowl");
    RushSeed& seed = Put<RushSeed>(XRect(240, 200, 250, 210), "Seed");
    RushBowl& dryBowl = Put<RushBowl>(XRect(600, 220, 620, 240), "Bowl");
    mist.Spray(XPoint(300, 200), m_cursor);
    EXPECT_EQ(mist.GetInHost(), static_cast<Host*>(m_area));
    EXPECT_EQ(mist.GetDrawPoint(), XPoint(300, 200));
    // Eight frames outlast the cloud's five, so by now it has wetted and gone. The one-entry lists
    // below show that the wetting happened once.
    Idle(8);
    EXPECT_EQ(under.events, std::vector<int>{14});
    EXPECT_EQ(edge.events, std::vector<int>{13});
    EXPECT_EQ(far.events, std::vector<int>{13});
    EXPECT_EQ(bowl.rushes, std::vector<int>{3});
    EXPECT_EQ(seed.rushes, std::vector<int>{3});
    EXPECT_TRUE(dryBowl.rushes.empty());
    EXPECT_EQ(bowl.GetAdjValue(EAdj(14)), -1) << "only a toy whose adjective 14 is 0 becomes 1";
    EXPECT_EQ(mist.GetInHost(), static_cast<Host*>(g_Oberon.GetArea("Crib")));
    EXPECT_EQ(mist.GetSprayer(), nullptr);
}

TEST_F(SprayTest, ACloudThatNeverReachesItsThirdFrameWetsNothing)
{
    // With two frames there is no third, and the wetting hangs on that frame, so even the pet in
    // the middle of the cloud hears nothing.
    TestBottle& bottle = PutBottle(2);
    WetPet& under = Put<WetPet>(XRect(250, 180, 290, 220), "Under");
    RushBowl& bowl = Put<RushBowl>(XRect(280, 220, 300, 240), "Bowl");
    bottle.GetMist()->Spray(XPoint(300, 200), nullptr);
    Idle(6);
    EXPECT_TRUE(under.events.empty());
    EXPECT_TRUE(bowl.rushes.empty());
}

TEST_F(SprayTest, LettingGoOfTheBottleSpraysWhereItIsAndASecondSprayStartsAgain)
{
    TestBottle& bottle = PutBottle(5);
    PickUpAndRelease(XPoint(510, 320), XPoint(400, 300), 0);
    Sprite_Mist& mist = *bottle.GetMist();
    ASSERT_EQ(mist.GetInHost(), static_cast<Host*>(m_area));
    EXPECT_EQ(mist.GetSprayer(), static_cast<VrelSprite*>(m_cursor));
    const XPoint first = mist.GetDrawPoint();
    EXPECT_EQ(first, bottle.GetDrawPoint());
    // Lets the first cloud get under way, so that a restart can be told from a cloud that merely
    // moved: at least 4 of its 5 frames must remain after the second spray.
    Idle(1);
    PickUpAndRelease(bottle.GetDrawPoint(), XPoint(200, 300), 0);
    EXPECT_EQ(mist.GetDrawPoint(), bottle.GetDrawPoint());
    EXPECT_NE(mist.GetDrawPoint(), first);
    EXPECT_EQ(mist.GetFilmstrip()->GetQueue()->GetRemaining() >= 4, true) << "the cloud plays from its start";

    bottle.SetShouldIBeDeleted(true);
    EXPECT_TRUE(mist.GetShouldIBeDeleted()) << "the bottle takes its mist along";
    // Both marks are taken back, since the fixture still owns the bottle and the bottle its mist.
    bottle.SetShouldIBeDeleted(false);
    mist.SetShouldIBeDeleted(false);
}

// The drop of any toy already makes its sound (1 when set down, none when thrown); the bottle adds a hiss of
// the same sound only when it is thrown.
TEST_F(SprayTest, OnlyABottleLetGoFastHissesButEitherWaySprays)
{
    // The hiss starts at a speed of exactly 30.0, so the two rows stand on either side of that
    // limit.
    for (const double speed : {29.99, 30.0}) {
        SCOPED_TRACE(speed);
        HeardToy& plain = Put<HeardToy>(XRect(600, 300, 620, 340), "Plain");
        plain.SetSpeed(speed);
        plain.RunClicksDropped("DroppedA", "RestingA");
        TestBottle& bottle = PutBottle(5);
        bottle.SetSpeed(speed);
        bottle.RunClicksDropped("DroppedA", "RestingA");
        const auto hisses = [](const std::vector<int>& heard) { return std::count(heard.begin(), heard.end(), 1); };
        // The ordinary drop sound is also 1, so the plain toy's count is taken off and what
        // remains is the bottle's own hiss.
        EXPECT_EQ(hisses(bottle.heard) - hisses(plain.heard), speed >= 30.0 ? 1 : 0);
        EXPECT_EQ(bottle.GetMist()->GetInHost(), static_cast<Host*>(m_area));
        EXPECT_EQ(bottle.GetMist()->GetDrawPoint(), bottle.GetDrawPoint());
    }
}

// A pet behind the case is only dampened (13) when less than 50 pixels of it show beside the case both across
// and down; a wider or taller part showing is sprayed (14).
TEST_F(SprayTest, APetMostlyHiddenBehindTheCaseIsOnlyDampened)
{
    struct Row {
        const char* what;
        int dx, dy; // the 90 x 90 pet's place from the case's right top (dx) or left top
        bool fromRight;
        bool caseInFront;
        int event;
    };
    // The pet is 90 wide and high, and dx and dy shift it from a corner of the case. From the
    // right edge, -45 leaves 45 pixels showing and -40 leaves 50; a dy of -49 leaves 49 above the
    // top. Fifty in either direction is enough for 14.
    const Row rows[] = {
        {"wholly behind", 10, 0, false, true, 13},
        {"45 across showing", -45, 0, true, true, 13},
        {"50 across showing", -40, 0, true, true, 14},
        {"49 down showing", 10, -49, false, true, 13},
        {"50 down showing", 10, -50, false, true, 14},
        {"in front of the case", 10, 0, false, false, 14},
    };
    TestBottle& bottle = PutBottle(5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Placed before the case and so behind it. For the last row the pet is moved again with -1
        // and comes out in front.
        StillPet& pet = Put<StillPet>(XRect(0, 0, 90, 90), "Pet");
        auto carryingCase = std::make_unique<Sprite_Case>();
        g_Oberon.MoveVrelToHost(*carryingCase, *m_area, -1);
        Set_g_Case(carryingCase.get());
        Idle(1); // the case takes its own place
        if (!row.caseInFront) g_Oberon.MoveVrelToHere(pet, -1);
        const XRect box = carryingCase->GetDrawRect();
        // The case must be at least as tall as the pet, or part of the pet would show below it and
        // spoil the rows' figures.
        ASSERT_GE(box.Height(), 90);
        const int left = (row.fromRight ? box.right : box.left) + row.dx;
        pet.SetDrawRect(XRect(left, box.top + row.dy, left + 90, box.top + row.dy + 90));
        ASSERT_EQ(pet.GetIsBehind(*carryingCase, true), row.caseInFront);
        const XRect placed = pet.GetDrawRect();
        bottle.GetMist()->Spray(placed.GetCenter(), m_cursor);
        Idle(8);
        EXPECT_EQ(carryingCase->GetDrawRect(), box);
        ASSERT_EQ(pet.GetDrawRect(), placed) << "it stood still";
        EXPECT_EQ(pet.events, std::vector<int>{row.event});
        Set_g_Case(nullptr);
        g_Oberon.RemVrel(*carryingCase);
        // The fixture keeps this pet until the test ends, so it is parked far away, where the
        // sprays of later rows do not reach it.
        pet.SetDrawRect(XRect(-900, -900, -890, -890));
    }
}

// The program closes while the cloud is out in the scene: the scene deletes the bottle, which takes its cloud
// along, and the cloud, which the scene also held, is not deleted a second time.
TEST_F(SprayTest, ASceneClosingAtExitWhileTheCloudIsOutDeletesTheBottleAndItsCloudOnce)
{
    g_mistArt = WriteArt("Mist5", {{"UsedA", 0, 0, 130, 80, 5}});
    auto porch = std::make_unique<worldtest::TestArea>("Porch");
    g_Oberon.AddArea(*porch);
    porch->InitHost(eOpenAll, false, 0);
    // Made with new and not through Put, because the scene is to delete it; a fixture that also
    // owned it would delete it again.
    auto* bottle = new TestBottle;
    bottle->SetDrawRect(XRect(500, 300, 520, 340));
    bottle->InitToyHostStuff();
    ASSERT_NE(bottle->GetMist(), nullptr);
    // These pointers turn null when their sprite is deleted, which lets the test check both
    // deletions without touching freed memory.
    XTSmartPtr<VrelSprite> mist = bottle->GetMist();
    XTSmartPtr<VrelSprite> held = bottle;
    g_Oberon.MoveVrelToHost(*bottle, *porch, -1);
    g_Oberon.MoveVrelToHost(*mist, *porch, -1);
    ASSERT_EQ(porch->GetHostSprites().GetCount(), 2);

    // Set before the area is removed and destroyed, because this is the closing the test is about,
    // and cleared afterwards for the tests that follow.
    Get_ShlGlobals()->mShuttingDown = true;
    g_Oberon.RemoveArea(*porch);
    porch.reset();
    Get_ShlGlobals()->mShuttingDown = false;
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(mist.get(), nullptr);
}

} // namespace
