#include "Kovi/pet/CharacterSprite.h"

#include "Engine/core/XMath.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Match.h"
#include "Engine/files/XLibraryList.h"
#include "Support/AudioBackendChoice.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Kovi/world/WorldFixture.h"
#include "Model/script/StateMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include "Support/TestBreed.h"

using namespace worldtest;

namespace {

// A 10 x 10 rectangle whose centre (the sprite's location) is p.
XRect At(XPoint p) { return XRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5); }

// Answering yes to this one question is all that sets it apart from a plain sprite, so the basket
// search has to go by it.
class CharacterSpriteBasket : public VrelSprite {
public:
    bool IsBasketLike() override { return true; }
};

// A character (a pet when asked) that holds what the test says.
class Holder : public CharacterSprite {
public:
    bool GetIsKovi() const override { return pet; }
    bool GetIsDependent() const override { return dependent; }
    ScriptSprite* GetControlSprite() override { return held; }
    // By default an independent pet with nothing in its grip; tests change just the field they are
    // about.
    bool pet = true, dependent = false;
    ScriptSprite* held = nullptr;
};

// A toy whose grabbing, activity, rooting and container number the test sets.
class CharacterSpriteThing : public VrelSprite {
public:
    bool GetRooted() override { return rooted; }
    bool GetActive() const override { return active; }
    // Writes the first container value. A number there makes the container a weak one for ordinary
    // characters, as the strong container test shows.
    void SetContainerValue(int32_t v) { mContainerValues[0] = v; }
    bool rooted = false, active = false;
};

// A mouse runs its own state machine (state 1: in its hole); `byClass` leaves it to its class number.
class CharacterSpriteMouse : public CharacterSprite, public StateMachine {
public:
    // With byClass set this answers no, so the code under test has to recognise the mouse by its
    // class number instead.
    bool GetIsMice() const override { return !byClass; }
    void Enter(int state)
    {
        // The state is requested and then applied at once by the update, so the questions asked
        // right after Enter see the new state.
        BaseNewState(state);
        UpdateState();
    }
    void SetClass(uint16_t id) { mClassID = id; }
    bool byClass = false;
};

// The territory marks are static and would carry over from one test to the next, so they are wiped
// at both ends. g_Case points at a sprite made by the test and is cleared before the base fixture
// shuts down.
class CharacterSpriteTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        for (TerritoryMarking& mark : CharacterSprite::s_TerritoryMarkings) mark = {};
    }
    void TearDown() override
    {
        for (TerritoryMarking& mark : CharacterSprite::s_TerritoryMarkings) mark = {};
        g_Case = nullptr;
        WorldTest::TearDown();
    }

    // The given point becomes the character's location, since At centres the rectangle on it.
    CharacterSprite& Character(XPoint at, int16_t id = 100)
    {
        return MakeSprite<CharacterSprite>("Chr", id, At(at));
    }
    // A sprite placed in the area with the given adjectives.
    VrelSprite& Placed(TestArea& area, const char* name, int16_t id, const XRect& rect,
                       std::initializer_list<std::pair<EAdj, int>> adjectives)
    {
        VrelSprite& s = MakeSprite(name, id, rect);
        for (auto [adj, value] : adjectives) s.SetAdjValue(adj, value);
        area.AddVrel(s, -1);
        return s;
    }
    // Marks take their age from this counter, and GetSecondsSinceFrame measures back from it.
    void SetFrame(uint32_t frame) { Get_ShlGlobals()->mFrameCount = frame; }
};

TEST_F(CharacterSpriteTest, RangeMappingsRunEitherWayAndAnEmptySpanAnswersZero)
{
    struct Case {
        int v, a, b, toRange, to100;
    };
    // Map0To100ToRange goes from a towards b by v percent: 5 on 20..0 is 20 - 1 = 19. The reverse
    // mapping scales v by the width alone, 50 x 100 / 20 = 250 on 10..30, and for a falling range
    // takes that from 100: 100 on 30..10 gives 100 - 500 = -400. Neither clamps, so values outside
    // 0 to 100 pass through, and a span of 0 answers 0 where a division by zero would threaten.
    const Case cases[] = {
        {50, 10, 30, 20, 250},  // the value is not offset by the lower bound
        {0, 30, 10, 30, 100},   {100, 30, 10, 10, -400}, {0, 10, 30, 10, 0},
        {100, 10, 30, 30, 500}, {30, 10, 20, 13, 300},   {7, 20, 20, 20, 0}, // span 0
        {5, 0, 20, 1, 25},      {5, 20, 0, 19, 75},      {-50, 0, 10, -5, -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " " << c.a << " " << c.b);
        EXPECT_EQ(CharacterSprite::Map0To100ToRange(c.v, c.a, c.b), c.toRange);
        EXPECT_EQ(CharacterSprite::MapValueTo0To100Range(c.v, c.a, c.b), c.to100);
    }
}

TEST_F(CharacterSpriteTest, PointAnglesCountStepsClockwiseFromUp)
{
    CharacterSprite& me = Character({0, 0});
    struct Case {
        XPoint p, q;
        int angle;
    };
    // The angle is that of p as seen from q, with 256 steps to the circle: right is 64, left is
    // -64, and straight down is 128, not -128. Steps are rounded: (100, -3) lies about 1.2 steps
    // above the right and gives 63. Two equal points have no direction and answer kNoAngle.
    const Case cases[] = {
        {{5, 5}, {5, 5}, CharacterSprite::kNoAngle},
        {{0, -10}, {0, 0}, 0},  {{10, 0}, {0, 0}, 64},     {{-10, 0}, {0, 0}, -64},
        {{0, 10}, {0, 0}, 128}, {{10, -10}, {0, 0}, 32},   {{-10, -10}, {0, 0}, -32},
        {{10, 10}, {0, 0}, 96}, {{-10, 10}, {0, 0}, -96},  {{100, -3}, {0, 0}, 63},
    };
    for (const Case& c : cases) {
        // The method takes pointers to changeable points, so the constant row is copied first.
        XPoint p = c.p, q = c.q;
        EXPECT_EQ(me.PtToPtAngle(&p, &q), c.angle) << p.x << "," << p.y;
    }
}

TEST_F(CharacterSpriteTest, SpritesAreMeasuredFromTheirLocationsWithRoundedDistances)
{
    CharacterSprite& me = Character({100, 100});
    VrelSprite& right = MakeSprite("Right", 200, At({103, 104}));
    VrelSprite& above = MakeSprite("Above", 201, At({100, 40}));
    VrelSprite& same = MakeSprite("Same", 202, At({100, 100}));

    // Offsets of 3 and 4 make a distance of 5. A null sprite means the character itself, which is
    // why it is 0 away here and why the points below are measured from (100, 100).
    EXPECT_EQ(me.GetDistanceToSprite1(&right), 5);
    EXPECT_EQ(me.GetDistanceToSprite1(nullptr), 0);
    EXPECT_EQ(me.GetDistanceFromPointToSprite2({101, 101}, nullptr), 1); // 1.414
    EXPECT_EQ(me.GetDistanceFromPointToSprite2({101, 102}, nullptr), 2); // 2.236
    EXPECT_EQ(CharacterSprite::GetRoundedDistance({0, 0}, {1, 2}), 2);
    // The square of this distance is 4 x 10^18, far beyond 32 bits, so the sum has to be formed in
    // a wider type.
    EXPECT_EQ(CharacterSprite::GetRoundedDistance({0, 0}, {-2000000000, 0}), 2000000000);

    // The angle runs from the first sprite to the second, with null standing for the character.
    // Above lies straight up from it, so that way is 0 and the way back is 128.
    EXPECT_EQ(me.GetAngleBetweenSprites2(nullptr, &above), 0);
    EXPECT_EQ(me.GetAngleBetweenSprites2(&above, nullptr), 128);
    EXPECT_EQ(me.GetAngleBetweenSprites2(&same, nullptr), 0); // coinciding: no angle becomes 0
    EXPECT_EQ(me.GetSpriteLocation1(&above), XPoint(100, 40));
}

