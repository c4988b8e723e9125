/*
 * Exercises a host, the container of sprites: which of them its walks and list queries reach, how
 * spots, depth order and placement behave, and how contents are saved and loaded. A test builds
 * hosts, fills them with AddVrel, acts, and compares the outcome, often as a string of names such
 * as "A - B ", where "-" is an empty slot. The walk tests share two global logs that have to be
 * cleared before a walk. Where m_sprites is cleared, that is done while the host still stands. The
 * saving tests work through g_DataFile, under keys that begin with "Host", the host's name and
 * "'s".
 */
#include "Kovi/toys/Sprite_Foot.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/SceneFront.h"
#include "Platform/Trace.h"
#include "WorldFixture.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// Both logs grow with each note and the probes do not empty them, so a test clears them before the
// walks it wants to see.
std::string g_walked;
std::vector<int> g_nest;

// Records each walk that reaches it ("c", "a" or "u" and its name) and the nesting depth it ran at.
class Probe : public VrelSprite {
public:
    // The note is taken before the base call, which carries the walk on into the probe's own
    // contents. A holder therefore stands before what it holds, as in "aBox aBall ".
    void RunClicks() override { Note('c'), VrelSprite::RunClicks(); }
    void RunAlways() override { Note('a'), VrelSprite::RunAlways(); }
    void RunUpdate() override { Note('u'), VrelSprite::RunUpdate(); }

private:
    void Note(char walk)
    {
        g_walked += walk;
        g_walked += GetLoadInfo().name;
        g_walked += ' ';
        // The depth is read while the walk is still running; after the outermost walk returns, the
        // counter is back at 0.
        g_nest.push_back(Host::s_HostNest);
    }
};

// A host that records its stock fills.
class Shelf : public VrelSprite {
public:
    // The base version is not called, so a fill leaves a record here and puts no toys into the
    // host.
    void RealFillOnce(ERunMode mode, bool changed) override { fills.emplace_back(mode, changed); }
    std::vector<std::pair<int, bool>> fills;
};

// Accepts every sprite but the one named.
class AllBut : public Match {
public:
    // The pointer is compared and not followed, and the matcher does not own the sprite.
    explicit AllBut(const VrelSprite* not_) : mNot(not_) {}
    bool Test(VrelSprite* sprite, int) const override { return sprite != mNot; }

private:
    const VrelSprite* mNot;
};

class HostTest : public WorldTest {
protected:
    std::string Names(const tlvector<VrelSprite*>& list)
    {
        std::string out;
        // A null slot becomes "- ", so expected strings show where the gaps are. The last entry is
        // followed by a space as well, which is why the expected strings end in one.
        for (VrelSprite* s : list) out += s ? std::string(s->GetLoadInfo().name) + " " : "- ";
        return out;
    }
};

