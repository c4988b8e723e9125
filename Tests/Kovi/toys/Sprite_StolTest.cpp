/*
 * Checks how a stool keeps two ledges on its top, one that refuses pets and a narrower one that
 * takes them, and how it treats what stands there. Tests put a stool on the fixture's floor, run
 * frames with Idle or Frame, and then read the ledges, the grab state or a toy's target. The stool
 * reacts during a frame, so a test that changes an occupant or a target runs one before it looks.
 * While the stool is held, or has just entered a scene, its ledges wait in a corner of the stage.
 */
#include "Kovi/toys/Sprite_Stol.h"

#include "FurnitureFixture.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/world/Ledge.h"

#include <gtest/gtest.h>

namespace {

using namespace furnituretest;

// A stool whose top is the top 10 rows of its art.
class TestStool : public Sprite_Stol {
public:
    XRect GetLedgeRect(XRect r) override { return XRect(r.left, r.top, r.right, r.top + 10); }
};

// A toy that counts the times it was told to fall.
class FallingToy : public SmallToy {
public:
    void DoDefaultPhysics(bool restart) override
    {
        // Counts only calls with restart set, since the base also runs this for ordinary falling;
        // forwarding keeps the toy really falling.
        if (restart) ++falls;
        SmallToy::DoDefaultPhysics(restart);
    }
    int falls = 0;
};

class StoolTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        m_art = WriteArt("Stool", {{"RestingA", -40, -100, 80, 100},
                                   {"GrabbedA", -40, -100, 80, 100},
                                   {"DroppedA", -40, -100, 80, 100}});
    }
    // A stool standing on the floor (500) between x 300 and 380, its top at 400.
    TestStool& PutStool()
    {
        TestStool& stool = Put<TestStool>(XRect(300, 400, 380, 500), "Tall Stool");
        stool.SetFilmstrip(LoadArt(m_art));
        stool.GetFilmstrip()->PushGroup("RestingA");
        // The ledges take their places as frames run, and the tests read them straight after this.
        Idle(2);
        return stool;
    }

    std::string m_art;
};

TEST_F(StoolTest, ARestingStoolLaysItsTopLedgeAndAPetLedge30PixelsNarrowerOnIt)
{
    TestStool& stool = PutStool();
    ASSERT_NE(stool.GetTopLedge(), nullptr);
    ASSERT_NE(stool.GetPetLedge(), nullptr);
    EXPECT_TRUE(stool.GetLedgesPlaced());
    EXPECT_EQ(stool.GetTopLedge()->GetBounds(), XRect(300, 400, 380, 410));
    // 15 pixels come off each side: 300 + 15 = 315 and 380 - 15 = 365.
    EXPECT_EQ(stool.GetPetLedge()->GetBounds(), XRect(315, 400, 365, 410));
    EXPECT_FALSE(stool.GetTopLedge()->GetPetsAllowed());
    EXPECT_TRUE(stool.GetPetLedge()->GetPetsAllowed());
}

TEST_F(StoolTest, AStoolWithAPetOnItCannotBeTakenOrPutAway)
{
    TestStool& stool = PutStool();
    stool.GetPetLedge()->AddOccupant();
    Idle(1);
    EXPECT_FALSE(stool.GetGrabable());
    EXPECT_FALSE(stool.GetCaseable());
    // The press lands inside the stool's rectangle, so an unmoved stool means a refused grab and
    // not a miss.
    PickUpAndRelease(XPoint(340, 450), XPoint(600, 450), 0);
    EXPECT_EQ(stool.GetDrawRect(), XRect(300, 400, 380, 500)) << "not moved";
    stool.GetPetLedge()->RemoveOccupant();
    Idle(1);
    EXPECT_TRUE(stool.GetGrabable());
    EXPECT_TRUE(stool.GetCaseable());
}

TEST_F(StoolTest, WhatStandsOnItIsDrawnInFrontAndFallsOnceWhenTheStoolIsTaken)
{
    TestStool& stool = PutStool();
    FallingToy& toy = Put<FallingToy>(XRect(330, 300, 350, 320), "Toy");
    Idle(30);
    ASSERT_EQ(toy.GetCurrentLedge(), stool.GetTopLedge()) << "it lands on the stool's top";
    EXPECT_GE(toy.GetDrawRect().bottom, 400);
    EXPECT_LE(toy.GetDrawRect().bottom, 410);
    EXPECT_EQ(toy.GetTarget(), &stool);
    EXPECT_EQ(toy.GetTargetRelation(), 3);
    // Taken after the landing, so falls told before the grab do not count.
    const int fallsBefore = toy.falls;

    // One frame with the button up comes first, so that the next is a fresh press; the later ones
    // drag with the button held.
    Frame(XPoint(340, 470));
    Frame(XPoint(340, 470), true);
    Frame(XPoint(345, 470), true);
    Frame(XPoint(350, 470), true);
    ASSERT_NE(stool.GetGrabbing(), nullptr);
    EXPECT_FALSE(stool.GetLedgesPlaced());
    EXPECT_EQ(toy.falls - fallsBefore, 1) << "told to fall once, not every frame";
    const XRect corner(1023, 767, 1024, 768);
    EXPECT_EQ(stool.GetTopLedge()->GetBounds(), corner);
    EXPECT_EQ(stool.GetPetLedge()->GetBounds(), corner);
}

TEST_F(StoolTest, ASpriteThatLeftTheStoolLosesItsPlaceInFrontOfIt)
{
    TestStool& stool = PutStool();
    SmallToy& toy = Put<SmallToy>(XRect(600, 480, 620, 500), "Toy");
    // Relation 3 is what the stool gives a toy standing on it; here it is set by hand on a toy far
    // to the right, and one frame must undo it.
    toy.SetTarget(&stool, 3);
    Idle(1);
    EXPECT_EQ(toy.GetTarget(), nullptr);
    EXPECT_EQ(toy.GetTargetRelation(), -1);
}

TEST_F(StoolTest, TheLedgesGoWithTheStoolAndComeOnlyInAScene)
{
    TestStool& stool = PutStool();
    Sprite_Lair& lair = MakeSprite<Sprite_Lair>("Lair", 4890, XRect());
    lair.InitLair(4890, nullptr, nullptr, XRect(600, 400, 660, 440));
    g_Oberon.MoveVrelToHost(lair, *m_area, -1);
    g_Oberon.MoveVrelToHost(stool, lair, -1);
    EXPECT_EQ(stool.GetTopLedge(), nullptr);
    EXPECT_EQ(stool.GetPetLedge(), nullptr);
    EXPECT_FALSE(stool.GetLedgesPlaced());
    g_Oberon.MoveVrelToHost(stool, *m_area, -1);
    ASSERT_NE(stool.GetTopLedge(), nullptr);
    // No frame has run since the move, so the new ledges are still unplaced.
    EXPECT_EQ(stool.GetTopLedge()->GetBounds(), XRect(1023, 767, 1024, 768)) << "in the corner until it rests";
}

} // namespace