TEST_F(CharacterSpriteTest, SmallGeometryHelpers)
{
    CharacterSprite& me = Character({0, 0});
    // Each axis is held against the limit separately and the limit itself still passes: (10, -10)
    // is fine at 10 although the straight distance is about 14.
    EXPECT_FALSE(me.ArePointsTooFarApart({0, 0}, {10, -10}, 10));
    EXPECT_TRUE(me.ArePointsTooFarApart({0, 0}, {11, 0}, 10));
    EXPECT_TRUE(me.ArePointsTooFarApart({0, 0}, {0, -11}, 10));
    // Carries the last movement on for the given number of steps: 10 + 3 x (10 - 8) = 16 and 20 +
    // 3 x (20 - 25) = 5.
    EXPECT_EQ(me.GetOltaroFuturePoint(3, {10, 20}, {8, 25}), XPoint(16, 5));

    // Sideways first, then along the angle, each step the shared projection.
    XPoint expected(7, 9);
    // A quarter turn is 64 steps, so the sideways part of the move is projected at 40 + 64.
    ProjectPoint(&expected, 40 + 64, 12);
    ProjectPoint(&expected, 40, -30);
    EXPECT_EQ(me.ProjectPointGivenRotation({7, 9}, 40, {12, -30}, false), expected);
    EXPECT_EQ(me.ProjectPointGivenRotation({7, 9}, 40, {0, 0}, true), XPoint(7, 9));

    // With limits a pet may turn only near the way to the projected point; other characters keep theirs.
    Holder& pet = MakeSprite<Holder>("Pet", 101);
    struct Case {
        int angle;
        XPoint move;
        int low, high;
    };
    // The projection's own angles run from down the screen; the limits are directions from the start.
    const Case cases[] = {
        {64, {0, 20}, -96, -32},
        {0, {0, 20}, 96, -96},  // straight down: the limits wrap round the circle
        {0, {10, 0}, -96, -32}, // sideways
        {0, {0, -20}, -32, 32}, // backwards
        {0, {0, 0}, -32, 32},   // no move: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        pet.ProjectPointGivenRotation({100, 100}, c.angle, c.move, true);
        EXPECT_EQ(pet.mTurnLimits[0], c.low);
        EXPECT_EQ(pet.mTurnLimits[1], c.high);
    }
    // Without the flag the pet keeps the limits from the table's last row, and a character that is
    // no pet keeps the full circle even with the flag.
    pet.ProjectPointGivenRotation({100, 100}, 0, {0, 20}, false);
    me.ProjectPointGivenRotation({100, 100}, 0, {0, 20}, true);
    EXPECT_EQ(pet.mTurnLimits[0], -32);
    EXPECT_EQ(me.mTurnLimits[0], -128);
    EXPECT_EQ(me.mTurnLimits[1], 128);

    // Twenty frames make a second and the remainder is dropped: 39 frames are 1 second, 40 are 2,
    // 19 are 0.
    SetFrame(1000);
    EXPECT_EQ(me.GetSecondsSinceFrame(1000 - 39), 1);
    EXPECT_EQ(me.GetSecondsSinceFrame(1000 - 40), 2);
    EXPECT_EQ(me.GetSecondsSinceFrame(1000 - 19), 0);
    EXPECT_EQ(me.GetSecondsSinceFrame(1000 + 39), -1); // toward zero
}

// There are two slots. Once both are taken, the mark with the lower frame number gives way, so the
// frame has to move on between marks for their ages to differ.
TEST_F(CharacterSpriteTest, TerritoryMarksFillFreeSlotsThenReplaceTheOlder)
{
    CharacterSprite& a = Character({0, 0}, 101);
    CharacterSprite& b = Character({0, 0}, 102);
    CharacterSprite& c = Character({0, 0}, 103);
    auto& marks = CharacterSprite::s_TerritoryMarkings;

    SetFrame(10);
    a.SetTerritoryMarking({1, 2}, 5);
    EXPECT_EQ(marks[0].owner, 101);
    EXPECT_EQ(marks[0].frame, 10);
    EXPECT_EQ(marks[0].set, 1);
    SetFrame(20);
    b.SetTerritoryMarking({3, 4}, 6);
    EXPECT_EQ(marks[1].owner, 102);
    SetFrame(30);
    c.SetTerritoryMarking({5, 6}, 7); // replaces a's, the older
    EXPECT_EQ(marks[0].owner, 103);
    EXPECT_EQ(marks[0].x, 5);
    EXPECT_EQ(marks[1].owner, 102);
    SetFrame(40);
    a.SetTerritoryMarking({7, 8}, 8); // now b's is the older
    EXPECT_EQ(marks[1].owner, 101);
    EXPECT_EQ(marks[0].owner, 103);
}

// A mark's score is its strength divided by a number that grows with the distance, in whole
// numbers and with 1 as the least value for both divisor and score. At 35 pixels the divisor is 3,
// so strength 10 scores 3; at 15 pixels strength 4 is divided by 1 and wins with 4. On a tie the
// earlier slot stays ahead.
TEST_F(CharacterSpriteTest, TheStrongestMarkWeighsStrengthAgainstDistanceAndIgnoresOurOwn)
{
    CharacterSprite& me = Character({0, 0}, 100);
    auto& marks = CharacterSprite::s_TerritoryMarkings;
    struct Case {
        TerritoryMarking first, second;
        bool found;
        XPoint where;
    };
    const Case cases[] = {
        {{}, {}, false, {}},
        {{101, 0, 35, 10, 1, 0}, {}, true, {0, 35}},                  // score 10 / 3 = 3
        {{100, 0, 35, 10, 1, 0}, {}, false, {}},                      // our own mark does not count
        {{101, 0, 35, 10, 1, 0}, {102, 0, 1000, 1, 1, 0}, true, {0, 35}},   // 3 beats 1
        {{101, 0, 35, 10, 1, 0}, {102, 0, 15, 4, 1, 0}, true, {0, 15}},     // divisor 1: 4 beats 3
        {{101, 0, 1000, 1, 1, 0}, {102, 0, 5, 1, 1, 0}, true, {0, 1000}},   // both score 1: the first
        {{101, 0, 500, 0, 1, 0}, {}, true, {0, 500}},                       // a score below 1 counts as 1
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        // Written straight into the static slots, both on each row, so nothing remains from the
        // row before.
        marks[0] = c.first;
        marks[1] = c.second;
        XPoint out(-1, -1);
        EXPECT_EQ(me.GetStrongestTerritoryMarking(&out), c.found);
        if (c.found) {
            EXPECT_EQ(out, c.where);
        }
    }
}

TEST_F(CharacterSpriteTest, HolesToBuryIntoPreferOnesWithSizeAndNeverTheOnlyEmptyOne)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0});
    VrelSprite& first = Placed(area, "Hole1", 300, At({10, 10}), {{eAdjToyz, 16}});
    // The lone empty hole is refused, so burying cannot use up the one hole there is.
    EXPECT_EQ(me.GetHoleToBuryInto(), nullptr); // one hole of size 0

    VrelSprite& second = Placed(area, "Hole2", 301, At({20, 10}), {{eAdjToyz, 16}});
    std::set<VrelSprite*> seen;
    // The choice between equal holes is random. Forty draws are enough to see both of them in
    // practice, and a set ignores how often each one came up.
    for (int i = 0; i < 40; ++i) seen.insert(me.GetHoleToBuryInto());
    EXPECT_EQ(seen, (std::set<VrelSprite*>{&first, &second}));

    // The bone is larger than the hole but is no hole, so its size must not win; kind 16 is what
    // makes a hole. Once one hole has a size, the two of size 0 are passed over.
    Placed(area, "Bone", 302, At({30, 10}), {{eAdjToyz, 3}, {eAdjSize, 50}});
    VrelSprite& sized = Placed(area, "Hole3", 303, At({40, 10}), {{eAdjToyz, 16}, {eAdjSize, 20}});
    EXPECT_EQ(me.GetHoleToBuryInto(), &sized);
}

TEST_F(CharacterSpriteTest, AHoleToDigUpHoldsSomething)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0});
    VrelSprite& empty = Placed(area, "Hole1", 300, At({10, 10}), {{eAdjToyz, 16}});
    // An empty hole is not worth digging up.
    EXPECT_EQ(me.GetHoleToDigUp(), nullptr);
    VrelSprite& full = Placed(area, "Hole2", 301, At({20, 10}), {{eAdjToyz, 16}});
    // Both holes are opened as hosts before anything goes in, so having contents is the one thing
    // that tells them apart.
    empty.InitHost(eOpenAll, false, 0);
    full.InitHost(eOpenAll, false, 0);
    VrelSprite& bone = MakeSprite("Bone", 302);
    full.AddVrel(bone, -1);
    EXPECT_EQ(me.GetHoleToDigUp(), &full);
}

