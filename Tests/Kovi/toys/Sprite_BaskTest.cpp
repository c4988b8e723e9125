/*
 * Checks how a basket takes toys in, where it puts them and what it does in the hand. A helper
 * lays down a 100 x 100 basket at a known place, and the coordinates expected in the tests follow
 * from that rectangle. Two tests call the drop test or the placing directly, the other two drive
 * the hand frame by frame. The drop test also reads the pointer from the global cursor history, so
 * that is set before a drop is asked about.
 */
#include "Kovi/toys/Sprite_Bask.h"

#include "FurnitureFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace furnituretest;

class BasketTest : public FurnitureTest {
protected:
    Sprite_Bask& PutBasket(const XRect& at = XRect(200, 300, 300, 400))
    {
        Sprite_Bask& basket = Put<Sprite_Bask>(at, "Basket");
        basket.SetSessionID(401);
        basket.SetPhysical(false);
        basket.InitToyHostStuff();
        // The opening follows from the draw rectangle and the host, so this comes last, when both
        // are set up.
        basket.FixRects(true);
        return basket;
    }
};

TEST_F(BasketTest, ADropIsTakenOnlyThroughTheOpeningAndNeverWhileTheBasketLiesInAContainer)
{
    Sprite_Bask& basket = PutBasket();
    ASSERT_EQ(basket.GetInsideRect(), XRect(200, 355, 300, 395)) << "55 to 95 pixels below the top";
    SmallToy& toy = Put<SmallToy>(XRect(0, 0, 20, 20), "Toy");
    VrelSprite& plain = Put<VrelSprite>(XRect(0, 0, 20, 20), "Plain");
    struct Row {
        const char* what;
        VrelSprite* dropped;
        XPoint centre, pointer;
        EDrop expected;
    };
    // This point lies outside the opening, so in the rows that use it the toy's centre alone
    // decides.
    const XPoint away(1000, 10);
    // Centre and pointer each suffice. In the fourth row the centre at x 120 is left of the
    // opening, which starts at 200, but the pointer at (210, 390) lies within 200 to 300 and 355
    // to 395, so the toy is taken. The last row is refused although its centre is in the opening.
    const Row rows[] = {
        {"on the rim, pointer away", &toy, XPoint(250, 320), away, eDropNo},
        {"on the rim, pointer on the rim", &toy, XPoint(250, 320), XPoint(250, 330), eDropNo},
        {"in the opening", &toy, XPoint(250, 370), away, eDropTake},
        {"beside, pointer in the opening", &toy, XPoint(120, 370), XPoint(210, 390), eDropTake},
        {"in the opening but not baskable", &plain, XPoint(250, 370), away, eDropRefuse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.dropped->SetDrawPoint(row.centre);
        Get_ShlGlobals()->mCursorHistory[0] = row.pointer;
        EXPECT_EQ(basket.GetDropTest(*row.dropped), row.expected);
    }

    // In a container (the carrying case) the opening closes.
    VrelSprite& holder = Put<VrelSprite>(XRect(100, 100, 500, 500), "Holder");
    holder.InitHost(eOpenAll, false, 0);
    g_Oberon.MoveVrelToHost(basket, holder, -1);
    basket.FixRects(true);
    EXPECT_TRUE(basket.GetInsideRect().IsEmpty());
    EXPECT_TRUE(basket.GetRoomRect().IsEmpty());
    toy.SetDrawPoint(basket.GetDrawRect().GetCenter());
    Get_ShlGlobals()->mCursorHistory[0] = basket.GetDrawRect().GetCenter();
    EXPECT_EQ(basket.GetDropTest(toy), eDropNo);
}

TEST_F(BasketTest, ContentsAreKeptTwentyPixelsFromTheWallsAndAtMostTenBelowTheOpening)
{
    Sprite_Bask& basket = PutBasket(); // opening 200,355 - 300,395
    struct Row {
        XRect dropped, kept;
    };
    // The walls leave x from 220 to 280, so a toy 30 wide dropped at 190 moves to 220 and one
    // ending at 320 moves back to 250. The rows agree with a top held between 355 and 375 and a
    // bottom held to 405: the tall toy's top of 355 is allowed, but its bottom of 420 lifts it by
    // 15.
    const Row rows[] = {
        {XRect(190, 360, 220, 380), XRect(220, 360, 250, 380)}, // against the left wall
        {XRect(290, 360, 320, 380), XRect(250, 360, 280, 380)}, // against the right wall
        {XRect(240, 390, 270, 410), XRect(240, 375, 270, 395)}, // top too low
        {XRect(240, 340, 270, 360), XRect(240, 355, 270, 375)}, // above the opening
        {XRect(240, 355, 270, 420), XRect(240, 340, 270, 405)}, // tall: bottom 10 below the opening
        {XRect(230, 360, 260, 380), XRect(230, 360, 260, 380)}, // already inside
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dropped.left * 1000 + row.dropped.top);
        SmallToy& toy = Put<SmallToy>(row.dropped, "Toy");
        basket.MoveVrelInside(toy, nullptr);
        EXPECT_EQ(toy.GetInHost(), static_cast<Host*>(&basket));
        EXPECT_EQ(toy.GetDrawRect(), row.kept);
        // The bottom is set to 395 in both directions: a kept bottom of 380 is stretched down to
        // it and the tall toy's 405 is cut back.
        XRect grab = row.kept;
        grab.bottom = 395;
        EXPECT_EQ(toy.GetGrabRect(), grab) << "the grab rectangle ends at the opening's bottom";
        // Taken out again, so that the next row meets an empty basket.
        g_Oberon.MoveVrelToHere(toy, -1);
    }
}

