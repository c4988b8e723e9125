// A pet's questions about the toys, the shelf, the mice and their holes, on the real world objects.
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/HandWorld.h"
#include "Platform/Random.h"
#include "Support/TestBreed.h"

#include <optional>

namespace worldtest {
namespace {

// Lets the fixture call the set-up of the utility sprites, and lets a test place the pet at an
// exact point, which the ledge test needs for limits one pixel apart.
class QueryPet : public TestBreed<PetSprite> {
public:
    using PetSprite::InitPetSprite_SetUtilitySprites;
    // Every ball at one point when the test says where.
    XPoint GetBallPoint(int ball) override { return ballsAt ? *ballsAt : TestBreed<PetSprite>::GetBallPoint(ball); }
    // While empty, the balls keep their real places. Only the ledge test fills it.
    std::optional<XPoint> ballsAt;
};

class PetToyQueriesTest : public HandWorldTest {
protected:
    void SetUp() override
    {
        HandWorldTest::SetUp();
        // The mouse hole and haul point tests replace this play area in each of their cases; the
        // others rely on it.
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        m_pet = &Put<QueryPet>(XRect(450, 420, 550, 480), "Pet");
        m_pet->SetPhysical(false);
        m_pet->InitHost(eOpenAll, false, 0);
        m_pet->InitPetSprite_SetUtilitySprites();
        // A fixed size makes distances that depend on it easy to work out: three times 70 is the
        // 210 of the mouse hole test.
        m_pet->mBodySize = 70;
    }
    void TearDown() override
    {
        // The shelf test leaves its own case in this global. It is cleared before the world goes,
        // so that the next test does not start with a pointer to a sprite of this one.
        g_Case = nullptr;
        HandWorldTest::TearDown();
    }

    VrelSprite& PutToy(XRect where, int size, const char* name = "Toy")
    {
        VrelSprite& toy = Put(where, name);
        toy.SetPhysical(false);
        toy.SetAdjValue(eAdjType, 6);
        toy.SetAdjValue(eAdjSize, size);
        return toy;
    }

    QueryPet* m_pet = nullptr;
};

TEST_F(PetToyQueriesTest, ACloseToyIsNeverOneOfSizeHundredButCanBeNinetyNine)
{
    // Big overlaps the pet's rectangle and Far starts 350 pixels to its right. With the first
    // refused for its size and the second for its distance, Fits is the only toy that can be
    // returned, and leaving it out must give null.
    VrelSprite& big = PutToy(XRect(500, 430, 540, 470), 100, "Big");
    VrelSprite& fits = PutToy(XRect(520, 430, 560, 470), 99, "Fits");
    PutToy(XRect(900, 430, 940, 470), 10, "Far");
    int picked = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        platform::GlobalRandom().Seed(seed);
        VrelSprite* toy = m_pet->GetCloseToy(nullptr);
        EXPECT_NE(toy, &big);
        if (toy == &fits) ++picked;
        EXPECT_EQ(m_pet->GetCloseToy(&fits), nullptr) << "the one toy in reach is the one left out";
    }
    // Nine chances in ten over 40 seeds give 36 on average. The limit of 30 leaves room for
    // chance, yet is far above the 20 that an even draw would average.
    EXPECT_GT(picked, 30) << "taken with nine chances in ten";
}

TEST_F(PetToyQueriesTest, TheHoardIsMadeOfToysNeverOfTheBowls)
{
    m_pet->mHoardPoint = XPoint(800, 200);
    VrelSprite& ball = PutToy(XRect(20, 700, 60, 740), 20, "Ball");
    // The bowl has the ball's type 6 and stands right beside it, so neither type nor place can be
    // what rules it out.
    Sprite_Bowl& bowl = Put<Sprite_Bowl>(XRect(60, 700, 100, 740), "Bowl");
    bowl.SetPhysical(false);
    bowl.SetAdjValue(eAdjType, 6);
    bowl.SetAdjValue(eAdjToyz, 5);
    bowl.SetAdjValue(eAdjSize, 30);
    int balls = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        platform::GlobalRandom().Seed(seed);
        VrelSprite* found = m_pet->GetHoardingSprite();
        EXPECT_NE(found, static_cast<VrelSprite*>(&bowl));
        balls += found == &ball;
    }
    // Finding a toy for the hoard is not left to chance: each of the 20 seeds must give the ball.
    EXPECT_EQ(balls, 20);
}