TEST_F(CharacterSpriteTest, APillowIsABigSoftSpriteJustBelowTheCharactersFeet)
{
    TestArea& area = MakeArea("Yard", true);
    // Location (50, 50); draw rectangle 45..55 high, so the probe point is (50, 70).
    CharacterSprite& me = Character({50, 50});
    EXPECT_EQ(me.GetPillowWeWereDroppedOn(), nullptr);
    // The hard one covers the probe point and fails on softness alone, while the soft one starts
    // 30 pixels below the point and fails on its place. Each sprite therefore tests one condition.
    Placed(area, "Hard", 300, XRect(0, 60, 100, 80), {{eAdjSize, 80}, {eAdjSoft, 10}});
    Placed(area, "Far", 301, XRect(0, 100, 100, 120), {{eAdjSize, 80}, {eAdjSoft, 80}});
    EXPECT_EQ(me.GetPillowWeWereDroppedOn(), nullptr); // too hard, and too far below
    VrelSprite& reach = Placed(area, "Reach", 302, XRect(0, 20, 100, 31), {{eAdjSize, 80}, {eAdjSoft, 80}});
    EXPECT_EQ(me.GetPillowWeWereDroppedOn(), &reach); // 31 + 40 = 71 > 70
}

TEST_F(CharacterSpriteTest, ABasketIsNearbyWhenTheCharacterIsJustAboveItsRectangle)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({50, 50});
    struct Case {
        XRect rect;
        bool found;
    };
    // The question is whether the character's location (50, 50) falls inside the basket's
    // rectangle after that has been moved up by 50. Top and left edges count as inside, bottom and
    // right ones do not: 60..101 becomes 10..51 and holds 50, 60..100 becomes 10..50 and does not.
    const Case cases[] = {
        {XRect(0, 40, 100, 60), false},  {XRect(0, 60, 100, 101), true},  // moved up 50: 10..51
        {XRect(0, 100, 100, 120), true}, {XRect(0, 60, 100, 100), false}, // bottom edge exclusive
        {XRect(0, 101, 100, 120), false}, {XRect(0, 0, 50, 200), false},  // right edge exclusive
        {XRect(50, 0, 60, 200), true},                                     // left edge inclusive
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        CharacterSpriteBasket& basket = MakeSprite<CharacterSpriteBasket>("Basket", id++, c.rect);
        area.AddVrel(basket, -1);
        EXPECT_EQ(me.GetBasketNearby(), c.found ? &basket : nullptr);
        // Taken out again so that the next row can find just its own basket.
        area.RemVrel(basket);
    }
}

TEST_F(CharacterSpriteTest, HoldersAreTheCursorOrACharacterWhoseControlSpriteItIs)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0}, 100);
    VrelSprite& cursor = MakeSprite("Cursor", 101);
    VrelSprite::s_CursorSprite = &cursor;
    VrelSprite& bone = MakeSprite("Bone", 102);
    VrelSprite& ball = MakeSprite("Ball", 103);
    VrelSprite& loose = MakeSprite("Loose", 104);
    Holder& pet = MakeSprite<Holder>("Pet", 105);
    pet.held = &bone;
    Holder& mouse = MakeSprite<Holder>("NotAPet", 106);
    mouse.pet = false; // neither a pet nor a mouse
    // This one holds a sprite too, but being neither pet nor mouse it must not count as a holder.
    mouse.held = &loose;
    area.AddVrel(pet, -1);
    area.AddVrel(mouse, -1);
    // The user's grip is recorded twice, on the ball as its grabber and in s_UserGrab; both are
    // set here so that questions from either side agree.
    ball.SetGrabbing(&cursor, nullptr);
    VrelSprite::s_UserGrab = &ball;

    EXPECT_TRUE(me.IsSpriteBeingHeldByCursor1(&ball));
    // The cursor counts as held by itself.
    EXPECT_TRUE(me.IsSpriteBeingHeldByCursor1(&cursor));
    EXPECT_FALSE(me.IsSpriteBeingHeldByCursor1(&bone));
    EXPECT_FALSE(me.IsSpriteBeingHeldByCursor1(nullptr));
    EXPECT_TRUE(me.IsSpriteBeingHeldBySprite2(&ball, &cursor));
    EXPECT_TRUE(me.IsSpriteBeingHeldBySprite2(&bone, &pet));
    EXPECT_FALSE(me.IsSpriteBeingHeldBySprite2(&bone, &cursor));
    EXPECT_FALSE(me.IsSpriteBeingHeldByThisPetOrMouse2(&loose, &mouse));
    EXPECT_FALSE(me.IsSpriteBeingHeldByThisPetOrMouse2(&bone, nullptr));
    EXPECT_TRUE(me.IsSpriteBeingHeldByAPetOrMouse1(&bone));
    EXPECT_FALSE(me.IsSpriteBeingHeldByAPetOrMouse1(&ball));
    // The search for a holder leaves out the character that asks, so the pet gets no for its own
    // bone while me gets yes.
    EXPECT_FALSE(pet.IsSpriteBeingHeldByAPetOrMouse1(&bone)); // not by another

    EXPECT_EQ(me.GetSpriteHoldingSprite1(&bone), &pet);
    EXPECT_EQ(me.GetSpriteHoldingSprite1(&ball), &cursor);
    EXPECT_EQ(me.GetSpriteHoldingSprite1(nullptr), nullptr);
    EXPECT_EQ(me.GetWhatThisSpriteIsHolding1(&cursor), &ball);
    EXPECT_EQ(me.GetWhatThisSpriteIsHolding1(&pet), &bone);
    EXPECT_EQ(me.GetWhatThisSpriteIsHolding1(&mouse), nullptr);
    EXPECT_EQ(me.GetWhatThisSpriteIsHolding1(&loose), nullptr);
    EXPECT_TRUE(pet.AmIAttachedToSprite1(&bone));
    EXPECT_FALSE(me.AmIAttachedToSprite1(&bone));

    // The held sprite's speed is the cursor's movement this frame.
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(13, 14);
    // Entry 0 is the present position and entry 1 the one before: a move of (3, 4) gives a speed
    // of 5. The bone is in a pet's grip, not the cursor's, so its speed here is 0.
    Get_ShlGlobals()->mCursorHistory[1] = XPoint(10, 10);
    EXPECT_EQ(me.GetSpriteSpeed1(&ball), 5);
    EXPECT_EQ(me.GetSpriteSpeed1(&bone), 0);
    EXPECT_EQ(me.GetSpriteSpeed1(nullptr), 0);
}