TEST_F(BasketTest, AToyDroppedByTheHandLandsInsideAndTravelsWithTheBasket)
{
    Sprite_Bask& basket = PutBasket();
    SmallToy& toy = Put<SmallToy>(XRect(500, 300, 520, 320), "Toy");
    toy.SetPhysical(false);
    // The pointer rests on the toy for one frame with the button up, so that the next frame counts
    // as a fresh press. The drag then ends at y 372, inside the opening's 355 to 395.
    Frame(XPoint(510, 310));
    Frame(XPoint(510, 310), true);
    Frame(XPoint(250, 372), true);
    Frame(XPoint(250, 372), false);
    ASSERT_EQ(toy.GetInHost(), static_cast<Host*>(&basket));
    const XRect before = toy.GetDrawRect();
    EXPECT_TRUE(basket.GetInsideRect().Contains(toy.GetDrawPoint()));

    XRect moved = basket.GetDrawRect();
    moved.Offset(40, -30);
    basket.SetDrawRect(moved);
    // Moving the draw rectangle is followed by FixRects, after which contents and opening have
    // both shifted: the opening's left top corner goes from (200, 355) to (240, 325).
    basket.FixRects(false);
    XRect expected = before;
    expected.Offset(40, -30);
    EXPECT_EQ(toy.GetDrawRect(), expected);
    EXPECT_EQ(basket.GetInsideRect(), XRect(240, 325, 340, 365));
}

TEST_F(BasketTest, AHeldBasketKeepsSwingingWhileItIsHeld)
{
    Sprite_Bask& basket = PutBasket();
    basket.SetFilmstrip(LoadArt(WriteArt("Basket", {{"RestingA", 0, 0, 100, 100},
                                                     {"TakeOutA", 0, 0, 100, 100},
                                                     {"GrabbedA", 0, 0, 100, 100, 2},
                                                     {"GrabbedRimA", 0, 60, 100, 40, 2}})));
    Frame(XPoint(250, 330));
    Frame(XPoint(250, 330), true);
    // The press at y 330 is on the rim, above the opening at 355, so the hand takes the basket
    // itself.
    ASSERT_EQ(basket.GetGrabbing(), static_cast<VrelSprite*>(m_cursor));
    Kovi5Filmstrip& art = *basket.GetFilmstrip();
    const int grabbed = art.GetCommentIndex("GrabbedA");
    int grabbedFrames = 0;
    for (int i = 0; i < 12; ++i) {
        Frame(XPoint(250, 330), true);
        // GrabbedA has two frames, so its index and the one after it both count, and up to two of
        // the twelve rounds may show something else.
        grabbedFrames += art.GetCurrentFrame() == grabbed || art.GetCurrentFrame() == grabbed + 1;
    }
    EXPECT_GE(grabbedFrames, 10) << "GrabbedA is queued again each time it has played";
}

} // namespace