TEST_F(PetToyQueriesTest, AKnockSendsOneToyOffTheShelfAndNoneWhileItIsMinimised)
{
    Sprite_Case& carryingCase = Put<Sprite_Case>(XRect(0, 500, 300, 700), "Case");
    carryingCase.InitHost(eOpenAll, false, 0);
    g_Case = &carryingCase;
    std::vector<VrelSprite*> toys;
    for (int i = 0; i < 4; ++i) {
        // The toys stand side by side within the case, from 20 to 60 for the first up to 200 to
        // 240 for the last.
        VrelSprite& toy = MakeSprite("Toy", -1, XRect(20 + 60 * i, 550, 60 + 60 * i, 590));
        toy.SetPhysical(false);
        toy.SetAdjValue(eAdjType, 6);
        toy.SetAdjValue(eAdjSize, 20);
        g_Oberon.MoveVrelToHost(toy, carryingCase, -1);
        toys.push_back(&toy);
    }
    // A toy is outside once its host is the area itself. While it is on the shelf, its host is the
    // case.
    auto outside = [&] {
        int n = 0;
        for (VrelSprite* toy : toys) n += toy->GetInHost() == static_cast<Host*>(m_area);
        return n;
    };
    // At size 0 a knock must leave all four toys in place. At size 1 each knock moves exactly one,
    // so a toy is still on the shelf after the third.
    carryingCase.SetCaseSize(0);
    m_pet->KnockRandomToyOffShelf();
    EXPECT_EQ(outside(), 0);
    carryingCase.SetCaseSize(1);
    for (int knock = 1; knock <= 3; ++knock) {
        m_pet->KnockRandomToyOffShelf();
        EXPECT_EQ(outside(), knock);
    }
}

TEST_F(PetToyQueriesTest, APointNearTheMouseHoleNeedsRoomOnOneSide)
{
    // With the hole at 210 in a play area 420 wide neither side has room, and one pixel more is
    // enough. At 1024 wide, a hole at 100 has room only to its right, 100 + 210 = 310, and one at
    // 900 only to its left, 900 - 210 = 690. An x of 0 means that either side will do.
    struct Case {
        XRect play;
        int holeX;
        bool found;
        int x;
    };
    // Three body sizes are 210 pixels.
    const Case cases[] = {
        {XRect(0, 0, 420, 768), 210, false, 0}, {XRect(0, 0, 421, 768), 210, true, 0},
        {XRect(0, 0, 1024, 768), 100, true, 310}, {XRect(0, 0, 1024, 768), 900, true, 690},
    };
    Sprite_Util* utility = m_pet->GetUtilitySprite(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play.right);
        Get_ShlGlobals()->mShlRect = c.play;
        utility->SetDrawPoint(XPoint(c.holeX, 400));
        XTPoint<int> p(-1, -1);
        ASSERT_EQ(m_pet->GetPointNearMouseHole(&p), c.found);
        if (!c.found) continue;
        // The height does not depend on the side: 50 below the hole's draw point at 400.
        EXPECT_EQ(p.y, 450);
        if (c.x)
            EXPECT_EQ(p.x, c.x);
        else
            EXPECT_TRUE(p.x == c.holeX + 210 || p.x == c.holeX - 210);
    }
}

