/*
 * Checks that a ledge tells its interested sprites when its bounds really change or when asked to,
 * and that sprites and ledges refer to each other through pointers that turn null. LedgeWatcher
 * counts the calls and keeps the bounds it saw.
 */
#include "Kovi/world/Ledge.h"

#include "Kovi/world/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace worldtest;

namespace {

// Counts the moves it is told of.
class LedgeWatcher : public VrelSprite {
public:
    void FixLedgeMove(const Ledge& ledge) override
    {
        ++moves;
        // Read during the call, which shows that the new bounds are set before anyone is told.
        seen = ledge.GetBounds();
    }
    int moves = 0;
    XRect seen;
};

class LedgeTest : public WorldTest {};

} // namespace

TEST_F(LedgeTest, NewBoundsTellTheLiveInterestedSpritesOnce)
{
    Ledge ledge(XRect(10, 100, 200, 110), true, false);
    EXPECT_EQ(ledge.GetBounds(), XRect(10, 100, 200, 110));
    EXPECT_TRUE(ledge.GetFirstFlag());
    EXPECT_FALSE(ledge.GetPetsAllowed());
    EXPECT_EQ(ledge.GetValue(), 0);
    ledge.SetPetsAllowed(true);
    EXPECT_TRUE(ledge.GetPetsAllowed());

    LedgeWatcher& a = MakeSprite<LedgeWatcher>("A");
    LedgeWatcher& b = MakeSprite<LedgeWatcher>("B");
    // Owned by the test, so that it can be destroyed while the ledge still lists it.
    auto gone = std::make_unique<LedgeWatcher>();
    ledge.AddInterestedSprite(&a);
    ledge.AddInterestedSprite(gone.get());
    ledge.AddInterestedSprite(&b);
    ledge.AddInterestedSprite(&a); // already there
    ledge.AddInterestedSprite(nullptr);
    EXPECT_EQ(ledge.GetInterestedSprites().GetCount(), 3);
    gone.reset();
    // The null entry keeps its place between A and B, so telling the sprites has to pass over it
    // to reach B.
    EXPECT_EQ(ledge.GetInterestedSprites()[1].get(), nullptr);

    struct Step {
        XRect bounds;
        int movesAfter;
    };
    // The steps build on each other, each compared with the bounds left by the one before.
    const Step steps[] = {
        {{10, 100, 200, 110}, 0}, // unchanged: nobody is told
        {{20, 100, 210, 110}, 1}, // moved
        {{20, 100, 210, 110}, 1},
        {{20, 100, 150, 110}, 2}, // shrunk
    };
    for (const Step& s : steps) {
        EXPECT_EQ(ledge.SetBounds(s.bounds), s.bounds);
        EXPECT_EQ(a.moves, s.movesAfter);
        EXPECT_EQ(b.moves, s.movesAfter);
    }
    EXPECT_EQ(a.seen, XRect(20, 100, 150, 110));

    // An explicit call tells them even though nothing moved, so the count goes from 2 to 3.
    ledge.NotifyInterestedSprites();
    EXPECT_EQ(a.moves, 3);
    EXPECT_EQ(b.moves, 3);
}

TEST_F(LedgeTest, PointersToALedgeBecomeNullWhenItGoes)
{
    auto ledge = std::make_unique<Ledge>(XRect(0, 0, 50, 5));
    EXPECT_TRUE(ledge->GetPetsAllowed());
    EXPECT_FALSE(ledge->GetFirstFlag());
    XTSmartPtr<Ledge> watching(ledge.get());
    LedgeWatcher& a = MakeSprite<LedgeWatcher>("A");
    ledge->AddInterestedSprite(&a);
    // Destroying the ledge does not count as a move.
    ledge.reset();
    EXPECT_EQ(watching.get(), nullptr);
    EXPECT_EQ(a.moves, 0);
}
