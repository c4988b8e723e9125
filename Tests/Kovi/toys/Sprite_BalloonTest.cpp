/*
 * Takes a balloon through its life, from empty on a machine to burst, floating or landed, and
 * checks the codes it sends the machine on the way. DoInflate starts the filling or bursts a full
 * balloon, and one idle frame finishes either step, so the order of blows and frames decides the
 * state. The recording machine keeps the codes in order, and comparing the whole list also catches
 * a code sent twice or out of turn.
 */
#include "Kovi/toys/Sprite_Balloon.h"

#include "FurnitureFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace furnituretest;

// A machine that records what it is told.
class TestMachine : public BalloonMachineInterface {
public:
    void BalloonNotify(BalloonInterface& balloon, int code) override
    {
        codes.push_back(code);
        last = &balloon;
    }
    std::vector<int> codes;
    BalloonInterface* last = nullptr;
};

class BalloonTest : public FurnitureTest {
protected:
    Sprite_Balloon& PutBalloon(XPoint at = XPoint(300, 200))
    {
        Sprite_Balloon& b = Put<Sprite_Balloon>(XRect(0, 0, 40, 60), "Balloon");
        b.AttachToMachineAt(at, &m_machine);
        b.SetDrawPoint(at);
        return b;
    }
    TestMachine m_machine;
};

TEST_F(BalloonTest, TheMachineFillsItUntilItIsFullAndBlowingAFullOneBurstsIt)
{
    Sprite_Balloon& b = PutBalloon();
    EXPECT_EQ(b.GetBalloonState(), BalloonInterface::kEmpty);
    EXPECT_FALSE(b.GetGrabable()) << "an empty balloon cannot be taken";
    EXPECT_FALSE(b.GetPhysical());

    b.DoInflate();
    EXPECT_EQ(b.GetBalloonState(), BalloonInterface::kInflating);
    b.DoInflate();
    EXPECT_EQ(b.GetBalloonState(), BalloonInterface::kInflating) << "blowing an inflating balloon does nothing";
    // Grabbing it now leaves it on the machine.
    b.RunClicksGrabbed(nullptr);
    EXPECT_EQ(b.GetMachine(), &m_machine);
    EXPECT_TRUE(m_machine.codes.empty());

    Idle(1);
    EXPECT_EQ(b.GetBalloonState(), BalloonInterface::kFull);
    EXPECT_TRUE(b.GetGrabable());

    b.DoInflate();
    EXPECT_EQ(b.GetBalloonState(), BalloonInterface::kBursting);
    EXPECT_EQ(m_machine.codes, std::vector<int>{BalloonMachineInterface::kBurst});
    EXPECT_EQ(m_machine.last, static_cast<BalloonInterface*>(&b));
    EXPECT_EQ(Count(9, &b), 1) << "every pet hears it burst";
    b.DoInflate();
    EXPECT_EQ(m_machine.codes.size(), 1u) << "a bursting balloon is not blown again";
    // The burst lasts until the next frame; even then the balloon is only marked for deletion, so
    // it can still be asked here.
    EXPECT_FALSE(b.GetShouldIBeDeleted());
    Idle(1);
    EXPECT_TRUE(b.GetShouldIBeDeleted()) << "gone once the burst has played";
}

TEST_F(BalloonTest, AFullBalloonTakenOffFloatsWhenLetGoInTheAirAndLandsAtTheFloor)
{
    Sprite_Balloon& b = PutBalloon(XPoint(300, 200));
    b.DoInflate();
    Idle(1);
    ASSERT_EQ(b.GetBalloonState(), BalloonInterface::kFull);

    // The cursor comes over the balloon in one frame and takes hold in the next.
    Frame(XPoint(300, 200));
    Frame(XPoint(300, 200), true);
    ASSERT_EQ(b.GetGrabbing(), static_cast<VrelSprite*>(m_cursor));
    EXPECT_EQ(m_machine.codes, std::vector<int>{BalloonMachineInterface::kTakenOff});
    EXPECT_EQ(b.GetMachine(), nullptr);
    EXPECT_TRUE(b.GetPhysical());

    // Let go well above the floor (500): it floats, and keeps floating while it stays up.
    b.SetPhysical(false); // hold it where it is: the test moves it by hand
    Frame(XPoint(300, 200), false);
    EXPECT_EQ(b.GetBalloonState(), BalloonInterface::kFloating);
    Idle(5);
    EXPECT_EQ(b.GetBalloonState(), BalloonInterface::kFloating);
    XRect down = b.GetDrawRect();
    // Moves the rectangle so that its bottom is exactly on the floor: a bottom at 230 would move
    // down by 270 to 500.
    down.Offset(0, 500 - down.bottom);
    b.SetDrawRect(down);
    Idle(1);
    EXPECT_EQ(b.GetBalloonState(), BalloonInterface::kLanded);
}

TEST_F(BalloonTest, ABalloonStillOnTheMachineTellsItWhenItGoes)
{
    // Attaching alone gives state 1, one blow gives 2, and an update after the blow gives 3.
    for (const int state : {1, 2, 3}) {
        SCOPED_TRACE(state);
        // Declared outside the balloon's block so that it outlives the balloon, which reports to
        // it while being destroyed.
        TestMachine machine;
        {
            Sprite_Balloon b;
            b.AttachToMachineAt(XPoint(10, 10), &machine);
            if (state >= 2) b.DoInflate();
            if (state >= 3) b.RunUpdate();
            ASSERT_EQ(b.GetBalloonState(), state);
        }
        EXPECT_EQ(machine.codes, std::vector<int>{BalloonMachineInterface::kDestroyed});
    }
    TestMachine machine;
    {
        Sprite_Balloon b;
        b.AttachToMachineAt(XPoint(10, 10), &machine);
        // Cuts the link from the machine's side, so the balloon's end two lines on sends no code.
        b.MachineDetached();
        EXPECT_TRUE(b.GetPhysical());
    }
    EXPECT_TRUE(machine.codes.empty()) << "a detached balloon owes the machine nothing";
}

} // namespace