TEST_F(PetToyQueriesTest, AHaulPointStaysInsideEvenASmallPlayArea)
{
    struct Case {
        XRect play;
        int lowX, highX, lowY, highY;
    };
    // A roomy area keeps the point 50 from its edges: a width of 1024 allows 50 to 973, a height
    // of 768 allows 50 to 717. Where that leaves no range, the middle is used: 10 to 60 gives 35,
    // and 20 to 40 gives 30.
    const Case cases[] = {
        {XRect(0, 0, 100, 100), 50, 50, 50, 50},
        {XRect(0, 0, 101, 101), 50, 50, 50, 50},
        {XRect(10, 20, 60, 40), 35, 35, 30, 30},
        {XRect(0, 0, 1024, 768), 50, 973, 50, 717},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play.right);
        Get_ShlGlobals()->mShlRect = c.play;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            platform::GlobalRandom().Seed(seed);
            const XPoint p = m_pet->GetHaulToPoint();
            EXPECT_GE(p.x, c.lowX);
            EXPECT_LE(p.x, c.highX);
            EXPECT_GE(p.y, c.lowY);
            EXPECT_LE(p.y, c.highY);
        }
    }
}

TEST_F(PetToyQueriesTest, SleepToysEatableSizesAndTheListFilters)
{
    VrelSprite& held = PutToy(XRect(0, 0, 10, 10), 10, "Held");
    VrelSprite& free = PutToy(XRect(20, 0, 30, 10), 10, "Free");
    // The held toy comes first in the list, so the search must pass over it to reach the free one.
    held.SetGrabbing(m_cursor, nullptr);
    tlvector<VrelSprite*> list;
    list.Append(&held);
    list.Append(&free);
    EXPECT_EQ(m_pet->FindSleepToy(list), &free);
    held.SetGrabbing(nullptr, nullptr);

    struct Eat {
        int toyz;
        bool eatable;
    };
    // The toy keeps size 10 throughout, so only this adjective decides between the three answers.
    for (const Eat& e : {Eat{5, true}, Eat{31, false}, Eat{4, false}}) {
        free.SetAdjValue(eAdjToyz, e.toyz);
        EXPECT_EQ(m_pet->GetIsEatableSizeObject(&free), e.eatable) << e.toyz;
    }

    tlvector<XTSmartPtr<VrelSprite>> sprites;
    sprites.Append() = &held;
    sprites.Append() = &free;
    // Both filters work on the same list, so the second sees only what the first has left in it.
    EXPECT_EQ(m_pet->RemoveRootedSprites(sprites), 2);
    EXPECT_EQ(m_pet->RemoveSpritesWeDontKnowAbout(sprites), 0) << "a new pet knows none of them";
}

TEST_F(PetToyQueriesTest, ALedgeIsNearWithinTwentyPixelsEitherSideAndUpTo150Below)
{
    // Its left end 100, right end 300, height 400.
    Ledge& ledge = AddLedge(XRect(100, 400, 300, 410));
    struct Case {
        XPoint balls;
        bool near;
    };
    // All the limits are exclusive: 100 - 20 = 80 is out and 81 is in, 300 + 20 = 320 is out and
    // 319 is in. Upwards, 400 - 150 = 250 is out and 251 is in. A pet exactly at the ledge's
    // height is not near it.
    const Case cases[] = {{XPoint(81, 300), true},  {XPoint(80, 300), false}, {XPoint(319, 300), true},
                          {XPoint(320, 300), false}, {XPoint(200, 251), true}, {XPoint(200, 250), false},
                          {XPoint(200, 399), true},  {XPoint(200, 400), false}};
    for (const Case& c : cases) {
        m_pet->ballsAt = c.balls;
        EXPECT_EQ(m_pet->GetLedgeNearby(), c.near ? &ledge : nullptr) << c.balls.x << "," << c.balls.y;
    }
    // This ledge is only 10 pixels below the balls and the first is 60 below, so the answer shows
    // that the order counts and not the distance.
    Ledge& lower = AddLedge(XRect(150, 350, 250, 360));
    m_pet->ballsAt = XPoint(200, 340);
    EXPECT_EQ(m_pet->GetLedgeNearby(), &ledge) << "the first near ledge in the scene's order";
    (void)lower;
}

} // namespace
} // namespace worldtest