TEST_F(CharacterSpriteTest, StrongContainersHoldWhatAPetCannotSimplyTake)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0}, 100);
    CharacterSprite& digger = Character({0, 0}, 101);
    // Kind 16 makes the asker a hole, which is stricter than an ordinary character: a numbered
    // container lets me take the contents but not the hole.
    digger.SetAdjValue(eAdjToyz, 16);
    CharacterSpriteThing& box = MakeSprite<CharacterSpriteThing>("Box", 102);
    CharacterSpriteThing& safe = MakeSprite<CharacterSpriteThing>("Safe", 103);
    safe.SetContainerValue(7);
    area.AddVrel(box, -1);
    area.AddVrel(safe, -1);
    box.InitHost(eOpenAll, false, 0);
    safe.InitHost(eOpenAll, false, 0);

    struct Case {
        const char* name;
        std::function<void(CharacterSpriteThing&)> set;
        bool strong, strongForDigger, inContainer;
    };
    // Being ungrabbable counts as strongly held unless the sprite is active, and kind 10 is held
    // until it has been moved. These two are no containers, hence the false in the last column; a
    // rooted sprite counts as both.
    const Case cases[] = {
        {"loose grabbable", [](CharacterSpriteThing&) {}, false, false, false},
        {"not grabbable, not active", [](CharacterSpriteThing& t) { t.SetGrabable(false); }, true, true, false},
        {"not grabbable, active", [](CharacterSpriteThing& t) { t.SetGrabable(false), t.active = true; }, false, false, false},
        {"rooted", [](CharacterSpriteThing& t) { t.rooted = true; }, true, true, true},
        {"Toyz 10 unmoved", [](CharacterSpriteThing& t) { t.SetAdjValue(eAdjToyz, 10), t.SetMoved(false); }, true, true, false},
        {"Toyz 10 moved", [](CharacterSpriteThing& t) { t.SetAdjValue(eAdjToyz, 10), t.SetMoved(true); }, false, false, false},
        {"in a box", [&](CharacterSpriteThing& t) { area.RemVrel(t), box.AddVrel(t, -1); }, true, true, true},
        {"in a container with a number", [&](CharacterSpriteThing& t) { area.RemVrel(t), safe.AddVrel(t, -1); }, false, true,
         true},
    };
    int16_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterSpriteThing& t = MakeSprite<CharacterSpriteThing>("T", id++);
        t.SetGrabable(true);
        area.AddVrel(t, -1);
        // Runs after the sprite has joined the area, because the container rows first take it out
        // of there and then put it into the box or the safe.
        c.set(t);
        EXPECT_EQ(me.IsSpriteInStrongContainer1(&t), c.strong);
        EXPECT_EQ(digger.IsSpriteInStrongContainer1(&t), c.strongForDigger);
        EXPECT_EQ(me.IsSpriteInContainer1(&t), c.inContainer);
        EXPECT_EQ(me.IsSpriteInThisContainer2(&t, &box), std::string(c.name) == "in a box");
    }
    EXPECT_FALSE(me.IsSpriteInStrongContainer1(nullptr));
    EXPECT_FALSE(me.IsSpriteInContainer1(nullptr));
    EXPECT_FALSE(me.IsSpriteInThisContainer2(&box, nullptr));

    // Whatever a pet carries is in no container.
    Holder& pet = MakeSprite<Holder>("Pet", 300);
    area.AddVrel(pet, -1);
    CharacterSpriteThing& fixed = MakeSprite<CharacterSpriteThing>("Fixed", 301);
    fixed.rooted = true;
    area.AddVrel(fixed, -1);
    // The sprite is rooted, which alone would make both answers true, as in the table above. Being
    // in a pet's grip is checked first and overrides it.
    pet.held = &fixed;
    EXPECT_FALSE(me.IsSpriteInStrongContainer1(&fixed));
    EXPECT_FALSE(me.IsSpriteInContainer1(&fixed));
}

TEST_F(CharacterSpriteTest, TheShelfIsTheCaseInThisSceneAndShowsItsPetsAtItselfWhenMinimised)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0}, 100);
    Sprite_Case& shelf = MakeSprite<Sprite_Case>("Case", 101, XRect(100, 100, 200, 150));
    g_Case = &shelf;
    shelf.InitHost(eOpenAll, false, 0);
    VrelSprite& pet = MakeSprite("Pet", 102, At({300, 300}));
    shelf.AddVrel(pet, -1);
    // Setting g_Case is not enough: the case must also stand in the same scene before its contents
    // count as shelved.
    EXPECT_FALSE(me.IsShelfHere0()); // the case is not in the scene
    EXPECT_FALSE(me.IsSpriteInShelf1(&pet));

    area.AddVrel(shelf, -1);
    EXPECT_TRUE(me.IsShelfHere0());
    EXPECT_TRUE(me.IsSpriteInShelf1(&pet));
    EXPECT_FALSE(me.IsShelfMinimized0());
    EXPECT_EQ(me.GetSpriteLocation1(&pet), XPoint(300, 300));

    shelf.SetCaseSize(0);
    Get_ShlGlobals()->mShlMode = eShlNormal;
    ASSERT_NE(Get_ShlGlobals()->mShlMode, 0);
    EXPECT_TRUE(me.IsShelfMinimized0());
    // A minimised case no longer shows where its pets sit, so they are placed at its centre: (100
    // + 200) / 2 = 150 and (100 + 150) / 2 = 125. The rectangle reaches 10 pixels each way from
    // there, whatever the pet's own size.
    EXPECT_EQ(me.GetSpriteLocation1(&pet), XPoint(150, 125));
    EXPECT_EQ(me.GetSpriteDrawRect1(&pet), XRect(140, 115, 160, 135));
    EXPECT_EQ(me.GetDistanceToSprite1(&pet), 195); // from (0, 0) to (150, 125): 195.3 rounds to 195
}

// A pet knocks what lies on the open case's shelf off it (the case holds it only when minimised); a hole still
// cannot take it.
TEST_F(CharacterSpriteTest, WhatLiesOnTheOpenShelfIsInAContainerButHeldStronglyOnlyWhenTheCaseIsMinimised)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0}, 100);
    CharacterSprite& digger = Character({0, 0}, 101);
    digger.SetAdjValue(eAdjToyz, 16);
    Sprite_Case& shelf = MakeSprite<Sprite_Case>("Case", 102, XRect(100, 100, 200, 150));
    g_Case = &shelf;
    shelf.InitHost(eOpenAll, false, 0);
    area.AddVrel(shelf, -1);
    CharacterSpriteThing& food = MakeSprite<CharacterSpriteThing>("Food", 103, At({150, 120}));
    food.SetGrabable(true);
    shelf.AddVrel(food, -1);
    Get_ShlGlobals()->mShlMode = eShlNormal;

    EXPECT_TRUE(me.IsSpriteInContainer1(&food));
    EXPECT_FALSE(me.IsSpriteInStrongContainer1(&food)) << "open";
    // The hole does not share the exception for the open case: to it the food is shut in at either
    // size.
    EXPECT_TRUE(digger.IsSpriteInStrongContainer1(&food));
    shelf.SetCaseSize(0);
    EXPECT_TRUE(me.IsSpriteInStrongContainer1(&food)) << "minimised";
    EXPECT_TRUE(me.IsSpriteInContainer1(&food));
}

TEST_F(CharacterSpriteTest, SpritesTouchTheShelfFromBesideOrBelowItsMiddle)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0}, 100);
    Sprite_Case& shelf = MakeSprite<Sprite_Case>("Case", 101, XRect(100, 100, 200, 200));
    g_Case = &shelf;
    area.AddVrel(shelf, -1);
    struct Case {
        XRect rect;
        bool strict, loose;
    };
    // The strict test wants the sprite's left edge within 100..200, its bottom above the case's
    // bottom, and that bottom no more than half the sprite's height short of the case's top. The
    // loose one also accepts a sprite that lies lower than the case's middle at 150, wherever it
    // is sideways: 170..190 beside the case passes, 120..140 does not.
    const Case cases[] = {
        {XRect(90, 120, 110, 140), true, true},    // left edge inside, bottom inside
        {XRect(200, 120, 220, 140), true, true},   // left on the right edge (inclusive)
        {XRect(201, 120, 221, 140), false, false}, // beside, above the middle
        {XRect(201, 170, 221, 190), false, true},  // beside, below the middle
        {XRect(120, 80, 140, 91), false, false},   // bottom 91 not above 100 - 11 / 2 = 95
        {XRect(120, 76, 140, 96), true, true},     // bottom 96 > 100 - 10
        {XRect(120, 180, 140, 200), false, true},  // bottom on the case's bottom (exclusive)
    };
    for (const Case& c : cases) {
        VrelSprite& s = MakeSprite("S", 200, c.rect);
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top);
        EXPECT_EQ(me.IsSpriteJuxtaposedWithShelf1(&s, true), c.strict);
        EXPECT_EQ(me.IsSpriteJuxtaposedWithShelf1(&s, false), c.loose);
    }
    EXPECT_FALSE(me.IsSpriteJuxtaposedWithShelf1(nullptr, false));
}

TEST_F(CharacterSpriteTest, OverlapIsStrictAndNullMeansTheCursor)
{
    MakeArea("Yard", true);
    CharacterSprite& me = MakeSprite<CharacterSprite>("Me", 100, XRect(0, 0, 10, 10));
    VrelSprite& cursor = MakeSprite("Cursor", 101, XRect(9, 9, 20, 20));
    VrelSprite::s_CursorSprite = &cursor;
    VrelSprite& touching = MakeSprite("Touching", 102, XRect(10, 0, 20, 10));
    // The cursor's rectangle starts at 9 and shares one pixel each way with the character's 0..10.
    // The other sprite starts at 10 and shares just the edge, which is no overlap.
    EXPECT_TRUE(me.AmIOverlappingWithSprite1(nullptr));
    EXPECT_FALSE(me.AmIOverlappingWithSprite1(&touching));
    EXPECT_EQ(me.GetSpriteDrawRect1(nullptr), cursor.GetDrawRect());
}