// The modes build on each other. A shut host runs just the always walk, eOpenTop adds clicks for
// the top sprite, eOpenClicks gives clicks to all three, and eOpenAll adds the update walk.
TEST_F(HostTest, EachWalkReachesTheSpritesItsOpenModeLetsThroughTopDown)
{
    struct Case {
        EOpen mode;
        const char* walked;
    };
    // Slots: A, null, B, C, null (C is on top).
    const Case cases[] = {
        {eOpenShut, "aC aB aA "},
        {eOpenTop, "cC aC aB aA "},
        {eOpenClicks, "cC cB cA aC aB aA "},
        {eOpenAll, "cC cB cA aC aB aA uC uB uA "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Shelf host;
        // Five fixed spots with sprites in 0, 2 and 3 leave 1 and 4 null. The walks have to step
        // over the gaps, and for eOpenTop the top is the highest filled spot, 3, and not the last
        // spot, 4.
        host.InitHost(c.mode, true, 5);
        Probe& a = MakeSprite<Probe>("A", 100);
        Probe& b = MakeSprite<Probe>("B", 101);
        Probe& cc = MakeSprite<Probe>("C", 102);
        host.AddVrel(a, 0);
        host.AddVrel(b, 2);
        host.AddVrel(cc, 3);
        g_walked.clear();
        g_nest.clear();
        host.RunClicks();
        host.RunAlways();
        host.RunUpdate();
        EXPECT_EQ(g_walked, c.walked);
        // Sprites held directly by the outermost host run at depth 1, and each walk must take its
        // step back again when it ends.
        for (int nest : g_nest) EXPECT_EQ(nest, 1);
        EXPECT_EQ(Host::s_HostNest, 0);
        m_sprites.clear();
    }
}

TEST_F(HostTest, NestedHostsRunInsideTheirHolderAndCountTheirDepth)
{
    TestArea& lawn = MakeArea("Lawn", true);
    Probe& box = MakeSprite<Probe>("Box", 100);
    Probe& ball = MakeSprite<Probe>("Ball", 101);
    // The box has to be a host itself for the walk to go on into it; eOpenAll lets all three walks
    // through.
    box.InitHost(eOpenAll, false, 0);
    lawn.AddVrel(box, -1);
    box.AddVrel(ball, -1);
    g_walked.clear();
    g_nest.clear();
    lawn.RunAlways();
    EXPECT_EQ(g_walked, "aBox aBall ");
    // The lawn's walk raises the counter to 1 for the box, and the box's own walk raises it to 2
    // for the ball.
    EXPECT_EQ(g_nest, std::vector<int>({1, 2}));
}

// D lies on top of C in the box. With flags 0 the box is listed but not entered, and kHostAll
// enters it whatever its mode. kHostOpen follows clicks: nothing from a shut box, D alone from
// eOpenTop, both from eOpenClicks. kHostUpdating needs eOpenAll. kHostFixedSpots neither enters
// the box nor adds gaps here, since the area has no fixed spots.
TEST_F(HostTest, QueryFlagsFollowTheOpenModesOfNestedHosts)
{
    // The area holds A, a box (holding C and D) and B, in that order.
    struct Case {
        EOpen boxMode;
        int flags;
        const char* found;
    };
    const Case cases[] = {
        {eOpenShut, 0, "A Box B "},
        {eOpenShut, kHostAll, "A Box C D B "},
        {eOpenShut, kHostOpen, "A Box B "},
        {eOpenTop, kHostOpen, "A Box D B "},
        {eOpenClicks, kHostOpen, "A Box C D B "},
        {eOpenClicks, kHostUpdating, "A Box B "},
        {eOpenAll, kHostUpdating, "A Box C D B "},
        {eOpenAll, kHostFixedSpots, "A Box B "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.boxMode << " flags " << c.flags);
        TestArea area("Yard");
        area.InitHost(eOpenAll, false, 0);
        VrelSprite& a = MakeSprite("A", 100);
        VrelSprite& box = MakeSprite("Box", 101);
        VrelSprite& b = MakeSprite("B", 102);
        VrelSprite& cc = MakeSprite("C", 103);
        VrelSprite& d = MakeSprite("D", 104);
        box.InitHost(c.boxMode, false, 0);
        area.AddVrel(a, -1);
        area.AddVrel(box, -1);
        area.AddVrel(b, -1);
        box.AddVrel(cc, -1);
        box.AddVrel(d, -1);

        tlvector<VrelSprite*> list;
        // The list starts with A in it to prove that kHostClearFirst empties it; otherwise the
        // names would begin "A A Box".
        list.Append(&a);
        EXPECT_EQ(area.GetHostList(list, Match(), c.flags | kHostClearFirst), area.GetHostSize(c.flags));
        EXPECT_EQ(Names(list), c.found);
        tlvector<XTSmartPtr<VrelSprite>> weak;
        // The overload that fills smart pointers must give the same sprites in the same order. Its
        // list starts empty, so it needs no clearing flag.
        EXPECT_EQ(area.GetHostList(weak, Match(), c.flags), list.GetCount());
        for (int i = 0; i < weak.GetCount(); ++i) EXPECT_EQ(weak[i].get(), list[i]);
        // Without clearing, the found sprites follow what the list held.
        EXPECT_EQ(area.GetHostList(list, Match(2), c.flags), 0);
        // Match(2) accepts none of these sprites, so the list still has its earlier length here.
        const int held = list.GetCount();
        // Refusing the box does not keep the query out of its contents. With kHostAll, five
        // sprites were held and four more are found (A, C, D, B), so the list grows to 2 * 5 - 1 =
        // 9.
        EXPECT_EQ(area.GetHostList(list, AllBut(&box), c.flags), held - 1);
        EXPECT_EQ(list.GetCount(), 2 * held - 1);
        m_sprites.clear();
    }
}

TEST_F(HostTest, AFixedSpotHostAnswersOneEntryPerSpotWithFlagOne)
{
    Shelf shelf;
    shelf.InitHost(eOpenAll, true, 4);
    VrelSprite& one = MakeSprite("One", 100);
    VrelSprite& three = MakeSprite("Three", 101);
    shelf.AddVrel(one, 1);
    shelf.AddVrel(three, 3);
    // GetSpotOkay answers whether a spot is free, not whether it exists or is filled: spot 1 holds
    // a sprite and gives false.
    EXPECT_FALSE(shelf.GetSpotOkay(1));
    EXPECT_TRUE(shelf.GetSpotOkay(2));

    tlvector<VrelSprite*> list;
    // With kHostFixedSpots the result counts spots, so the two empty ones are included and an
    // entry's index equals its spot number.
    EXPECT_EQ(shelf.GetHostList(list, Match(), kHostFixedSpots), 4);
    EXPECT_EQ(Names(list), "- One - Three ");
    // A sprite the matcher refuses turns into a null entry instead of dropping out, which keeps
    // the later entries at their spot numbers.
    EXPECT_EQ(shelf.GetHostList(list, AllBut(&three), kHostFixedSpots | kHostClearFirst), 4);
    EXPECT_EQ(Names(list), "- One - - ");
    // Without kHostFixedSpots the empty spots are left out and the result counts sprites, even
    // though the host itself has fixed spots.
    EXPECT_EQ(shelf.GetHostList(list, Match(), kHostClearFirst), 2);
    EXPECT_EQ(Names(list), "One Three ");

    // A sprite taken out leaves its spot free; sorting keeps the spots as they are.
    shelf.RemVrel(one);
    EXPECT_EQ(one.GetInHost(), nullptr);
    // Even a forced sort must not compact or reorder a host with fixed spots, as a sprite's index
    // there is its place. The list keeps its four entries with one sprite left.
    shelf.FixZOrder(true);
    EXPECT_EQ(shelf.GetHostSprites().GetCount(), 4);
    EXPECT_EQ(shelf.GetHostSize(kHostFixedSpots), 4);
    EXPECT_EQ(shelf.GetHostSize(0), 1);
}

TEST_F(HostTest, StockToysAreRefusedWithoutRoomOrAModuleThatBuildsThem)
{
    Shelf shelf;
    shelf.InitHost(eOpenAll, true, 2);
    VrelSprite& one = MakeSprite("One", 100);
    shelf.AddVrel(one, 0);
    EXPECT_EQ(shelf.InitFillToyz("Ball", 0, 0), nullptr);  // the spot is taken
    EXPECT_EQ(shelf.InitFillToyz("Ball", 0, 7), nullptr);  // there is no such spot
    EXPECT_EQ(shelf.InitFillToyz("Ball", 0, 1), nullptr);  // no module offers it
    // Spot 1 is still free at this point, so the refusal comes from the lack of a module that
    // builds the toy and not from lack of room.
    EXPECT_EQ(shelf.InitFillToyz("Ball", 0, XPoint(5, 5)), nullptr);
    VrelSprite& two = MakeSprite("Two", 101);
    shelf.AddVrel(two, 1);
    EXPECT_EQ(shelf.InitFillToyz("Ball", 0, XPoint(5, 5)), nullptr); // full
    // The refusal has to hold for a name of 300 characters too, and after all the refused calls
    // the host still has just its two sprites.
    const std::string longName(300, 'b');
    EXPECT_EQ(shelf.InitFillToyz(longName.c_str(), 0, XPoint(5, 5)), nullptr);
    EXPECT_EQ(shelf.GetHostSize(0), 2);
}

TEST_F(HostTest, ASpriteGivenASpotOutsideAFixedHostTakesTheFirstFreeOne)
{
    Shelf shelf;
    shelf.InitHost(eOpenAll, true, 2);
    VrelSprite& one = MakeSprite("One", 100);
    VrelSprite& two = MakeSprite("Two", 101);
    VrelSprite& three = MakeSprite("Three", 102);
    shelf.AddVrel(one, 1);
    // Spot 1 is taken, so -1 resolves to spot 0, the first free one.
    shelf.AddVrel(two, -1);
    // Both spots are filled by now and 9 lies outside them. The host grows by one spot at the end
    // instead of turning the sprite away, which gives it index 2.
    shelf.AddVrel(three, 9);
    tlvector<VrelSprite*> list;
    shelf.GetHostList(list, Match(), kHostFixedSpots);
    EXPECT_EQ(Names(list), "Two One Three ");
    EXPECT_EQ(three.GetHostIndex(), 2);
}

// The order goes by the bottom edge, lower on the screen being later in the list. A pair that
// overlaps keeps its order unless one of the two is held or the sort is forced, so sprites do not
// jump through each other while they are still in contact.
TEST_F(HostTest, DepthOrderLeavesStillOverlappingSpritesAloneAndSortsTheRest)
{
    struct Case {
        const char* what;
        XRect front, back; // `front` starts first in the list though it is lower on the screen
        bool held;
        bool force;
        bool swaps;
    };
    // In the overlapping cases the bottoms are 15 and 10, so the pair is out of order, yet it
    // shares the area from (5, 5) to (10, 10) and stays put. In the last case the rectangles meet
    // at the point (10, 10) without sharing any area, which does not count as overlapping.
    const Case cases[] = {
        {"apart", XRect(0, 50, 10, 60), XRect(20, 0, 30, 10), false, false, true},
        {"overlapping", XRect(0, 5, 10, 15), XRect(5, 0, 15, 10), false, false, false},
        {"overlapping, one held", XRect(0, 5, 10, 15), XRect(5, 0, 15, 10), true, false, true},
        {"overlapping, forced", XRect(0, 5, 10, 15), XRect(5, 0, 15, 10), false, true, true},
        {"touching edges", XRect(0, 10, 10, 20), XRect(10, 0, 20, 10), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestArea area("Yard");
        area.InitHost(eOpenAll, false, 0);
        VrelSprite& front = MakeSprite("Front", 100, c.front);
        VrelSprite& back = MakeSprite("Back", 101, c.back);
        area.AddVrel(front, -1);
        area.AddVrel(back, -1);
        front.SetHeldMarker(c.held);
        area.FixZOrder(c.force);
        EXPECT_EQ(Names(area.GetHostSprites()), c.swaps ? "Back Front " : "Front Back ");
        // The sort uses up the held marker, whether or not the pair changed places. A sprite has
        // to be marked again to be exempt in a later sort.
        EXPECT_FALSE(front.GetHeldMarker());
        // Each sort must also renew the index a sprite keeps of its own place in the host.
        EXPECT_EQ(front.GetHostIndex(), c.swaps ? 1 : 0);
        m_sprites.clear();
    }
}

// A piece of the scene's own furniture (a table drawn again from the picture) never moves: a pet that walks behind
// its base goes behind it and one that comes out in front of it is drawn over it, overlapping it all the way.
TEST_F(HostTest, APetOverlappingAPieceOfTheScenesFurnitureIsBehindOrInFrontOfItByItsFeet)
{
    TestArea area("Yard");
    area.InitHost(eOpenAll, false, 0);
    VrelSprite& pet = MakeSprite("Pet", 100, XRect(100, 150, 200, 250));
    SceneFront table;
    // The second number is the line of the legs' feet, and it decides the depth. The three
    // rectangles are the table top and two legs, together covering (50, 120) to (250, 220).
    table.InitFront(101, 220, {XRect(50, 120, 250, 140), XRect(60, 140, 70, 220), XRect(230, 140, 240, 220)});
    table.SetLoadInfo(LoadInfo(101, "Table"));
    area.AddVrel(pet, -1);
    area.AddVrel(table, -1);
    area.FixZOrder(true);
    ASSERT_EQ(Names(area.GetHostSprites()), "Table Pet ");
    struct Step {
        const char* what;
        XRect rect;
        const char* order;
    };
    // The pet's bottom edge is compared with 220: 200 puts it behind and 230 in front. At exactly
    // 220 the two are level and the order of the step before is kept, so the steps depend on their
    // sequence.
    const Step steps[] = {
        {"behind the table", XRect(100, 100, 200, 200), "Pet Table "},
        {"along behind it", XRect(130, 100, 230, 200), "Pet Table "},
        {"out in front again", XRect(130, 130, 230, 230), "Table Pet "},
        {"level with the legs' feet", XRect(130, 120, 230, 220), "Table Pet "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        pet.SetDrawRect(step.rect);
        // The sort is not forced, although the pet overlaps the table in all the steps. The rule
        // that leaves overlapping sprites alone must not apply to such a piece, or the pet would
        // stay on the side it started from.
        area.FixZOrder(false);
        EXPECT_EQ(Names(area.GetHostSprites()), step.order);
    }
    // The table is a local of this test and not one of the fixture's sprites, so it is taken out
    // of the area before it is destroyed.
    area.RemVrel(table);
}

TEST_F(HostTest, DepthOrderAddsTheDepthValueAndCompactsFreeSlots)
{
    TestArea area("Yard");
    area.InitHost(eOpenAll, false, 0);
    VrelSprite& a = MakeSprite("A", 100, XRect(0, 0, 10, 30));
    VrelSprite& gone = MakeSprite("Gone", 101, XRect(0, 0, 10, 10));
    VrelSprite& b = MakeSprite("B", 102, XRect(50, 0, 60, 20));
    area.AddVrel(a, -1);
    area.AddVrel(gone, -1);
    area.AddVrel(b, -1);
    // Removal leaves a null in the slot and does not shift the sprites after it; the next depth
    // sort closes the gap.
    area.RemVrel(gone);
    EXPECT_EQ(Names(area.GetHostSprites()), "A - B ");
    // The bottoms are 30 for A and 20 for B. A depth of 11 lifts B to 31, just past A, so B stays
    // on top. With depth 0 it falls back to 20 and goes first. The two are apart, so no force is
    // needed.
    b.SetDepth(11);
    area.FixZOrder(false);
    EXPECT_EQ(Names(area.GetHostSprites()), "A B ");
    b.SetDepth(0);
    area.FixZOrder(false);
    EXPECT_EQ(Names(area.GetHostSprites()), "B A ");
}

// Crowded random rooms, some sprites held, sorted with and without force: the order is the one that passes of
// neighbour swaps over the whole list leave (as many passes as sprites, stopping at a pass that swaps nothing).
TEST_F(HostTest, DepthOrderIsTheOrderOfPassesOfNeighbourSwapsInCrowdedRooms)
{
    struct Sprite {
        VrelSprite* sprite;
        XRect rect;
        int key;
        bool held;
    };
    // The fixed seed makes the same rooms on each run, so a room number in a failure message can
    // be found again.
    std::mt19937 random(11);
    for (int room = 0; room < 400; ++room) {
        const int count = 2 + int(random() % 14);
        const bool force = random() % 4 == 0;
        TestArea area("Yard");
        area.InitHost(eOpenAll, false, 0);
        std::vector<Sprite> passes;
        for (int i = 0; i < count; ++i) {
            // A small yard, so that many sprites overlap; few bottoms, so that many keys are equal.
            const int x = int(random() % 60), bottom = 10 + int(random() % 12);
            const XRect rect(x, bottom - 10, x + 5 + int(random() % 20), bottom);
            VrelSprite& s = MakeSprite(std::to_string(i).c_str(), int16_t(100 + i), rect);
            s.SetDepth(int(random() % 3));
            s.SetHeldMarker(random() % 5 == 0);
            area.AddVrel(s, -1);
            // The key and the held marker are copied before the area is sorted, because FixZOrder
            // clears the marker and the reference order still needs it.
            passes.push_back({&s, rect, rect.bottom + s.GetAddH() + s.GetDepth(), s.GetHeldMarker()});
        }
        // The reference must be these very passes and not a library sort. Overlapping pairs are
        // passed over, so the rule does not give one consistent order over all the sprites, and
        // the result depends on which neighbours meet and when. A pair passed over in one place
        // may still be parted by a third sprite moving between them.
        for (int pass = 0; pass < count; ++pass) {
            bool swapped = false;
            for (int i = 1; i < count; ++i) {
                const Sprite& a = passes[size_t(i - 1)];
                const Sprite& b = passes[size_t(i)];
                // The comparisons are strict, so rectangles that share just an edge or a corner do
                // not overlap.
                const bool overlap = a.rect.left < b.rect.right && a.rect.top < b.rect.bottom &&
                                     a.rect.right > b.rect.left && a.rect.bottom > b.rect.top;
                if (!force && !a.held && !b.held && overlap) continue;
                // Equal keys are not swapped. This keeps the earlier order among them and lets the
                // passes come to rest.
                if (a.key > b.key) {
                    std::swap(passes[size_t(i - 1)], passes[size_t(i)]);
                    swapped = true;
                }
            }
            if (!swapped) break;
        }
        tlvector<VrelSprite*> expected;
        for (const Sprite& s : passes) expected.Append(s.sprite);
        area.FixZOrder(force);
        ASSERT_EQ(Names(area.GetHostSprites()), Names(expected)) << "room " << room << (force ? ", forced" : "");
        m_sprites.clear();
    }
}

// Footprints left under the pets of crowded random rooms: each sinks under all it overlaps, and the others keep the
// order they take without any print.
TEST_F(HostTest, MarksOnTheGroundLieUnderEverythingAndLeaveTheOrderOfTheRestAlone)
{
    std::mt19937 random(5);
    for (int room = 0; room < 200; ++room) {
        const int count = 2 + int(random() % 10), prints = 1 + int(random() % 4);
        const bool force = random() % 4 == 0;
        // Both areas get the same sprites with the same names, and one of them gets no prints. It
        // supplies the order that the other must show once its prints are left out.
        TestArea plain("Yard"), marked("Yard");
        plain.InitHost(eOpenAll, false, 0);
        marked.InitHost(eOpenAll, false, 0);
        for (int i = 0; i < count; ++i) {
            const int x = int(random() % 60), bottom = 10 + int(random() % 12);
            const XRect rect(x, bottom - 10, x + 5 + int(random() % 20), bottom);
            VrelSprite& a = MakeSprite(std::to_string(i).c_str(), int16_t(100 + i), rect);
            VrelSprite& b = MakeSprite(std::to_string(i).c_str(), int16_t(200 + i), rect);
            plain.AddVrel(a, -1);
            marked.AddVrel(b, -1);
        }
        // Sorted once, then prints appear at the feet of some of them, on top of the list as a new sprite does.
        plain.FixZOrder(force);
        marked.FixZOrder(force);
        for (int i = 0; i < prints; ++i) {
            // New prints go on the end of the list, so an index below count still picks one of the
            // original sprites and not an earlier print.
            const XRect under = marked.GetHostSprites()[int(random() % count)]->GetDrawRect();
            VrelSprite& print = MakeSprite("print", int16_t(300 + i), XRect(under.left, under.bottom - 4,
                                                                              under.left + 8, under.bottom));
            // This depth is what marks a print as lying on the ground. It has to sink even in an
            // unforced sort, where an ordinary sprite would be held in place by the overlap with
            // the pet above it.
            print.SetDepth(Sprite_Foot::kLayer);
            marked.AddVrel(print, -1);
        }
        plain.FixZOrder(force);
        marked.FixZOrder(force);
        std::string rest;
        for (VrelSprite* sprite : marked.GetHostSprites())
            if (sprite->GetDepth() != Sprite_Foot::kLayer) rest += sprite->GetLoadInfo().name + std::string(" ");
        // All prints share one name, so comparing the start of the string proves that they fill
        // the bottom of the list whatever their order among themselves.
        std::string firstPrints;
        for (int i = 0; i < prints; ++i) firstPrints += "print ";
        const std::string all = Names(marked.GetHostSprites());
        ASSERT_EQ(all.substr(0, firstPrints.size()), firstPrints) << "room " << room;
        ASSERT_EQ(rest, Names(plain.GetHostSprites())) << "room " << room << (force ? ", forced" : "");
        m_sprites.clear();
    }
}

// Relation 0 means somewhere behind the target and 1 directly behind it; 2 means directly in front
// and 3 somewhere in front. The two loose relations leave X alone where it already satisfies them,
// as in "X P Q T R ", and otherwise move it right next to T. Relations outside 0 to 3, such as -1
// and 4, change nothing.
TEST_F(HostTest, PlacedSpritesStandWhereTheirRelationToTheTargetSays)
{
    // Four sprites in depth order: P, Q, T, R. X is placed against T from where its depth puts it.
    struct Case {
        int relation;
        int start; // where X stands after the depth sort
        const char* order;
    };
    const Case cases[] = {
        {0, 0, "X P Q T R "}, {0, 1, "P X Q T R "}, {0, 4, "P Q X T R "}, {1, 0, "P Q X T R "}, {1, 3, "P Q X T R "},
        {1, 4, "P Q X T R "}, {2, 0, "P Q T X R "}, {2, 4, "P Q T X R "}, {3, 0, "P Q T X R "},
        {3, 4, "P Q T R X "}, {-1, 1, "P X Q T R "}, {4, 1, "P X Q T R "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "relation " << c.relation << " from " << c.start);
        TestArea area("Yard");
        area.InitHost(eOpenAll, false, 0);
        const char* names[] = {"P", "Q", "T", "R"};
        std::vector<VrelSprite*> four;
        for (int i = 0; i < 4; ++i)
            four.push_back(&MakeSprite(names[i], int16_t(100 + i), XRect(100 * i, 10 * i, 100 * i + 10, 10 * i + 10)));
        // The four bottoms are 10, 20, 30 and 40. X gets 5, 15, 35 or 45, which falls between
        // them: start 3 gives 35, after T and before R. X stands far to the right, so it overlaps
        // none of them.
        const int bottom = 10 * c.start + 5;
        VrelSprite& x = MakeSprite("X", 110, XRect(1000, bottom - 10, 1010, bottom));
        area.AddVrel(x, -1);
        for (VrelSprite* s : four) area.AddVrel(*s, -1);
        x.SetTarget(four[2], c.relation);
        area.FixZOrder(true);
        EXPECT_EQ(Names(area.GetHostSprites()), c.order);
        m_sprites.clear();
    }
}

TEST_F(HostTest, ATargetInAnotherHostPlacesNothing)
{
    TestArea area("Yard");
    TestArea other("Porch");
    area.InitHost(eOpenAll, false, 0);
    other.InitHost(eOpenAll, false, 0);
    VrelSprite& x = MakeSprite("X", 100, XRect(0, 0, 10, 10));
    VrelSprite& y = MakeSprite("Y", 101, XRect(0, 0, 10, 10));
    VrelSprite& t = MakeSprite("T", 102, XRect(0, 0, 10, 10));
    area.AddVrel(x, -1);
    area.AddVrel(y, -1);
    other.AddVrel(t, -1);
    // Relation 3 would lift X over Y if T were in the yard. All three rectangles are equal, so
    // depth gives no reason to move either, and the yard keeps the order of adding.
    x.SetTarget(&t, 3);
    area.FixZOrder(false);
    EXPECT_EQ(Names(area.GetHostSprites()), "X Y ");
    m_sprites.clear();
}

// Run mode 2 covers both 0 and 1. A host first filled in mode 0 and met again in mode 2 is filled
// with the missing half, 1, while one filled in mode 2 needs nothing more in mode 0. The flag in
// each pair is false for a first fill and true for a later one.
TEST_F(HostTest, AHostFillsOnceForEachEditionItHasNotYetHeld)
{
    struct Case {
        int first, second;
        std::vector<std::pair<int, bool>> fills;
    };
    const Case cases[] = {
        {0, 2, {{0, false}, {1, true}}},
        {1, 2, {{1, false}, {0, true}}},
        {2, 0, {{2, false}}},
        {0, 0, {{0, false}}},
        {1, 0, {{1, false}, {0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        Shelf shelf;
        std::strcpy(shelf.GetLoadInfo().name, "Cabinet");
        // The session ID is part of the host's name and so of its key. Each case gets its own,
        // from 500 to 506, so that no case finds the record an earlier one stored.
        shelf.SetSessionID(int16_t(500 + c.first * 3 + c.second));
        Get_ShlGlobals()->mRunMode = c.first;
        shelf.InitHost(eOpenAll, true, 3);
        Get_ShlGlobals()->mRunMode = c.second;
        shelf.InitHost(eOpenAll, true, 3);
        EXPECT_EQ(shelf.fills, c.fills);
        const std::string key = std::string("Host ") + shelf.GetHostName() + "'s OnceOnly";
        // What is stored is the mode of the latest InitHost, even where that call filled nothing.
        // The fallback of -1 is no mode used here, so a missing key fails the test.
        EXPECT_EQ(g_DataFile.GetInstTLInt(key.c_str(), -1), c.second);
    }
}

TEST_F(HostTest, HostNamesComeFromTheAreaOrTheItemAndSessionIDAndAlwaysFit)
{
    TestArea& area = MakeArea("Back Yard");
    EXPECT_STREQ(area.GetHostName(), "Back Yard");
    Shelf shelf;
    std::strcpy(shelf.GetLoadInfo().name, "Toy Box");
    shelf.SetSessionID(321);
    shelf.InitHost(eOpenAll, false, 0);
    EXPECT_STREQ(shelf.GetHostName(), "Toy Box 321");

    Shelf longName;
    // This writes 255 characters and leaves the byte after them as it was; that byte has to be
    // zero already to end the string.
    std::memset(longName.GetLoadInfo().name, 'x', 255);
    longName.SetSessionID(32000);
    longName.InitHost(eOpenAll, false, 0);
    const std::string name = longName.GetHostName();
    // The item name is cut to make room for the number: 249 letters and the six characters of "
    // 32000" make 255. Cutting the end instead would give different hosts with long names the same
    // key.
    EXPECT_EQ(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 6), " 32000");
}

class SavedHostTest : public HostTest {
protected:
    // Makes a toy with a resource path and an item number, which the save test reads back from its
    // record.
    ToySprite& Toy(const char* name, int16_t id, const XRect& rect = XRect(10, 20, 30, 40))
    {
        ToySprite& toy = MakeSprite<ToySprite>(name, id, rect);
        std::strcpy(toy.GetLoadInfo().DName, "\\Resource\\Toyz\\Toy Box.toy");
        toy.GetLoadInfo().itemNumber = 4;
        return toy;
    }
    // Writes a saved list straight into the store without SaveToyz, so that a test can make the
    // count disagree with the records or add stray bytes after them.
    void Store(const char* host, int32_t count, const std::vector<VrelInfo>& records, size_t extraBytes = 0)
    {
        std::vector<uint8_t> bytes(records.size() * VrelInfo::kSize + extraBytes);
        for (size_t i = 0; i < records.size(); ++i) records[i].Write(bytes.data() + i * VrelInfo::kSize);
        const std::string prefix = std::string("Host ") + host + "'s ";
        g_DataFile.SetInstTLInt((prefix + "ListSize").c_str(), count);
        g_DataFile.SetInstData((prefix + "VrelInfo").c_str(), bytes.data(), bytes.size(), CDataFile::kTypeBinary);
    }
    // A hole is told by its name alone and has no resource path. Loading turns it into a point,
    // not a sprite.
    static VrelInfo Hole(const XRect& rect)
    {
        VrelInfo record;
        std::strcpy(record.name, "Hole");
        record.drawRect = rect;
        return record;
    }
};

TEST_F(SavedHostTest, SavingKeepsSaveableToysAndReadsBackRecordByRecord)
{
    TestArea& area = MakeArea("Yard");
    ToySprite& ball = Toy("Ball", 200);
    ToySprite& fixed = Toy("Fixed", 201);
    ToySprite& bone = Toy("Bone", 202, XRect(-5, -7, 3, 9));
    ToySprite& placed = Toy("Placed", 203);
    VrelSprite& plain = MakeSprite("Plain", 204);
    // One value is changed from its starting one, and the density is left at 50, so the record is
    // seen to carry both kinds.
    bone.SetAdjValue(eAdjChew, 88);
    fixed.SetSaveable(false);
    // This flag keeps a toy out of the saved list although it is still saveable. With Fixed marked
    // as not saveable and Plain no toy at all, two of the five sprites are stored.
    placed.GetLoadInfo().flags |= 0x200;
    for (VrelSprite* s : std::initializer_list<VrelSprite*>{&ball, &fixed, &bone, &placed, &plain}) area.AddVrel(*s, -1);

    EXPECT_TRUE(area.SaveToyz(true));
    EXPECT_EQ(g_DataFile.GetInstTLInt("Host Yard's ListSize", 0), 2);
    const std::vector<uint8_t> bytes = Stored("Host Yard's VrelInfo");
    ASSERT_EQ(bytes.size(), 2 * VrelInfo::kSize);
    tlvector<VrelInfo> records;
    ASSERT_TRUE(VrelInfo::ReadList(bytes.data(), bytes.size(), 2, records));
    EXPECT_STREQ(records[0].name, "Ball");
    EXPECT_STREQ(records[1].name, "Bone");
    EXPECT_STREQ(records[1].DName, "\\Resource\\Toyz\\Toy Box.toy");
    EXPECT_EQ(records[1].itemNumber, 4);
    EXPECT_EQ(records[1].sessionID, 202);
    EXPECT_EQ(records[1].drawRect, XRect(-5, -7, 3, 9));
    EXPECT_EQ(records[1].adjValues[eAdjChew], 88);
    EXPECT_EQ(records[1].adjValues[eAdjDensity], 50);
    // The layout: the number at 520, the session ID at 524 with two zero bytes, the rectangle from 528.
    EXPECT_EQ(bytes[VrelInfo::kSize + 520], 4);
    EXPECT_EQ(bytes[VrelInfo::kSize + 524], 202);
    EXPECT_EQ(bytes[VrelInfo::kSize + 526], 0);
    // The left edge is -5, stored with its lowest byte first, and that byte is 0xFB in two's
    // complement.
    EXPECT_EQ(bytes[VrelInfo::kSize + 528], 0xFB);

    // With nothing left to save, the save still succeeds and removes both keys; it does not store
    // a count of zero, and no old list can come back.
    ball.SetSaveable(false);
    bone.SetSaveable(false);
    EXPECT_TRUE(area.SaveToyz(true));
    EXPECT_FALSE(Has("Host Yard's ListSize"));
    EXPECT_FALSE(Has("Host Yard's VrelInfo"));
}

TEST_F(SavedHostTest, NothingIsSavedBeforeStartUpCompletesNorInTheScreenSaver)
{
    TestArea& area = MakeArea("Yard");
    area.AddVrel(Toy("Ball", 200), -1);
    Get_ShlGlobals()->mStartupComplete = false;
    area.SaveToyz(true);
    EXPECT_FALSE(Has("Host Yard's ListSize"));
    Get_ShlGlobals()->mStartupComplete = true;
    Get_SSvGlobals()->mRunning = true;
    area.SaveToyz(true);
    EXPECT_FALSE(Has("Host Yard's ListSize"));
    Get_SSvGlobals()->mRunning = false;
    // With both conditions lifted the same call writes the list, which proves that nothing else
    // had held back the first two.
    area.SaveToyz(true);
    EXPECT_TRUE(Has("Host Yard's ListSize"));
}

TEST_F(SavedHostTest, HolesComeBackAtTheCentreOfTheirRectangleInAreasOnly)
{
    // The centre is half the sum of the edges, rounded towards zero. The first gives 41 / 2 = 20
    // and 61 / 2 = 30, the second -3 / 2 = -1 and -5 / 2 = -2. Adding half the width to the left
    // edge would give -2 for that x, so the two forms are not interchangeable.
    Store("Yard", 3, {Hole(XRect(10, 20, 31, 41)), Hole(XRect(-3, -5, 0, 0)), Hole(XRect(100, 100, 102, 102))});
    TestArea& area = MakeArea("Yard");
    area.LoadToyz();
    EXPECT_EQ(area.holes, std::vector<XPoint>({XPoint(20, 30), XPoint(-1, -2), XPoint(101, 101)}));

    Shelf shelf;
    std::strcpy(shelf.GetLoadInfo().name, "Box");
    shelf.SetSessionID(300);
    shelf.InitHost(eOpenAll, false, 0);
    Store("Box 300", 1, {Hole(XRect(0, 0, 10, 10))});
    // A host that is not an area reads the same kind of record but makes nothing of it.
    shelf.LoadToyz();
    EXPECT_EQ(shelf.GetHostSize(0), 0);
}

TEST_F(SavedHostTest, AListWhoseSizeDoesNotMatchItsRecordsIsNotRead)
{
    struct Case {
        const char* what;
        int32_t count;
        int records;
        size_t extraBytes;
    };
    // The stored bytes must be exactly the count times the record size, and the count must lie
    // between 1 and the cap. A list that fails this is dropped whole, including the records that
    // could have been read.
    const Case cases[] = {
        {"count above the records", 3, 2, 0},
        {"count below the records", 1, 2, 0},
        {"a byte too many", 2, 2, 1},
        {"zero", 0, 1, 0},
        {"negative", -1, 1, 0},
        {"above the cap", Host::kMaxSavedRecords + 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store("Yard", c.count, std::vector<VrelInfo>(size_t(c.records), Hole(XRect(0, 0, 2, 2))), c.extraBytes);
        TestArea area("Yard");
        area.InitHost(eOpenAll, false, 0);
        area.LoadToyz();
        EXPECT_TRUE(area.holes.empty());
    }
}

TEST_F(SavedHostTest, RecordsOfItemsOutsideTheCatalogueAreSkipped)
{
    VrelInfo stranger;
    std::strcpy(stranger.DName, "\\Resource\\Toyz\\Nowhere.toy");
    std::strcpy(stranger.name, "Ball");
    stranger.itemNumber = 2;
    // The strings come unterminated from the store: they are cut at their last byte.
    std::memset(stranger.DName, 'z', sizeof stranger.DName);
    // The hole stands between two unknown items to show that a skipped record does not end the
    // reading.
    Store("Yard", 3, {stranger, Hole(XRect(0, 0, 4, 4)), stranger});
    TestArea& area = MakeArea("Yard");
    area.LoadToyz();
    EXPECT_EQ(area.GetHostSize(0), 0);
    EXPECT_EQ(area.holes, std::vector<XPoint>({XPoint(2, 2)}));
}

TEST_F(SavedHostTest, AFailedSaveIsReportedAndTriedAgainAfterTheFrame)
{
    std::vector<std::string> warnings;
    // The sink holds a reference to the local list of warnings, so it has to be taken off again
    // before the test returns.
    platform::SetTraceSink([&](unsigned, const char* line) { warnings.emplace_back(line); }, platform::kTraceWarning);
    TestArea& area = MakeArea("Yard");
    // Four records make a large value, which lives in the keys folder: a file in its place makes the write fail.
    for (int i = 0; i < 4; ++i) area.AddVrel(Toy("Ball", int16_t(200 + i)), -1);
    testfiles::WriteFile(m_temp / "Blocked", "not a folder");
    CDataFile::SetKeysFolder(m_temp / "Blocked");
    EXPECT_FALSE(area.SaveToyz(true));
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& line) { return line.find("host \"Yard\"") != std::string::npos; }),
              1);
    // A failed write must not leave a count behind, as it would then stand without the records it
    // counts.
    EXPECT_FALSE(Has("Host Yard's ListSize"));

    CDataFile::SetKeysFolder(m_temp / "Keys");
    // The call names no host: the failed save was remembered when it happened, and it goes through
    // now that the keys folder is usable.
    Host::RetryFailedSaves();
    EXPECT_EQ(g_DataFile.GetInstTLInt("Host Yard's ListSize", 0), 4);
    platform::SetTraceSink({});
}

TEST_F(SavedHostTest, PersistingKeepsOrForgetsContentsAndDestructionWritesNothing)
{
    {
        TestArea kept("Kept");
        kept.InitHost(eOpenAll, false, 0);
        kept.SetKeepContents(true);
        kept.AddVrel(Toy("Ball", 200), -1);
        kept.PersistContents();
        // The toy is deleted after the persist step, and the area follows at the end of the block.
        // The stored count must still be 1, so neither may write the list again.
        m_sprites.clear();
    }
    EXPECT_EQ(g_DataFile.GetInstTLInt("Host Kept's ListSize", 0), 1);
    EXPECT_TRUE(Has("Host Kept's OnceOnly"));
    {
        TestArea gone("Gone");
        gone.InitHost(eOpenAll, false, 0);
        gone.AddVrel(Toy("Ball", 201), -1);
        // Saving first puts a list in the store, so the missing keys below prove that persisting
        // without SetKeepContents removes them.
        gone.SaveToyz(true);
        gone.PersistContents();
        m_sprites.clear();
    }
    EXPECT_FALSE(Has("Host Gone's ListSize"));
    EXPECT_FALSE(Has("Host Gone's OnceOnly"));
    {
        TestArea quiet("Quiet");
        quiet.InitHost(eOpenAll, false, 0);
        quiet.AddVrel(Toy("Ball", 202), -1);
        // While shutting down, the area's destructor deletes the toys it holds itself. The fixture
        // therefore has to give up its pointer to the toy, or it would be deleted twice.
        Get_ShlGlobals()->mShuttingDown = true;
        // Shutting down without the persist step: the destructor deletes the toy and saves nothing.
        m_sprites.back().release();
    }
    EXPECT_FALSE(Has("Host Quiet's ListSize"));
}

TEST_F(SavedHostTest, TheWorldPersistsAMarkedContainerBeforeDeletingIt)
{
    TestArea& yard = MakeArea("Yard");
    // The box is made with new and handed to the world, which deletes it below; the fixture must
    // not own it as well.
    auto* box = new Shelf;
    std::strcpy(box->GetLoadInfo().name, "Chest");
    box->SetSessionID(400);
    box->InitHost(eOpenAll, false, 0);
    box->SetKeepContents(true);
    g_Oberon.AddVrel(*box);
    yard.AddVrel(*box, -1);
    ToySprite& ball = Toy("Ball", 401);
    box->AddVrel(ball, -1);
    // Marking by itself deletes and saves nothing; that waits for DeleteMarkedVrels.
    box->SetShouldIBeDeleted(true);

    // The box has to be persisted while the ball is still in it, or the stored count would not be
    // 1. Its pointer is no longer valid after this call, so the checks go through the store, the
    // yard and the ball.
    g_Oberon.DeleteMarkedVrels();
    EXPECT_EQ(g_DataFile.GetInstTLInt("Host Chest 400's ListSize", 0), 1);
    EXPECT_EQ(yard.GetHostSize(0), 0);
    EXPECT_TRUE(ball.GetShouldIBeDeleted());
}

TEST_F(SavedHostTest, ADestroyedHostMarksWhatItHeldForDeletion)
{
    MakeArea("Crib");
    ToySprite& ball = Toy("Ball", 200);
    g_Oberon.AddVrel(ball);
    {
        // The box is destroyed at the end of the block, without a shutdown. In that case the ball
        // is marked and lives on, so the checks after the block may still use it.
        Shelf box;
        box.InitHost(eOpenAll, false, 0);
        box.AddVrel(ball, -1);
    }
    EXPECT_TRUE(ball.GetShouldIBeDeleted());
    // The test did not put the ball into the crib itself. Once its box is gone, the name reported
    // for its host is that of the area.
    EXPECT_STREQ(ball.GetInHostName(), "Crib");
}

} // namespace
} // namespace worldtest
