// Sprites nobody holds: velocity, the plane rule of 2-D sprites, falling onto and riding ledges, and lost sprites.
#include "HandWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>

namespace worldtest {
namespace {

constexpr double kPi = std::numbers::pi;

using PhysicsTest = HandWorldTest;

TEST_F(PhysicsTest, VelocitiesAreHeldAsSpeedAndAngle)
{
    VrelSprite& s = Put(XRect(0, 0, 10, 10));
    struct Case {
        XTPoint<int> v;
        double speed, angle;
    };
    const Case cases[] = {{{0, 0}, 0, 0}, {{3, 4}, 5, std::atan2(4.0, 3.0)}, {{-2, 0}, 2, kPi}, {{0, -7}, 7, -kPi / 2}};
    for (const Case& c : cases) {
        s.SetVelocity(c.v);
        EXPECT_DOUBLE_EQ(s.GetSpeed(), c.speed);
        EXPECT_DOUBLE_EQ(s.GetAngle(), c.angle);
    }
    s.SetVelocity(XTPoint<int>(3, 4));
    s.AddVelocity(XTPoint<double>(-3, 0));
    EXPECT_DOUBLE_EQ(s.GetSpeed(), 4.0);
    EXPECT_DOUBLE_EQ(s.GetAngle(), kPi / 2);
}

TEST_F(PhysicsTest, FrictionSlowsEverySpriteAndNeverSpeedsOneUp)
{
    struct Case {
        int friction;
        double after;
    };
    // Unset friction counts as 5; a negative one as none.
    const Case cases[] = {{100, 0.0}, {10, 9.0}, {-1, 9.5}, {-40, 10.0}, {0, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friction);
        VrelSprite& s = Put(XRect(400, 300, 420, 320));
        s.SetAdjValue(eAdjFriction, c.friction);
        s.SetVelocity(10.0, 0.0);
        s.Do2DPhysics();
        EXPECT_DOUBLE_EQ(s.GetSpeed(), c.after);
        EXPECT_EQ(s.GetDrawRect().left, 400 + int(c.after));
    }
    VrelSprite& fast = Put(XRect(400, 300, 420, 320));
    fast.SetAdjValue(eAdjFriction, 0);
    fast.SetVelocity(500.0, 0.0);
    fast.Do2DPhysics();
    EXPECT_DOUBLE_EQ(fast.GetSpeed(), 200.0);
}

TEST_F(PhysicsTest, ASpriteLeavingThePlayAreaTurnsBackOnceWithOneSound)
{
    VrelSprite& s = Put(XRect(5, 300, 25, 320));
    s.SetAdjValue(eAdjFriction, 0);
    s.SetVelocity(10.0, kPi);
    for (int i = 0; i < 4; ++i) s.Do2DPhysics();
    EXPECT_EQ(m_foley.size(), 1u);
    EXPECT_NEAR(std::fabs(s.GetAngle()), 0.0, 1e-9);
    EXPECT_EQ(s.GetDrawRect().left, 25) << "one step out, then three back";
}

TEST_F(PhysicsTest, SlowMotionAdvancesThroughTheRemainders)
{
    VrelSprite& s = Put(XRect(100, 100, 110, 110));
    for (int i = 0; i < 4; ++i) s.SmoothPolarOffset(0.3, 0);
    EXPECT_EQ(s.GetDrawPoint(), XPoint(106, 105));
    s.SetGrabRect(XRect(90, 90, 120, 120));
    s.SmoothPolarOffset(2.0, kPi / 2);
    EXPECT_EQ(s.GetDrawPoint(), XPoint(106, 107));
    EXPECT_EQ(s.GetGrabRect(), XRect(90, 92, 120, 122)) << "the grab rectangle moves along";
}

TEST_F(PhysicsTest, AThrownSpriteFallsOntoALedgeFromAboveAndStaysThere)
{
    Ledge& shelf = AddLedge(XRect(200, 300, 500, 310));
    VrelSprite& ball = Put(XRect(330, 100, 350, 120), "Ball");
    ball.SetAdjValue(eAdjBounce, 60);
    ball.SetAdjValue(eAdjFriction, 10);
    ball.SetVelocity(4.0, -kPi / 2);
    ball.DoDefaultPhysics(true);
    for (int i = 0; i < 60 && ball.GetPhysicsState() != 2; ++i) Idle(1);
    ASSERT_EQ(ball.GetPhysicsState(), 2);
    EXPECT_EQ(ball.GetCurrentLedge(), &shelf);
    Idle(20);
    EXPECT_EQ(ball.GetPhysicsState(), 2);
    EXPECT_EQ(ball.GetDrawRect().bottom, 310) << "standing on the ledge";
    EXPECT_GT(ball.GetDrawRect().right, 200);
    EXPECT_LT(ball.GetDrawRect().left, 500);
}

// A toy stood on a ledge that the hand then moves: two frames back and now, the hand's moves decide.
class LedgeRideTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_shelf = &AddLedge(XRect(200, 300, 500, 310));
        m_toy = &Put(XRect(330, 270, 350, 300), "Toy");
        m_toy->DoDefaultPhysics(true);
        ASSERT_EQ(m_toy->GetPhysicsState(), 2);
        ASSERT_EQ(m_toy->GetCurrentLedge(), m_shelf);
    }
    // The hand moved by `step` pixels each frame for four frames, then the ledge moved by `shift`.
    void MoveLedge(XPoint step, XPoint shift, XRect newSize = XRect())
    {
        for (int i = 0; i < 3; ++i) Frame(XPoint(600 + step.x * i, 100 + step.y * i));
        XRect r = newSize.IsNull() ? m_shelf->GetBounds() : newSize;
        if (newSize.IsNull()) r.Offset(shift);
        m_shelf->SetBounds(r);
        Frame(XPoint(600 + step.x * 3, 100 + step.y * 3));
    }
    Ledge* m_shelf = nullptr;
    VrelSprite* m_toy = nullptr;
};