TEST_F(CharacterSpriteTest, ScreenSaverPropsAreNeverClothingAndAClothesOnlyCatalogueGivesNone)
{
    MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0});
    std::vector<std::string> tried;
    // Collects the lines that announce a chosen toy, so the test can see what was picked although
    // no toy is ever built. The sink refers to a local list and must be taken off before the test
    // returns.
    platform::SetTraceSink([&](unsigned, const char* line) {
        if (std::strstr(line, "Attempting")) tried.push_back(line);
    });
    auto add = [](const char* name, const char* path) {
        // Append hands back the new entry inside the list, so the record is filled in place.
        LoadInfo& info = DownloadInfo::s_DownloadedToyz.Append();
        info = LoadInfo(1, name);
        std::strncpy(info.DName, path, sizeof info.DName - 1);
    };
    DownloadInfo::s_DownloadedToyz.Clear();
    EXPECT_EQ(me.GetNewSSProp(), nullptr);

    // Clothing is recognised in two ways, by the clothes.toy module and by the .clo ending, and
    // there is one entry for each.
    add("Hat", "\\Resource\\Toyz\\clothes.toy");
    add("Scarf", "\\Resource\\Toyz\\Scarf.clo");
    EXPECT_EQ(me.GetNewSSProp(), nullptr); // returns instead of drawing for ever
    EXPECT_TRUE(tried.empty());

    add("Ball", "\\Resource\\Toyz\\Ball.toy");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(me.GetNewSSProp(), nullptr); // no module builds it here
    ASSERT_EQ(tried.size(), 20u);
    // Twenty picks out of three entries and each one is the ball, so clothing is passed over
    // before the choice is announced.
    for (const std::string& line : tried) EXPECT_EQ(line, "GetNewSSProp: Attempting to choose toy Ball");

    platform::SetTraceSink(nullptr);
    DownloadInfo::s_DownloadedToyz.Clear();
}

// The item names of the sprites, in order.
template <class List>
std::string CharacterSpriteNames(const List& list)
{
    // Names are joined with nothing in between, so with names of one letter the result reads as a
    // word in the order found; an empty entry shows as a dash.
    std::string out;
    for (const auto& sprite : list) out += sprite ? sprite->GetLoadInfo().name : "-";
    return out;
}

// Type 6 is a toy, and kinds 16 and 28 are left out in every search. What a pet in the scene holds
// counts even in a shallow search, which gives F, while the contents of an ordinary box, E, need a
// deep one or the box as host. The wider flag, for all its name, drops B for its kind and C for
// its size.
TEST_F(CharacterSpriteTest, ToysAreGatheredOnceFromTheSceneAndFromWhatItsPetsHold)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0});
    Placed(area, "A", 300, At({0, 0}), {{eAdjType, 6}, {eAdjToyz, 1}, {eAdjSize, 20}});
    Placed(area, "h", 301, At({0, 0}), {{eAdjType, 6}, {eAdjToyz, 16}});           // a hole
    Placed(area, "x", 302, At({0, 0}), {{eAdjType, 6}, {eAdjToyz, 28}});
    Placed(area, "B", 303, At({0, 0}), {{eAdjType, 6}, {eAdjToyz, 33}});           // only without wider
    Placed(area, "C", 304, At({0, 0}), {{eAdjType, 6}, {eAdjToyz, 2}, {eAdjSize, 100}}); // too big for wider
    Placed(area, "n", 305, At({0, 0}), {{eAdjType, 3}});                           // not a toy
    VrelSprite& box = Placed(area, "D", 306, At({0, 0}), {{eAdjType, 6}, {eAdjToyz, 4}});
    box.InitHost(eOpenAll, false, 0);
    VrelSprite& inBox = MakeSprite("E", 307);
    inBox.SetAdjValue(eAdjType, 6);
    box.AddVrel(inBox, -1);
    Holder& pet = MakeSprite<Holder>("p", 308);
    pet.InitHost(eOpenAll, false, 0);
    area.AddVrel(pet, -1);
    VrelSprite& carried = MakeSprite("F", 309);
    carried.SetAdjValue(eAdjType, 6);
    pet.AddVrel(carried, -1);

    struct Case {
        bool deep;
        VrelSprite* host;
        bool wider;
        const char* names;
    };
    const Case cases[] = {
        {false, nullptr, false, "ABCDF"}, {false, nullptr, true, "ADF"}, {true, nullptr, false, "ABCDEF"},
        {false, &box, false, "E"},        {false, &pet, true, "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        tlvector<XTSmartPtr<VrelSprite>> out;
        // Put in beforehand to show that a call without the last flag empties the list first. With
        // the flag the call adds to what is there and returns the new total, hence twice the
        // number of names.
        out.Append() = &pet;
        EXPECT_EQ(me.GetAllToys(c.deep, c.host, out, c.wider, false), int(std::strlen(c.names)));
        EXPECT_EQ(CharacterSpriteNames(out), c.names);
        EXPECT_EQ(me.GetAllToys(c.deep, c.host, out, c.wider, true), 2 * int(std::strlen(c.names)));
    }

    // The area keeps its sprites in the order they were added: A, h, x, B, so entry 3 is B.
    EXPECT_EQ(me.MyGet1VrelByAdj(false, nullptr, eAdjToyz, eTestEqual, 33, -1), area.GetHostSprites()[3]);
    EXPECT_EQ(me.MyGet1VrelByAdj(false, nullptr, eAdjToyz, eTestEqual, 99, -1), nullptr);
    std::set<std::string> picked;
    // Conditions follow one another as adjective, test and value, and -1 ends the list. Unlike
    // GetAllToys this search keeps the holes, since it goes by the given conditions alone; C is
    // missing because its size of 100 is above 20.
    for (int i = 0; i < 40; ++i)
        picked.insert(me.MyGet1VrelByAdj(true, nullptr, eAdjType, eTestEqual, 6, eAdjSize, eTestAtMost, 20, -1)
                          ->GetLoadInfo().name);
    EXPECT_EQ(picked, (std::set<std::string>{"A", "h", "x", "B", "D", "E", "F"}));
}

TEST_F(CharacterSpriteTest, TheOtherSuitablePetIsThePartnerElseTheFirstIndependentOne)
{
    TestArea& area = MakeArea("Yard", true);
    Holder& me = MakeSprite<Holder>("Me", 100);
    Holder& baby = MakeSprite<Holder>("Baby", 101);
    baby.dependent = true;
    Holder& cat = MakeSprite<Holder>("Cat", 102);
    cat.SetAdjValue(eAdjChrz, 0);
    Holder& partner = MakeSprite<Holder>("Partner", 103);
    Holder& notPet = MakeSprite<Holder>("Mouse", 104);
    notPet.pet = false;
    notPet.SetAdjValue(eAdjChrz, 2);
    // Filled beforehand so that a failed search can be seen to reset it to null.
    XTSmartPtr<CharacterSprite> out = &me;
    EXPECT_FALSE(me.GetOtherSuitablePet(out, -1));
    EXPECT_EQ(out.get(), nullptr);

    for (Holder* h : {&me, &baby, &cat, &partner, &notPet}) area.AddVrel(*h, -1);
    tlvector<XTSmartPtr<CharacterSprite>> others;
    EXPECT_TRUE(me.GetOtherPetSprites(others, -1));
    EXPECT_EQ(CharacterSpriteNames(others), "BabyCatPartner");
    // The list is not emptied between the two calls. Kind 2 matches the mouse alone, so it comes
    // after the three pets already there.
    EXPECT_TRUE(me.GetOtherPetSprites(others, 2)); // appends the mice
    EXPECT_EQ(CharacterSpriteNames(others), "BabyCatPartnerMouse");

    // No partner is set yet, so the pets are taken in scene order: the baby is dependent and is
    // skipped, and the cat is the first that will do.
    EXPECT_TRUE(me.GetOtherSuitablePet(out, 1));
    EXPECT_EQ(out.get(), &cat);
    me.mPartner = &partner;
    EXPECT_TRUE(me.GetOtherSuitablePet(out, -1));
    EXPECT_EQ(out.get(), &partner);
    EXPECT_EQ(me.GetSpritePtrFromGenericType(EScriptSpriteToken(3)), &partner);
    me.mPartner = &notPet; // a partner that is no pet does not count
    // With both pets dependent and a partner that is no pet, neither way of choosing is left, and
    // token 3 finds nothing either.
    cat.dependent = true;
    partner.dependent = true;
    EXPECT_FALSE(me.GetOtherSuitablePet(out, -1));
    EXPECT_EQ(out.get(), nullptr);
    EXPECT_EQ(me.GetSpritePtrFromGenericType(EScriptSpriteToken(3)), nullptr);
}

