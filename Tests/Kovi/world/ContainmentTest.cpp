// Which sprite stands inside which, keeping sprites in the play area, and the typed host query.
#include "HandWorld.h"

#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/TypedHostList.h"

namespace worldtest {
namespace {

using ContainmentTest = HandWorldTest;

// A sprite kind of its own, for the typed query.
class Marble : public VrelSprite {};

// The toy is hosted by the basket and the basket by the box, so the inside question has to follow
// the chain of hosts and not only the direct one. The loose sprite stays outside the chain.
TEST_F(ContainmentTest, ASpriteIsInsideEveryContainerItStandsInThroughNestedHosts)
{
    VrelSprite& box = Put(XRect(0, 0, 100, 100), "Box");
    VrelSprite& basket = MakeSprite("Basket");
    VrelSprite& toy = MakeSprite("Toy");
    VrelSprite& loose = Put(XRect(200, 0, 220, 20), "Loose");
    // Box and basket are both set up as hosts before anything is moved into them; the basket is
    // then a host and a hosted sprite at once.
    box.InitHost(eOpenAll, false, 0);
    basket.InitHost(eOpenAll, false, 0);
    g_Oberon.MoveVrelToHost(basket, box, -1);
    g_Oberon.MoveVrelToHost(toy, basket, -1);
    struct Case {
        const VrelSprite* sprite;
        const VrelSprite* container;
        bool inside;
    };
    // The toy in the box is the case that needs two steps: toy to basket, basket to box. The
    // reversed pairs must be false, since a container is not inside what it holds.
    const Case cases[] = {{&toy, &basket, true},  {&toy, &box, true},     {&basket, &box, true},
                          {&basket, &toy, false}, {&box, &basket, false}, {&loose, &box, false},
                          {&toy, &loose, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.sprite->GetIsInside(*c.container), c.inside)
            << c.sprite->GetLoadInfo().name << " in " << c.container->GetLoadInfo().name;
    EXPECT_TRUE(box.GetIsInHere());
    EXPECT_FALSE(toy.GetIsInHere());
}

TEST_F(ContainmentTest, ClippingKeepsAreaSpritesInsideAndAnOversizeOneByItsLeftAndTop)
{
    XRect bounds;
    m_area->GetWorldBoundary(bounds);
    struct Case {
        XRect rect;
        XRect clipped;
    };
    // An overhanging sprite is shifted, not shrunk. The first is 40 wide and reaches 30 past the
    // right bound, so its left goes from right - 10 to right - 40. The second reaches 5 below, so
    // it moves up 5. The third is 150 wider and 70 higher than the area and cannot fit, so its
    // left and top are aligned and the excess hangs out at right and bottom. The last already fits
    // and stays.
    const Case cases[] = {
        {XRect(bounds.right - 10, 100, bounds.right + 30, 140), XRect(bounds.right - 40, 100, bounds.right, 140)},
        {XRect(10, bounds.bottom - 5, 50, bounds.bottom + 5), XRect(10, bounds.bottom - 10, 50, bounds.bottom)},
        {XRect(bounds.left - 50, bounds.top - 60, bounds.right + 100, bounds.bottom + 10),
         XRect(bounds.left, bounds.top, bounds.right + 150, bounds.bottom + 70)},
        {XRect(0, 0, 10, 10), XRect(0, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        VrelSprite& s = Put(XRect(0, 0, 10, 10));
        s.SetDrawRect(c.rect);
        EXPECT_EQ(s.GetDrawRect(), c.clipped);
    }
    // Not clipable, or held by a sprite: left where it is.
    VrelSprite& free = Put(XRect(0, 0, 10, 10));
    free.SetClipable(false);
    const XRect far(bounds.right + 50, 0, bounds.right + 60, 10);
    free.SetDrawRect(far);
    EXPECT_EQ(free.GetDrawRect(), far);
    VrelSprite& box = Put(XRect(0, 0, 100, 100), "Box");
    box.InitHost(eOpenAll, false, 0);
    VrelSprite& held = MakeSprite("Held");
    // The box is now the host instead of the area, so the rectangle beyond the right bound is kept
    // unchanged.
    g_Oberon.MoveVrelToHost(held, box, -1);
    held.SetDrawRect(far);
    EXPECT_EQ(held.GetDrawRect(), far);
}

TEST_F(ContainmentTest, ASpritePushedAgainstTheBoundStaysThereWithItsGrabRectangle)
{
    XRect bounds;
    m_area->GetWorldBoundary(bounds);
    // The sprite already touches the right bound, so the push has no room to move it that way.
    VrelSprite& s = Put(XRect(bounds.right - 20, 0, bounds.right, 20));
    s.SetGrabRect(XRect(bounds.right - 15, 5, bounds.right - 5, 15));
    s.SmoothPolarOffset(20, 0);
    EXPECT_EQ(s.GetDrawRect().right, bounds.right);
    // The grab rectangle must follow the move that really happened, here none. Shifted by the
    // requested push, it would drift away from the picture.
    EXPECT_EQ(s.GetGrabRect(), XRect(bounds.right - 15, 5, bounds.right - 5, 15));
}

TEST_F(ContainmentTest, TheTypedQueryAppendsOrReplacesAndCountsWhatItFound)
{
    VrelSprite& box = Put(XRect(0, 0, 100, 100), "Box");
    box.InitHost(eOpenAll, false, 0);
    Marble& a = MakeSprite<Marble>("Marble");
    Marble& b = MakeSprite<Marble>("Marble");
    g_Oberon.MoveVrelToHost(a, box, -1);
    g_Oberon.MoveVrelToHost(b, box, -1);
    Marble& outside = MakeSprite<Marble>("Other");
    tlvector<Marble*> list;
    // Three earlier entries are in the list before each query. With flags 0 they stay and the two
    // marbles follow, giving 5; with kHostClearFirst they go first, giving 2. The returned count
    // is 2 both times, as it covers only what the query found.
    for (int flags : {0, int(kHostClearFirst)}) {
        list.Clear();
        for (int i = 0; i < 3; ++i) list.Append(&outside);
        EXPECT_EQ(GetTypedHostList(box, list, Match(), flags), 2);
        const int expected = flags ? 2 : 5;
        ASSERT_EQ(list.GetCount(), expected);
        // The marbles are the last two entries, in the order they were moved into the box: indices
        // 3 and 4 when appending, 0 and 1 after clearing.
        EXPECT_EQ(list[expected - 2], &a);
        EXPECT_EQ(list[expected - 1], &b);
    }
    // The list still holds two marbles here, and none of them passes this match. Clearing happens
    // even when nothing is found, so the list ends empty.
    EXPECT_EQ(GetTypedHostList(box, list, KoviMatch(), kHostClearFirst), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ContainmentTest, TheCarryingCaseTellsThePetsWhatTheHandTakesOutAndWhatIsLetGoInto)
{
    Sprite_Case& carryingCase = Put<Sprite_Case>(XRect(0, 500, 300, 700), "Case");
    carryingCase.InitHost(eOpenAll, false, 0);
    g_Case = &carryingCase;
    VrelSprite& toy = MakeSprite("Toy", -1, XRect(100, 550, 140, 590));
    toy.SetPhysical(false);
    g_Oberon.MoveVrelToHost(toy, carryingCase, -1);
    // The first frame brings the hand over the toy with the button up, the second presses it
    // there. Taking the toy moves it from the case to the area, which raises event 0 once.
    Frame(XPoint(120, 570));
    Frame(XPoint(120, 570), true);
    ASSERT_EQ(toy.GetInHost(), static_cast<Host*>(m_area));
    ASSERT_EQ(Count(0, &toy), 1);
    for (const SeenEvent& e : m_events)
        if (e.event == 0) {
            EXPECT_EQ(e.b, m_cursor);
        }
    EXPECT_EQ(Count(1), 0);

    // Let go this frame, then put into the case: event 1 names who let go.
    VrelSprite& giver = Put(XRect(600, 100, 640, 140), "Giver");
    giver.SetPhysical(false);
    Frame(XPoint(120, 570), false);
    // The order matters: the giver is recorded as letting go, RunClicks carries that into this
    // frame, and only then does the move into the case raise event 1.
    toy.SetGrabbing(nullptr, &giver);
    toy.RunClicks();
    g_Oberon.MoveVrelToHost(toy, carryingCase, -1);
    ASSERT_EQ(Count(1, &toy), 1);
    for (const SeenEvent& e : m_events)
        if (e.event == 1) {
            EXPECT_EQ(e.b, &giver);
        }
    // Nothing let go this frame, nothing told.
    g_Oberon.MoveVrelToHost(toy, *m_area, -1);
    // This RunClicks has no new release to take up, so the same move into the case adds no event
    // and the total stays at 1.
    toy.RunClicks();
    g_Oberon.MoveVrelToHost(toy, carryingCase, -1);
    EXPECT_EQ(Count(1, &toy), 1);
    // The case is local to the test, so the global pointer must not outlive it.
    g_Case = nullptr;
}

} // namespace
} // namespace worldtest
