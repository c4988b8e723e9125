/*
 * Checks a toss toy from the moment it is let go: whether the release counts as a throw, how many
 * passes it flies, and how it comes back down. The fixture swaps in an area whose horizon the test
 * sets, and Release fakes the cursor's last move before it runs the drop. Flight tests then step
 * frame by frame, watching the toy's pause, returning flag and drift, and tally sounds and events
 * at the end.
 */
#include "Kovi/toys/Sprite_Toss.h"

#include "FurnitureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace furnituretest;

// A floor whose horizon lies at a fixed height everywhere.
class HorizonArea : public worldtest::FloorArea {
public:
    using FloorArea::FloorArea;
    int GetHorizonAt(const XPoint&) const override { return horizonAt; }
    int horizonAt = 0;
};

// A toss toy that keeps the foley sounds it asks for.
class HeardToss : public Sprite_Toss {
public:
    void PlayFoleySound(EFoleySound sound, EFlavor flavour) override
    {
        // Noted before the base call, which still runs so the toy behaves as usual.
        heard.push_back(sound);
        Sprite_Toss::PlayFoleySound(sound, flavour);
    }
    int Heard(int sound) const { return int(std::count(heard.begin(), heard.end(), sound)); }
    std::vector<int> heard;
};

class TossToyTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        auto area = std::make_unique<HorizonArea>("Lawn");
        m_lawn = area.get();
        m_areas.push_back(std::move(area));
        // The area must be known to the world before it can be chosen by name, and RunTransitions
        // makes the switch. The cursor and m_area follow, so that toys put down later land on the
        // lawn.
        g_Oberon.AddArea(*m_lawn);
        m_lawn->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Lawn");
        g_Oberon.RunTransitions();
        g_Oberon.MoveVrelToHost(*m_cursor, *m_lawn, -1);
        m_area = m_lawn;
        m_art = WriteArt("Boomerang", {{"RestingA", -20, -10, 40, 10},
                                       {"GrabbedA", -20, -10, 40, 10},
                                       {"DroppedA", -20, -10, 40, 10},
                                       {"UsedA", -20, -12, 40, 12, 3},
                                       {"UsedB", -20, -12, 40, 12, 2}});
    }
    HeardToss& PutToss(XPoint at)
    {
        // The point is the toy's bottom centre; the rectangle is 40 by 10, the size of the resting
        // art.
        HeardToss& toss = Put<HeardToss>(XRect(at.x - 20, at.y - 10, at.x + 20, at.y), "Red Boomerang");
        toss.SetFilmstrip(LoadArt(m_art));
        return toss;
    }
    // Lets go of the toy at `speed` after a last cursor move of `move` pixels to the right.
    void Release(Sprite_Toss& toss, double speed, int move)
    {
        CShlGlobals* g = Get_ShlGlobals();
        // Slot 0 is the newest cursor position and slot 1 the one before. The drop is called
        // directly, with no frame between, so nothing overwrites these two.
        g->mCursorHistory[1] = XPoint(400, 300);
        g->mCursorHistory[0] = XPoint(400 + move, 300);
        toss.SetSpeed(speed);
        toss.SetAngle(0);
        toss.RunClicksDropped("DroppedA", "RestingA");
    }

    HorizonArea* m_lawn = nullptr;
    std::string m_art;
};

TEST_F(TossToyTest, ThrowSpeedAndTheCursorsLastMoveDecideWhetherItFliesAndForHowManyPasses)
{
    struct Row {
        double speed;
        int move;
        bool flies;
        int passes;
    };
    // The passes fit (move - 5) / 25 in whole numbers, held between 1 and 8: 54 gives 49 / 25 = 1,
    // 55 gives 50 / 25 = 2, 204 gives 199 / 25 = 7 and 205 gives 8. A move of 1000 stays at 8.
    const Row rows[] = {
        {29.99, 300, false, 0}, // just below a throw: an ordinary drop
        {30.0, 300, true, 8},   // exactly 30 is a throw
        {30.0, 5, true, 1},     // a short move still flies one pass
        {30.0, 0, true, 1},
        {30.0, 6, true, 1},
        {30.0, 54, true, 1},
        {30.0, 55, true, 2},
        {30.0, 204, true, 7},
        {30.0, 205, true, 8},
        {40.0, 1000, true, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.speed << " after " << row.move);
        Sprite_Toss& toss = PutToss(XPoint(400, 300));
        const int thrownBefore = Count(5, &toss);
        Release(toss, row.speed, row.move);
        EXPECT_EQ(toss.GetFlying(), row.flies);
        EXPECT_EQ(toss.GetClipable(), !row.flies);
        EXPECT_EQ(Count(5, &toss) - thrownBefore, row.flies ? 1 : 0);
        if (row.flies) {
            EXPECT_EQ(toss.GetPasses(), row.passes);
            // The flying speed comes from the passes and not from the release: one pass flies at
            // 22 and eight at 36, whether let go at 30 or 40.
            EXPECT_DOUBLE_EQ(toss.GetSpeed(), 20.0 + 2 * row.passes);
            EXPECT_EQ(toss.GetFlyingGroup(), "UsedB") << "the first pass loops its second group";
        }
        // Takes the finished toy out of play, off the stage and without physics, so it cannot get
        // in the way of the next row.
        toss.SetGrabable(false);
        toss.SetPhysical(false);
        toss.SetDrawRect(XRect(-900, -900, -860, -890));
    }
}

