// The hand on stage objects: picking up, letting go as a drop or a throw, who takes a click, and where a drop
// may go.
#include "HandWorld.h"

namespace worldtest {
namespace {

using HandTest = HandWorldTest;

TEST_F(HandTest, TheLastMoveBeforeTheReleaseDecidesBetweenADropAndAThrow)
{
    struct Case {
        int move;
        double speed;
        bool drop;
    };
    const Case cases[] = {{0, 0.0, true}, {20, 20.0, true}, {30, 30.0, false}, {40, 40.0, false}, {300, 200.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        VrelSprite& toy = Put(XRect(100, 100, 140, 140));
        // Kept still after the release so that the speed the hand gave is what is read.
        toy.SetPhysical(false);
        m_events.clear();
        m_foley.clear();
        PickUpAndRelease(XPoint(120, 120), XPoint(200, 200), c.move);
        EXPECT_EQ(toy.GetGrabbing(), nullptr);
        EXPECT_DOUBLE_EQ(toy.GetSpeed(), c.speed);
        if (c.move == 0) {
            EXPECT_EQ(toy.GetAngle(), 0.0);
        }
        EXPECT_EQ(Count(2, &toy), 1);
        EXPECT_EQ(Count(3, &toy), c.drop ? 1 : 0);
        EXPECT_EQ(Count(5, &toy), c.drop ? 0 : 1);
        // Taking plays sound 0 (entries 26-27 for a toy of no flavour); a drop plays sound 1 too, a throw nothing.
        EXPECT_EQ(m_foley.size(), c.drop ? 2u : 1u);
        for (const SeenEvent& e : m_events)
            if (e.event == 3 || e.event == 5) {
                EXPECT_EQ(e.b, m_cursor);
            }
        // Out of the way of the next case.
        toy.SetGrabable(false);
    }
}

TEST_F(HandTest, GrabbedAndDroppedEachHoldForExactlyOneFrame)
{
    VrelSprite& toy = Put(XRect(100, 100, 140, 140));
    toy.SetPhysical(false);
    std::vector<std::pair<bool, bool>> seen;
    const auto note = [&] { seen.emplace_back(toy.GetGrabbed(), toy.GetDropped()); };
    Frame(XPoint(120, 120));
    note();
    Frame(XPoint(120, 120), true);
    note();
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), &toy);
    EXPECT_EQ(toy.GetDepth(), 10000);
    Frame(XPoint(130, 125), true);
    note();
    Frame(XPoint(130, 125), true);
    note();
    Frame(XPoint(130, 125), false);
    note();
    Frame(XPoint(130, 125), false);
    note();
    const std::vector<std::pair<bool, bool>> expected = {{false, false}, {true, false}, {false, false},
                                                         {false, false}, {false, true}, {false, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), nullptr);
    EXPECT_EQ(toy.GetDepth(), 0);
    // Dragged with the hand: the hold point (the centre, for a sprite without art) followed the cursor.
    EXPECT_EQ(toy.GetDrawPoint(), XPoint(130, 125));
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(Count(3), 1);
}

TEST_F(HandTest, OnlyTheTopSpriteUnderTheHandTakesTheClickAndAnEmptyGrabRectangleIsTheDrawRectangle)
{
    VrelSprite& below = Put(XRect(100, 100, 200, 200), "Below");
    VrelSprite& above = Put(XRect(150, 150, 250, 250), "Above");
    below.SetPhysical(false);
    above.SetPhysical(false);
    Frame(XPoint(160, 160));
    Frame(XPoint(160, 160), true);
    EXPECT_EQ(above.GetGrabbing(), m_cursor);
    EXPECT_EQ(below.GetGrabbing(), nullptr);
    EXPECT_EQ(Get_ShlGlobals()->mClickCountdown, 9) << "set to 10 by the grab, then counted down once";
    Frame(XPoint(160, 160), false);

    // Over the lower sprite only, outside its grab rectangle: a press takes nothing, though it stops the click.
    Frame(XPoint(110, 110));
    below.SetGrabRect(XRect(300, 300, 320, 320));
    Frame(XPoint(110, 110), true);
    EXPECT_EQ(below.GetGrabbing(), nullptr);
    Frame(XPoint(310, 310), false);
    Frame(XPoint(310, 310), true);
    EXPECT_EQ(below.GetGrabbing(), m_cursor) << "the grab rectangle alone decides where the hand takes it";
    EXPECT_FALSE(below.WasClicked()) << "a held sprite takes no click";
}

TEST_F(HandTest, ADroppedSpriteEndsInTheContainerUnderItButNeverInsideWhatItHolds)
{
    TakingSprite& box = Put<TakingSprite>(XRect(300, 300, 400, 400), "Box");
    box.SetPhysical(false);
    box.InitHost(eOpenAll, false, 0);
    VrelSprite& ball = Put(XRect(100, 100, 120, 120), "Ball");
    ball.SetPhysical(false);
    PickUpAndRelease(XPoint(110, 110), XPoint(340, 340), 5);
    EXPECT_EQ(ball.GetInHost(), static_cast<Host*>(&box));
    EXPECT_TRUE(ball.GetIsInside(box));
    EXPECT_EQ(Count(3, &ball), 1);
    EXPECT_EQ(Count(5, &ball), 0);

    // A basket holding a box is dropped on a second box: the box it holds is never asked, though it comes first
    // in the search.
    TakingSprite& other = Put<TakingSprite>(XRect(700, 300, 800, 400), "Other");
    other.SetPhysical(false);
    other.InitHost(eOpenAll, false, 0);
    TakingSprite& basket = Put<TakingSprite>(XRect(500, 100, 560, 160), "Basket");
    basket.SetPhysical(false);
    basket.InitHost(eOpenAll, false, 0);
    TakingSprite& inner = MakeSprite<TakingSprite>("Inner", -1, XRect(500, 100, 560, 160));
    inner.InitHost(eOpenAll, false, 0);
    // Otherwise the hand would take it first: what a sprite holds gets the clicks before it.
    inner.SetGrabable(false);
    g_Oberon.MoveVrelToHost(inner, basket, -1);
    PickUpAndRelease(XPoint(530, 130), XPoint(740, 340), 5);
    EXPECT_EQ(inner.asked, 0);
    EXPECT_EQ(basket.GetInHost(), static_cast<Host*>(&other));
    EXPECT_EQ(inner.GetInHost(), static_cast<Host*>(&basket));
}

TEST_F(HandTest, APlainSpriteUnderADropStopsTheSearchOnlyInAnArea)
{
    VrelSprite& table = Put(XRect(0, 0, 100, 100), "Table");
    VrelSprite toy;
    table.SetPhysical(false);
    EXPECT_EQ(table.GetDropTest(table), eDropRefuse) << "its own centre lies inside";
    toy.SetDrawRect(XRect(500, 500, 510, 510));
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(50, 50);
    EXPECT_EQ(table.GetDropTest(toy), eDropRefuse) << "the hand lies over it";
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(900, 50);
    EXPECT_EQ(table.GetDropTest(toy), eDropNo);
    TakingSprite& box = Put<TakingSprite>(XRect(0, 0, 100, 100), "Box");
    box.InitHost(eOpenAll, false, 0);
    VrelSprite& shelf = MakeSprite("Shelf", -1, XRect(0, 0, 100, 100));
    g_Oberon.MoveVrelToHost(shelf, box, -1);
    EXPECT_EQ(shelf.GetDropTest(shelf), eDropNo) << "held by a sprite, it never stops a drop";
}

TEST_F(HandTest, AttachedToGrabbingPutsTheSpriteInTheHandAtOnce)
{
    VrelSprite& toy = Put(XRect(0, 0, 20, 20));
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(300, 200);
    toy.AttachedToGrabbing();
    EXPECT_EQ(toy.GetGrabbing(), m_cursor);
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), &toy);
    EXPECT_EQ(toy.GetDrawPoint(), XPoint(300, 200));
    EXPECT_EQ(GetSpriteHoldingThis(&toy), m_cursor);
}

} // namespace
} // namespace worldtest