TEST_F(LedgeRideTest, ALedgeMovedSmoothlyCarriesItsSprite)
{
    MoveLedge(XPoint(5, 0), XPoint(5, -3));
    EXPECT_EQ(m_toy->GetPhysicsState(), 2);
    EXPECT_EQ(m_toy->GetDrawRect(), XRect(335, 277, 355, 307));
}

TEST_F(LedgeRideTest, AJerkedLedgeThrowsItsSpriteOffWithMostOfTheHandsEarlierSpeed)
{
    // The hand dragged the ledge 25 pixels a frame and stopped dead: a jerk of 25.
    for (int i = 0; i < 3; ++i) Frame(XPoint(300 + 25 * i, 100));
    Frame(XPoint(350, 100));
    XRect r = m_shelf->GetBounds();
    r.Offset(1, 0);
    m_shelf->SetBounds(r);
    m_toy->DoDefaultPhysics(false);
    EXPECT_EQ(m_toy->GetCurrentLedge(), nullptr);
    EXPECT_EQ(m_toy->GetPhysicsState(), 0);
    // 0.6 x 25, plus up to 2, before this pass's gravity.
    EXPECT_GT(m_toy->GetSpeed(), 15.0 - 6.5);
    EXPECT_LT(m_toy->GetSpeed(), 17.0 + 6.5);
    Idle(40);
    EXPECT_NE(m_toy->GetPhysicsState(), 2) << "it flew off instead of landing back";
}

TEST_F(LedgeRideTest, AJerkFromAStillHandLeavesTheSpriteOnItsLedge)
{
    // Too slow to fly: it stands on the ledge it was on at once.
    for (int i = 0; i < 3; ++i) Frame(XPoint(300, 100));
    Frame(XPoint(330, 100));
    XRect r = m_shelf->GetBounds();
    r.Offset(30, 0);
    m_shelf->SetBounds(r);
    m_toy->DoDefaultPhysics(false);
    EXPECT_EQ(m_toy->GetCurrentLedge(), m_shelf);
    EXPECT_EQ(m_toy->GetPhysicsState(), 2);
}