TEST_F(TossToyTest, AFlightCrossesTheStageOncePerPassAndLandsBelowTheHorizon)
{
    // A horizon below the lowest re-entry height (three quarters of 768): the last pass always comes in lower.
    m_lawn->horizonAt = 600;
    m_lawn->horizon = 760;
    // These moves give 1, 3 and 8 passes.
    for (const int move : {5, 80, 205}) {
        SCOPED_TRACE(move);
        HeardToss& toss = PutToss(XPoint(500, 300));
        Release(toss, 35.0, move);
        const int passes = toss.GetPasses();
        const int eventsBefore = Count(5, &toss) - 1; // the throw's own event is counted
        int reentries = 0, frames = 0;
        bool wasReturning = false;
        // The frame limit makes a toy that never lands fail the assertion below instead of hanging
        // the test.
        while (toss.GetFlying() && frames < 3000) {
            const int pausedBefore = toss.GetPause();
            Idle(1);
            ++frames;
            // A pause that jumps from 0 to its full length marks the frame in which the toy left
            // the stage; testing for that edge counts each exit once.
            if (toss.GetPause() == Sprite_Toss::kOffStageFrames && pausedBefore == 0) ++reentries;
            if (toss.GetReturning()) {
                // Drift is judged from the second returning frame on, and not for a frame that
                // began in the pause.
                if (wasReturning && pausedBefore == 0) {
                    EXPECT_GE(toss.GetDrift(), 0) << "coming down it never climbs";
                }
                if (!wasReturning) {
                    const int y = toss.GetDrawPoint().y;
                    EXPECT_GE(y, 700);
                    EXPECT_LT(y, 800);
                }
                wasReturning = true;
            }
        }
        ASSERT_FALSE(toss.GetFlying()) << "it lands";
        EXPECT_TRUE(wasReturning);
        EXPECT_EQ(reentries, passes) << "each pass left still to fly comes back in once";
        // With one pass there are two crossings, the throw's own and one re-entry: two sounds, and
        // three events with the throw's.
        EXPECT_EQ(toss.Heard(6), passes + 1) << "every crossing starts with its sound";
        EXPECT_EQ(Count(5, &toss) - eventsBefore, passes + 2) << "the throw and every crossing tell the pets";
        EXPECT_EQ(toss.Heard(1), 1) << "landing";
        EXPECT_TRUE(toss.GetClipable());
        toss.SetPhysical(false);
        toss.SetDrawRect(XRect(-900, -900, -860, -890));
    }
}

TEST_F(TossToyTest, AfterTheFirstPassTheFlyingLoopIsTheFirstGroupOneTimeInFour)
{
    Sprite_Toss& toss = PutToss(XPoint(400, 300));
    int a = 0;
    const int tries = 4000;
    for (int i = 0; i < tries; ++i) {
        toss.SetFlyingLoop(false);
        if (toss.GetFlyingGroup() == "UsedA") ++a;
    }
    // 1000 hits are expected and 801 to 1199 accepted. The standard deviation is about 27, so
    // chance alone hardly ever fails this.
    EXPECT_GT(a, tries / 4 - tries / 20);
    EXPECT_LT(a, tries / 4 + tries / 20);
    toss.SetFlyingLoop(true);
    EXPECT_EQ(toss.GetFlyingGroup(), "UsedB");
}

} // namespace