TEST_F(CharacterSpriteTest, ScriptTokensNameTheCursorTheCaseTheOtherPetOrASessionID)
{
    MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0}, 100);
    VrelSprite& cursor = MakeSprite("Cursor", 101);
    VrelSprite::s_CursorSprite = &cursor;
    Sprite_Case& shelf = MakeSprite<Sprite_Case>("Case", 102);
    g_Case = &shelf;
    VrelSprite& live = MakeSprite("Live", 345);
    // Live has to be known to g_Oberon for its session ID to be found. The cursor was not added
    // there, so its ID 101 answers null although the sprite exists.
    g_Oberon.AddVrel(live);
    struct Case {
        int token;
        XSprite* sprite;
    };
    const Case cases[] = {{1, &cursor}, {2, &shelf}, {3, nullptr}, {0, nullptr},  {-1, nullptr}, {4, nullptr},
                          {99, nullptr}, {345, &live}, {346, nullptr}, {101, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(me.GetSpritePtrFromGenericType(EScriptSpriteToken(c.token)), c.sprite) << c.token;
    // Removed while the sprite still exists, because g_Oberon outlasts this test.
    g_Oberon.RemVrel(live);
}

TEST_F(CharacterSpriteTest, APetDoorIsNearWithinSeventyFivePixelsOfItsCentre)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({100, 100});
    Sprite_Case& shelf = MakeSprite<Sprite_Case>("Case", 102);
    EXPECT_FALSE(me.AreWeNearPetDoor()); // no case
    g_Case = &shelf;
    EXPECT_FALSE(me.AreWeNearPetDoor()); // no door
    // The door is 74 pixels away, the last whole distance that still counts as near.
    VrelSprite& door = Placed(area, "Door", 300, At({174, 100}), {{eAdjType, 2}});
    EXPECT_TRUE(me.AreWeNearPetDoor());
    shelf.SetCaseSize(2); // outside the adoption centre no door is found
    EXPECT_FALSE(me.AreWeNearPetDoor());
    // The size goes back to 1 first, so the next answer depends on the distance, which is now 175
    // - 100 = 75 and just too far.
    shelf.SetCaseSize(1);
    door.SetDrawRect(At({175, 100}));
    EXPECT_FALSE(me.AreWeNearPetDoor());
}

TEST_F(CharacterSpriteTest, SmallCharacterFacts)
{
    CharacterSprite& me = Character({0, 0}, 100);
    EXPECT_FALSE(me.IsUserHoldingBrush());
    VrelSprite& brush = MakeSprite("Brush", 101);
    brush.SetAdjValue(eAdjToyz, 6);
    // Kind 6 is the brush, and s_UserGrab is where the character looks for what the user holds.
    VrelSprite::s_UserGrab = &brush;
    EXPECT_TRUE(me.IsUserHoldingBrush());
    me.SetAdjValue(eAdjChrz, 0);
    EXPECT_TRUE(me.AmICatlike());
    me.SetAdjValue(eAdjChrz, 1);
    EXPECT_FALSE(me.AmICatlike());
    EXPECT_EQ(me.GetSpriteRotation1(&brush), 0);
    EXPECT_EQ(me.GetSpriteRotation1(nullptr), 0);
}

TEST_F(CharacterSpriteTest, TheDistanceSortPutsTheFarthestFirst)
{
    CharacterSprite& me = Character({0, 0}, 100);
    tlvector<XTSmartPtr<CharacterSprite>> list;
    list.Append() = &MakeSprite<CharacterSprite>("Near", 101, At({3, 4}));
    list.Append() = &MakeSprite<CharacterSprite>("Far", 102, At({30, 40}));
    list.Append() = &MakeSprite<CharacterSprite>("Mid", 103, At({0, 20}));
    // The comparison receives two sprites and no point to measure from, so the reference is passed
    // through this static. It must be set before sorting and is cleared afterwards, as it points
    // to a sprite of this test.
    CharacterSprite::s_DistanceSortReference = &me;
    std::vector<XTSmartPtr<CharacterSprite>*> order;
    for (int i = 0; i < list.GetCount(); ++i) order.push_back(&list[i]);
    // The comparison answers with a sign and std::sort wants a yes or no, so below 0 is read as
    // goes first. The distances are 5, 50 and 20, and the farthest leads.
    std::sort(order.begin(), order.end(),
              [](auto* a, auto* b) { return CharacterSprite::GetPetDistanceSort(a, b) < 0; });
    std::string names;
    for (auto* p : order) names += (*p)->GetLoadInfo().name;
    EXPECT_EQ(names, "FarMidNear");
    CharacterSprite::s_DistanceSortReference = nullptr;
}