TEST_F(LedgeRideTest, ALedgeShrunkFromUnderItsSpriteDropsIt)
{
    MoveLedge(XPoint(0, 0), XPoint(), XRect(200, 300, 300, 310));
    EXPECT_EQ(m_toy->GetCurrentLedge(), nullptr);
    EXPECT_EQ(m_toy->GetPhysicsState(), 0);
    Idle(30);
    EXPECT_EQ(m_toy->GetPhysicsState(), 1);
    EXPECT_GE(m_toy->GetDrawRect().bottom, 465) << "it fell to the floor line";
}

// Stands for a pet: the physics asks only whether a sprite is one.
class StandingPet : public VrelSprite {
public:
    bool GetIsKovi() const override { return true; }
};

TEST_F(PhysicsTest, AToyInFrontOfAnotherSinksOntoItButAPetStandsWhereItsFeetAre)
{
    // A cheese lying on the grass, and in front of it in depth (as a pet set down stands) a sprite whose feet are
    // 15 pixels up, as a pet's are mid-pounce onto the cheese.
    Put(XRect(400, 600, 420, 620), "Cheese");
    VrelSprite& toy = Put(XRect(380, 520, 460, 605), "Toy");
    StandingPet& pet = Put<StandingPet>(XRect(380, 520, 460, 605), "Pet");
    toy.SetDepthFix(50);
    pet.SetDepthFix(50);
    Idle(1);
    EXPECT_EQ(toy.GetPhysicsState(), 3) << "the toy sinks onto the cheese";
    EXPECT_NE(toy.GetDrawRect(), XRect(380, 520, 460, 605));
    Idle(5);
    EXPECT_EQ(pet.GetPhysicsState(), 1);
    EXPECT_EQ(pet.GetDrawRect(), XRect(380, 520, 460, 605)) << "the pet is not moved to the back of the scene";
}

TEST_F(PhysicsTest, ASpriteLostBelowIsThrownBackAndOneAboveStays)
{
    const XRect play = Get_ShlGlobals()->mShlRect;
    VrelSprite& below = Put(XRect(500, play.bottom + 20, 540, play.bottom + 60), "Below");
    VrelSprite& above = Put(XRect(500, -60, 540, -20), "Above");
    // Kept from falling: the lost-sprite rule alone is under test.
    m_area->horizon = -1000;
    below.DoDefaultPhysics(false);
    above.DoDefaultPhysics(false);
    EXPECT_EQ(below.GetDrawRect().top, play.bottom);
    EXPECT_NEAR(below.GetSpeed(), 5.5, 1e-9) << "unset friction throws it back at (1 - 0.95) x 70 + 2";
    EXPECT_LT(below.GetAngle(), 0) << "towards a point above";
    EXPECT_EQ(below.GetPhysicsState(), 1);
    EXPECT_EQ(above.GetDrawRect(), XRect(500, -60, 540, -20));
    EXPECT_EQ(above.GetSpeed(), 0.0);
}

TEST_F(PhysicsTest, ADroppedBallBouncesRollsAndComesToRestOnTheFloor)
{
    VrelSprite& ball = Put(XRect(300, 100, 320, 120), "Ball");
    ball.SetAdjValue(eAdjBounce, 60);
    ball.SetAdjValue(eAdjFriction, 10);
    PickUpAndRelease(XPoint(310, 110), XPoint(310, 110), 0);
    bool bounced = false;
    for (int i = 0; i < 200; ++i) {
        Idle(1);
        bounced = bounced || ball.GetBounced();
        ASSERT_LE(ball.GetSpeed(), 200.0);
        ASSERT_LE(ball.GetDrawRect().bottom, Get_ShlGlobals()->mShlRect.bottom + 200);
    }
    EXPECT_TRUE(bounced);
    EXPECT_EQ(ball.GetPhysicsState(), 1);
    EXPECT_EQ(ball.GetSpeed(), 0.0);
    const XRect rest = ball.GetDrawRect();
    Idle(5);
    EXPECT_EQ(ball.GetDrawRect(), rest);
}

TEST_F(PhysicsTest, ADroppedSpriteRestsOnTheFloorLineAndKeepingOffTheBottomOnlyLiftsItClearOfTheEdge)
{
    // The play area ends at 768; keeping off the bottom keeps 35 pixels clear of that edge, not of the floor.
    struct Case {
        int floor;
        bool keepOff;
        int rest;
    };
    int x = 100;
    for (const Case& c : {Case{500, true, 500}, Case{500, false, 500}, Case{760, true, 729}, Case{760, false, 760}}) {
        SCOPED_TRACE(std::to_string(c.floor) + (c.keepOff ? " keeping off" : ""));
        m_area->horizon = c.floor;
        Get_ShlGlobals()->mKeepOffBottom = c.keepOff;
        // Each box falls apart from the others, so none lands on another.
        VrelSprite& box = Put(XRect(x, 100, x + 20, 120), "Box");
        box.SetAdjValue(eAdjBounce, 0);
        box.SetAdjValue(eAdjFriction, 100);
        PickUpAndRelease(XPoint(x + 10, 110), XPoint(x + 10, 110), 0);
        Idle(150);
        EXPECT_EQ(box.GetPhysicsState(), 1);
        // It settles a few pixels into the floor line, never 35 above it.
        EXPECT_GE(box.GetDrawRect().bottom, c.rest);
        EXPECT_LE(box.GetDrawRect().bottom, c.rest + 4);
        x += 200;
    }
}

TEST_F(PhysicsTest, AToyBumpedTowardTheViewerStopsAtTheLowestFloorLineWhereTheUserCanTakeIt)
{
    // The play area ends at 768, its caption strip covers the lowest 35 pixels, and a walking pet bumps a toy on
    // at up to 15 pixels a frame. Keeping off the bottom, the lowest floor line is 39 pixels up, else 4.
    const int bottom = Get_ShlGlobals()->mShlRect.bottom;
    struct Case {
        bool keepOff;
        double angle;
        int startBottom, lowest;
    };
    const Case cases[] = {{true, kPi / 2, 660, bottom - 39},  {true, kPi / 3, 660, bottom - 39},
                          {false, kPi / 2, 660, bottom - 4},  {false, 2 * kPi / 3, 660, bottom - 4},
                          {true, kPi / 2, 760, 760}};
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + (c.keepOff ? " keeping off" : "") + " from " +
                     std::to_string(c.startBottom));
        Get_ShlGlobals()->mKeepOffBottom = c.keepOff;
        VrelSprite& toy = Put(XRect(x, c.startBottom - 60, x + 60, c.startBottom), "Hoop");
        toy.DoDefaultPhysics(true);
        ASSERT_EQ(toy.GetPhysicsState(), 1) << "lying on the ground below the floor line";
        toy.SetVelocity(15.0, c.angle);
        int deepest = 0;
        for (int i = 0; i < 150; ++i) {
            Idle(1);
            deepest = std::max(deepest, toy.GetDrawRect().bottom);
        }
        EXPECT_LE(deepest, std::max(c.lowest, c.startBottom)) << "never under the strip or past the edge";
        EXPECT_EQ(toy.GetSpeed(), 0.0);
        EXPECT_EQ(toy.GetPhysicsState(), 1);
        if (std::cos(c.angle) > 0.1) {
            EXPECT_GT(toy.GetDrawRect().left, x + 20) << "the push still carries it along";
        }
        x += 220;
    }
}

} // namespace
} // namespace worldtest