TEST_F(CharacterSpriteTest, EyeExpressionsAimBothEyelidsAndSomeKeepTheirAngle)
{
    CharacterSprite& me = Character({0, 0});
    struct Case {
        const char* name;
        void (CharacterSprite::*look)();
        int closure, angle;
    };
    const Case cases[] = {
        {"normal", &CharacterSprite::EyesNormal, 20, 10},  {"closed", &CharacterSprite::EyesClosed, 100, 33},
        {"wide", &CharacterSprite::EyesWideOpen, 0, 33},   {"sad", &CharacterSprite::EyesSad, 30, 40},
        {"mean", &CharacterSprite::EyesMean, 30, -40},     {"pleased", &CharacterSprite::EyesPleased, 65, 20},
        {"tired", &CharacterSprite::EyesTired, 70, 10},    {"reset", &CharacterSprite::ResetEyelids, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 33 is an angle none of the looks aims for, so finding it afterwards proves that closed
        // and wide open left the tilt alone.
        for (int i : {kFudgerLEyelidTilt, kFudgerREyelidTilt}) me.GetFudger(i).SetAimTarget(33);
        (me.*c.look)();
        EXPECT_EQ(me.GetFudger(kFudgerLEyelidHeight).GetTarget(), c.closure);
        EXPECT_EQ(me.GetFudger(kFudgerREyelidHeight).GetTarget(), c.closure);
        EXPECT_EQ(me.GetFudger(kFudgerLEyelidTilt).GetTarget(), c.angle);
        EXPECT_EQ(me.GetFudger(kFudgerREyelidTilt).GetTarget(), c.angle);
    }
    // Moved away from 0 first, otherwise the check after LookForward would pass without it doing
    // anything.
    for (int i : {kFudgerHeadRotation, kFudgerHeadTilt, kFudgerHeadCock}) me.GetFudger(i).SetAimTarget(12);
    me.LookForward();
    for (int i : {kFudgerHeadRotation, kFudgerHeadTilt, kFudgerHeadCock}) EXPECT_EQ(me.GetFudger(i).GetTarget(), 0);
}

TEST_F(CharacterSpriteTest, LookingAtARandomPointOfAnEmptyRectangleStillWorks)
{
    CharacterSprite& me = MakeSprite<CharacterSprite>("Flat", 100, XRect(10, 20, 10, 20));
    me.LookAtRandomPoint(); // a width and height of 0 count as 1
    CharacterSprite& wide = MakeSprite<CharacterSprite>("Wide", 101, XRect(0, 0, 50, 40));
    // There is no result to compare, as the points are random; the passes just have to finish. For
    // the flat sprite a width of 0 taken as it is would mean a division by zero when the draw is
    // cut to size.
    for (int i = 0; i < 10; ++i) wide.LookAtRandomPoint();
}

TEST_F(CharacterSpriteTest, FacingFollowsTheRotationAndTurnsForASpriteInTheCase)
{
    TestArea& area = MakeArea("Yard", true);
    Holder& me = MakeSprite<Holder>("Me", 100, At({0, 0}));
    VrelSprite& toy = MakeSprite("Toy", 101, At({30, 40}));
    Sprite_Case& shelf = MakeSprite<Sprite_Case>("Case", 102);
    g_Case = &shelf;
    area.AddVrel(shelf, -1);
    shelf.InitHost(eOpenAll, false, 0);
    VrelSprite& cased = MakeSprite("Cased", 103, At({30, 40}));
    shelf.AddVrel(cased, -1);
    struct Case {
        int rotation, scene, inCase;
    };
    // In the scene the circle falls into quarters: -31..32 gives 1, 33..96 gives 0, -96..-32 gives
    // 2 and the rest 3. The rows sit on both sides of each border, for example 96 and 97. A sprite
    // in the case gets a different answer for the same rotation: at 0 it is 3 instead of 1.
    const Case cases[] = {
        {-128, 3, 1}, {-97, 3, 1}, {-96, 2, 1}, {-65, 2, 0}, {-64, 2, 0}, {-33, 2, 3}, {-32, 2, 3},
        {-31, 1, 3},  {0, 1, 3},   {32, 1, 3},  {33, 0, 3},  {63, 0, 3},  {64, 0, 2},  {96, 0, 2},
        {97, 3, 1},   {128, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        me.GetNextBallState().trailing[1] = c.rotation; // the pet's facing
        ASSERT_EQ(me.GetSpriteRotation1(&me), c.rotation);
        XPoint ball, location, offset;
        int facing = -1;
        me.GetOrientationInfo(0, &ball, &toy, &location, &facing, &offset);
        EXPECT_EQ(facing, c.scene);
        EXPECT_EQ(location, XPoint(30, 40));
        // The offset leads from the pet's ball to the sprite, not the other way.
        EXPECT_EQ(offset, location - ball);
        me.GetOrientationInfo(0, &ball, &cased, &location, &facing, &offset);
        EXPECT_EQ(facing, c.inCase);
    }
}

class BackyardPet : public TestBreed<> {};

TEST_F(CharacterSpriteTest, EnteringTheBackyardTakesTheLinkedPetAlongAndEndsOnMutualLinks)
{
    MakeArea("Yard", true);
    BackyardPet& a = MakeSprite<BackyardPet>("A", 300);
    BackyardPet& b = MakeSprite<BackyardPet>("B", 301);
    BackyardPet& c = MakeSprite<BackyardPet>("C", 302);
    for (BackyardPet* p : {&a, &b, &c}) g_Oberon.AddVrel(*p);
    // Without a link just the pet itself leaves, so a stays.
    c.EnterBackyard(); // no link
    EXPECT_TRUE(c.GetShouldIBeDeleted());
    EXPECT_FALSE(a.GetShouldIBeDeleted());
    a.mLinkedSpriteID = 301;
    b.mLinkedSpriteID = 300; // each names the other
    // Each pet takes its linked one along, and here the links form a ring. The call must notice
    // that b's link leads back to a pet already leaving, or the two would send each other off
    // without end.
    a.EnterBackyard();
    EXPECT_TRUE(a.GetShouldIBeDeleted());
    EXPECT_TRUE(b.GetShouldIBeDeleted());
    for (BackyardPet* p : {&a, &b, &c}) {
        // The flag is taken back and the pets leave g_Oberon before the fixture disposes of them,
        // so nothing there still refers to them.
        p->SetShouldIBeDeleted(false);
        g_Oberon.RemVrel(*p);
    }
}

TEST_F(CharacterSpriteTest, APetLeavingForTheBackyardHandsTheLastPettedPlaceToAnotherPet)
{
    TestArea& area = MakeArea("Yard", true);
    BackyardPet& leaving = MakeSprite<BackyardPet>("Leaving", 300);
    BackyardPet& other = MakeSprite<BackyardPet>("Other", 301);
    BackyardPet& bystander = MakeSprite<BackyardPet>("Bystander", 302);
    area.AddVrel(leaving, -1);
    XTSmartPtr<VrelSprite>& petted = Get_ShlGlobals()->mLastPettedPet;

    petted = &leaving;
    leaving.EnterBackyard(); // nobody else is here
    // With nobody to take over, the place is emptied so that it does not go on naming a pet that
    // has left.
    EXPECT_EQ(petted.get(), nullptr);

    area.AddVrel(other, -1);
    // The bystander is not in the area. The entry must stay as it is because the leaving pet was
    // not the one petted last.
    petted = &bystander;
    leaving.EnterBackyard(); // another pet was petted last
    EXPECT_EQ(petted.get(), &bystander);
    petted = &leaving;
    leaving.EnterBackyard();
    // Now the leaving pet did hold the place, and the other pet in the area takes it over.
    EXPECT_EQ(petted.get(), &other);
    leaving.SetShouldIBeDeleted(false);
}

TEST_F(CharacterSpriteTest, BiorhythmsMapOnlyForPetsAndGoalInfoReadsTheRunningGoal)
{
    CharacterSprite& me = Character({0, 0});
    // A character that is no pet has no biorhythms, and the answer is a plain 0 and not the lower
    // end of the range.
    EXPECT_EQ(me.MapBiorhythmToRange(PetBiorhythm(0), 10, 30), 0);
    BackyardPet& pet = MakeSprite<BackyardPet>("Pet", 101);
    // A pet without a record has every biorhythm at 50.
    EXPECT_EQ(pet.MapBiorhythmToRange(PetBiorhythm(0), 10, 30), 20);
    EXPECT_EQ(pet.MapBiorhythmToRange(PetBiorhythm(0), 30, 10), 20);

    // Filled with values other than the expected ones, so the checks show that all four results
    // are written even when no goal is running.
    int goal = 7, parameter = 7;
    VrelSprite* t1 = &me;
    VrelSprite* t2 = &me;
    me.GetGoalInfo5(&me, &goal, &parameter, &t1, &t2);
    EXPECT_EQ(goal, -1);
    EXPECT_EQ(parameter, -1);
    EXPECT_EQ(t1, nullptr);
    EXPECT_EQ(t2, nullptr);
}

TEST_F(CharacterSpriteTest, AMouseIsShelvedAndStronglyHeldOnlyWhileInItsHole)
{
    TestArea& area = MakeArea("Yard", true);
    CharacterSprite& me = Character({0, 0}, 100);
    CharacterSpriteMouse& mouse = MakeSprite<CharacterSpriteMouse>("Mouse", 101);
    CharacterSpriteMouse& roach = MakeSprite<CharacterSpriteMouse>("Roach", 102);
    // The roach denies being a mouse and is known by class number 300 alone, yet it must behave
    // just like the mouse in all four states.
    roach.byClass = true;
    roach.SetClass(300);
    for (CharacterSpriteMouse* m : {&mouse, &roach}) {
        SCOPED_TRACE(m->GetLoadInfo().name);
        area.AddVrel(*m, -1);
        // No carrying case anywhere: a mouse's shelf is its hole.
        m->SetGrabable(false);
        for (auto [state, inHole] : {std::pair{0, false}, {1, true}, {2, false}, {6, false}}) {
            m->Enter(state);
            EXPECT_EQ(me.IsSpriteInShelf1(m), inHole) << state;
            // Not grabbable and not active would count as shut in for any other sprite.
            EXPECT_EQ(me.IsSpriteInStrongContainer1(m), inHole) << state;
        }
    }

    // A pet faces where its frame points; a mouse counts its body rotation.
    mouse.SetXYZRotation(0, 40, 0, true);
    mouse.GetNextBallState().trailing[1] = -20;
    // Both values are set and differ, so the answer shows which one was read: the body rotation of
    // 40 for the mouse and the frame's -20 for the pet below.
    EXPECT_EQ(me.GetSpriteRotation1(&mouse), 40);
    Holder& pet = MakeSprite<Holder>("Pet", 103);
    pet.SetXYZRotation(0, 40, 0, true);
    pet.GetNextBallState().trailing[1] = -20;
    EXPECT_EQ(me.GetSpriteRotation1(&pet), -20);
}

// A pet with a record whose behaviour traits the test sets.
class TraitPet : public TestBreed<> {
public:
    TraitPet()
    {
        // The record belongs to the pet itself, and the base class merely gets a pointer to it.
        mRecord.goalAttitudes = std::make_unique<GoalDescriptor>();
        SetKoviInfo(&mRecord);
    }
    // Members are destroyed before the base class, so the pointer is withdrawn first; otherwise
    // the base destructor would be left with a record that is gone.
    ~TraitPet() override { SetKoviInfo(nullptr); }
    // Returns a reference, so tests can change base, offset and decay in place.
    DataValue& Trait(BehaviorTrait trait) { return (*mRecord.goalAttitudes)[trait]; }
    KoviInfo mRecord;
};

TEST_F(CharacterSpriteTest, TraitsComeFromThePersonalityAndMapOntoRangesEitherWayRound)
{
    CharacterSprite& plain = Character({0, 0}, 100);
    TraitPet& pet = MakeSprite<TraitPet>("Pet", 101);
    pet.Trait(eTraitLiveliness) = DataValue(60, 0);
    struct Case {
        int base, offset, a, b, mapped;
    };
    // The value mapped is base plus offset, so 20 + 13 behaves like 33. On the rising range 10..30
    // that gives 10 + trunc(6.6) = 16, and the same value on 30..10 gives 23. A range with equal
    // ends answers that end.
    const Case cases[] = {
        {33, 0, 30, 10, 23}, // a falling range truncates toward its start: 10 + trunc(20 x 0.67)
        {33, 0, 10, 30, 16}, {50, 0, 40, 20, 30}, {0, 0, 30, 10, 30}, {100, 0, 30, 10, 10},
        {20, 13, 30, 10, 23}, // the offset counts with the base
        {99, 0, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << "+" << c.offset << " onto " << c.a << ".." << c.b);
        DataValue& trait = pet.Trait(eTraitPatience);
        trait = DataValue(c.base, 0);
        trait.offset = c.offset;
        trait.nextDecayTick = UINT64_MAX; // no decay while the test runs
        EXPECT_EQ(pet.GetTraitValue2(nullptr, eTraitPatience), c.base + c.offset);
        // The character asking need not be the one asked about: plain has no personality but reads
        // the pet's.
        EXPECT_EQ(plain.GetTraitValue2(&pet, eTraitPatience), c.base + c.offset);
        EXPECT_EQ(pet.MapTraitToRange(eTraitPatience, c.a, c.b), c.mapped);
        EXPECT_EQ(pet.GetTraitValue2(&pet, eTraitLiveliness), 60); // the other traits stay as they are
    }
    // The table's last row left patience at 99. Neither call moves it, whether the pet is named or
    // left null.
    pet.IncrementTraitValue3(&pet, eTraitPatience, 10);
    pet.DecrementTraitValue3(nullptr, eTraitPatience, 30);
    EXPECT_EQ(pet.GetTraitValue2(nullptr, eTraitPatience), 99);

    // Without a personality every trait is neutral.
    EXPECT_EQ(plain.GetTraitValue2(nullptr, eTraitKindness), 50);
    EXPECT_EQ(plain.MapTraitToRange(eTraitKindness, 30, 10), 20);
}

TEST_F(CharacterSpriteTest, ACharacterThatIsNoPetFeelsNothingAndKeepsNoDrives)
{
    CharacterSprite& me = Character({0, 0});
    // Callers get a null pointer here and not an empty set of drives, so they have to check before
    // reading.
    EXPECT_EQ(me.GetBiorhythms(), nullptr);
    EXPECT_EQ(me.GetOverallEmotionValue(1), 0);
    EXPECT_EQ(me.GetMaxPetEmotionName(), 0);
    // Developer views print the names: a number where there is no name.
    EXPECT_STREQ(me.GetEmotionStringName(7), "7");
    EXPECT_EQ(me.GetGoalStringName(-1), "-1");
    EXPECT_EQ(me.GetGoalStringName(7), "7");
    EXPECT_EQ(me.GetPlanStringName(110), "110");
}

TEST_F(CharacterSpriteTest, LookingAtTheUserTurnsTheHeadAgainstTheBodyAndCentresTheIrises)
{
    CharacterSprite& me = Character({0, 0});
    VrelSprite& toy = MakeSprite("Toy", 101, At({50, 50}));
    // Tracking a toy first means that LookAtUser is tried on a character already looking
    // elsewhere, with pose and head set to values it has to replace.
    me.SetHeadTracking(true, &toy, HeadTrackMode(0), 2500, false);
    BallState& pose = me.GetNextBallState();
    pose.rotationY = 40;
    pose.lookMode = 1;
    pose.eyeEnlargement = 12;
    for (int i : {kFudgerHeadRotation, kFudgerHeadTilt, kFudgerHeadCock}) me.GetFudger(i).SetAimTarget(17);

    me.LookAtUser();
    // The head turns by the opposite of the body's 40, so the two cancel out and the face points
    // at the viewer.
    EXPECT_EQ(me.GetFudger(kFudgerHeadRotation).GetTarget(), -40);
    EXPECT_EQ(me.GetFudger(kFudgerHeadTilt).GetTarget(), 0);
    EXPECT_EQ(me.GetFudger(kFudgerHeadCock).GetTarget(), 0);
    EXPECT_EQ(pose.lookMode, 2);
    EXPECT_EQ(pose.eyeEnlargement, 0);
}

TEST_F(CharacterSpriteTest, ReturningAScreenSaverPropLetsGoAndDeletesItButKeepsAWornPart)
{
    MakeArea("Yard", true);
    std::vector<std::string> lines;
    platform::SetTraceSink([&](unsigned, const char* line) { lines.push_back(line); });
    Holder& pet = MakeSprite<Holder>("Pet", 100);
    pet.ReturnSSProp(); // holds nothing
    EXPECT_TRUE(lines.empty());

    struct Case {
        int part;
        bool returned;
    };
    int16_t id = 200;
    // Part 100 marks something worn, which stays in the owner's grip with no trace line. The
    // neighbouring 99 and the -1 of a sprite that is no part are both returned.
    for (const Case c : {Case{-1, true}, Case{100, false}, Case{99, true}}) {
        SCOPED_TRACE(c.part);
        lines.clear();
        VrelSprite& prop = MakeSprite("Ball", id++);
        prop.SetAdjValue(eAdjPart, c.part);
        CharacterSprite& owner = MakeSprite<CharacterSprite>("Owner", id++);
        // Made the control sprite directly and not through AttachSprite, so the test covers
        // nothing but the return.
        owner.SetControlSprite(&prop, eShiftCarry, eStackModePlain, 0, -1);
        owner.ReturnSSProp();
        EXPECT_EQ(prop.GetShouldIBeDeleted(), c.returned);
        EXPECT_EQ(owner.GetControlSprite(), c.returned ? nullptr : &prop);
        EXPECT_EQ(lines, c.returned ? std::vector<std::string>{"ReturnSSProp: Killing Ball"}
                                    : std::vector<std::string>{});
        prop.SetShouldIBeDeleted(false);
    }
    // The sink writes to a list that lives in this function, so it is removed before the list
    // goes.
    platform::SetTraceSink(nullptr);
}

// Where the earlier prop test finds no module to build from, this one reads the real toy module of
// the build. The toy must come out as type 6, lie in the scene and be the pet's control sprite at
// once.
TEST_F(CharacterSpriteTest, APetBringsOurCatalogueToyIntoTheSceneInItsMouthAndReturnsIt)
{
    platform::PathResolver& resolver = platform::ThePathResolver();
    const auto savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
    // The shell took its root before the test chose ours.
    std::snprintf(Get_ShlGlobals()->mRootPath, sizeof Get_ShlGlobals()->mRootPath, "%s", KOVI_BUILD_ROOT);
    const AudioBackendChoice headless;
    TestArea& area = MakeArea("Yard", true);
    BackyardPet& pet = MakeSprite<BackyardPet>("Pet", 100, At({50, 50}));
    area.AddVrel(pet, -1);
    DownloadInfo::s_DownloadedToyz.Clear();
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, "\\Resource\\Toyz\\Kovi Toys.toy");
    // With an empty catalogue GetNewSSProp answers null anyway, so a missing module is reported
    // here and not as a failed choice.
    ASSERT_GT(DownloadInfo::s_DownloadedToyz.GetCount(), 0);

    ToySprite* toy = pet.GetNewSSProp();
    ASSERT_NE(toy, nullptr);
    EXPECT_EQ(toy->GetAdjValue(eAdjType), 6);
    EXPECT_TRUE(toy->GetLoadInfo().flags & 0x200); // never saved with the scene
    EXPECT_EQ(toy->GetInHost(), static_cast<Host*>(&area));
    EXPECT_EQ(pet.GetControlSprite(), toy);

    pet.ReturnSSProp();
    EXPECT_EQ(pet.GetControlSprite(), nullptr);
    EXPECT_TRUE(toy->GetShouldIBeDeleted());
    // Returning the prop merely marks it for deletion. The test removes and deletes it itself, and
    // does so before the libraries are freed, since the toy was built from one of them.
    area.RemVrel(*toy);
    delete toy;
    DownloadInfo::s_DownloadedToyz.Clear();
    XLibraryList::s_FreeDLLs();
    resolver.SetRoots(savedContent, savedUser);
}

} // namespace
