// Swatting at a target and lingering after a series: heights and reach, when a strike is judged, what a hit
// knocks, the hand, the carrying case, and the end of a series that can neither hit nor lose its target.
#include "StateTestPet.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/behaviour/states/SwatStates.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/Random.h"

#include <cmath>
#include <memory>

namespace behaviourtest {
namespace {

// Lies outside the facings the tests set, which run from -1 to 5, so it can stand for "leave the
// computed facing alone".
constexpr int kAnyFacing = -100;

// A toy that records how it was knocked.
class SwatToy : public GoalToy {
public:
    // Adjective type 6 is what makes a hit push this toy; the rows with types 4 and 0 further down
    // are hit without being pushed.
    SwatToy() : GoalToy(300) { SetAdjValue(eAdjType, 6); }
    using VrelSprite::SetVelocity;
    // Counts the push and hands the velocity back without passing it to the base, so a knocked toy
    // gets no speed from this call. The using line keeps the base's other overloads visible, which
    // this override would otherwise hide.
    XTPoint<int> SetVelocity(XTPoint<int> v) override
    {
        ++pushes;
        return v;
    }
    // Replaces the real spurt with a count, so a test can tell a toy knocked out of the shelf
    // (spurts) from a loose one that was pushed (pushes).
    void SpurtFromShelf(int, int) override { ++spurts; }
    int pushes = 0;
    int spurts = 0;
};

// The carrying case, recording its knocks and sounds.
class SwatCase : public Sprite_Case {
public:
    using VrelSprite::SetVelocity;
    // Keeps the whole vector rather than a count, because the tests tell a full knock from a nudge
    // by its length.
    XTPoint<int> SetVelocity(XTPoint<int> v) override
    {
        knocks.push_back(v);
        return v;
    }
    // Plays nothing and returns an empty handle. The method is const, which is why the two vectors
    // it fills are mutable.
    DxSHandle PlaySoundIndex(int index, bool, int volume, int, int) const override
    {
        sounds.push_back(index);
        volumes.push_back(volume);
        return DxSHandle();
    }
    std::vector<XTPoint<int>> knocks;
    mutable std::vector<int> sounds, volumes;
};

// A swatter whose facing, target height, drives and shelf the test sets.
class SwatStatesSwatPet : public JumpPet {
public:
    // Puts every drive at 50, the middle value from which the tests derive their numbers: five
    // waits before giving up and a limit of 25 rounds. A test that needs another limit sets its
    // drive after making the pet.
    SwatStatesSwatPet()
    {
        for (int i = 0; i < eBioCount; ++i) drives.Append(XBrain());
        for (int i = 0; i < eBioCount; ++i) drives[i].SetVal(50);
    }
    // The base runs first so that the ball point, location and offset stay real; then the facing
    // alone is replaced. A caller may pass null for facingOut, hence the check.
    void GetOrientationInfo(int ball, XPoint* ballPoint, VrelSprite* sprite, XPoint* location, int* facingOut,
                            XPoint* offset) override
    {
        JumpPet::GetOrientationInfo(ball, ballPoint, sprite, location, facingOut, offset);
        if (facingOut && facing != kAnyFacing) *facingOut = facing;
    }
    // A height of 0 means "measure it", which the height test relies on; the other tests force 1
    // to 8 so that the choice of swat does not depend on where the toy lies.
    int GetTargetHeight(VrelSprite* sprite, int ball) override
    {
        return height > 0 ? height : JumpPet::GetTargetHeight(sprite, ball);
    }
    // The null check matters because inShelf is null by default: without it a null sprite would
    // count as being in the shelf. The container check below has the same guard.
    bool IsSpriteInShelf1(VrelSprite* sprite) const override { return sprite && sprite == inShelf; }
    bool IsShelfHere0() const override { return shelfHere; }
    bool IsShelfMinimized0() const override { return minimised; }
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return sprite && sprite == inContainer; }
    bool GetIsBehind(const XSprite&, bool) const override { return behindCase; }
    tlvector<XBrain>* GetBiorhythms() const override { return &drives; }
    // Records the state before the base enters it. If entering a state switches straight on to
    // another, the list therefore still shows them in the order they were asked for.
    void NewState(int state) override
    {
        switches.push_back(state);
        JumpPet::NewState(state);
    }
    // As the pet's own: once a frame, unless the action finished; an action pushed in this frame has not.
    bool PopScript(int* result) override
    {
        // Example: in frame 5 with finished set and the last push in frame 4, the first call
        // reports that the stack ran out. If the state then pushes an action, lastPush becomes 5,
        // so the next call gives result 0 and marks the frame as popped, and a third call returns
        // true.
        const uint32_t now = Get_ShlGlobals()->mFrameCount;
        if (now == lastPop) return true;
        // The flag finished stays set for the whole frame, so without the comparison with lastPush
        // an action pushed in this frame would look finished at once, and a state that pushes and
        // pops in a loop might not leave it.
        const bool done = finished && lastPush != now;
        // A finished pop does not use up the frame; the action pushed in answer to it can still be
        // popped once.
        if (!done) lastPop = now;
        if (result) *result = done ? kStepStackRanOut : 0;
        return false;
    }
    void PushUAction(int u) override
    {
        // The three push overrides stamp the frame before the base records the action, since
        // PopScript reads the stamp. A new way to push an action would need the same stamp.
        lastPush = Get_ShlGlobals()->mFrameCount;
        JumpPet::PushUAction(u);
    }
    void PushCatAction(int a) override
    {
        lastPush = Get_ShlGlobals()->mFrameCount;
        JumpPet::PushCatAction(a);
    }
    void PushDogAction(int a) override
    {
        lastPush = Get_ShlGlobals()->mFrameCount;
        JumpPet::PushDogAction(a);
    }
    // Paw 1 maps to UBall 7 and any other value to UBall 6, the same 0 and 1 that mSwat.paw holds.
    XPoint Paw(int paw) { return GetBallPoint(MapFromUBall(UBall(paw == 1 ? 7 : 6))); }
    // Matches whole log entries, so "C22" does not count "C229".
    int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

    mutable tlvector<XBrain> drives;
    int facing = kAnyFacing;
    int height = 0;
    VrelSprite* inShelf = nullptr;
    bool shelfHere = false;
    bool minimised = false;
    VrelSprite* inContainer = nullptr;
    bool behindCase = false;
    std::vector<int> switches;
    // The largest unsigned value stands for "not yet", so that the first frame is not mistaken for
    // one already popped or pushed in.
    uint32_t lastPop = ~0u;
    uint32_t lastPush = ~0u;
};

// Most tests follow one course: place the toy, force a height, call StartSwatting, then run a
// frame with cue 7 to have the strike judged. The outcome is read from the step reports, the
// recorded state switches and the toy's counters.
class SwatStatesTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        platform::GlobalRandom().Seed(3);
        NewPet(0);
    }
    // Tests point g_Case at a case that is local to their body, so it is cleared here to keep the
    // pointer from reaching the next test.
    void TearDown() override
    {
        pet.reset();
        toy.reset();
        g_Case = nullptr;
        BehaviourTest::TearDown();
    }
    // Gives a row or seed a clean start: new pet, new toy with zero counters, empty records. With
    // chrz 0 the actions are logged with "C", with 1 as "D". The frame counter is not reset and
    // keeps rising across pets.
    void NewPet(int chrz)
    {
        pet.reset();
        toy.reset();
        pet = std::make_unique<SwatStatesSwatPet>();
        pet->SetAdjValue(eAdjChrz, chrz);
        toy = std::make_unique<SwatToy>();
        toy->SetDrawRect(XRect(0, 0, 20, 20));
    }
    // Puts the toy's centre at an offset from both paws' middle: (0, 0) covers both paws.
    void PlaceToy(XPoint offset)
    {
        // The toy is 20 by 20, so an offset of (0, 300) puts it far out of reach of both paws,
        // whichever one swats.
        const XPoint left = pet->Paw(0), right = pet->Paw(1);
        toy->SetDrawPoint(XPoint((left.x + right.x) / 2 + offset.x, (left.y + right.y) / 2 + offset.y));
    }
    // Cue and finished must be set before UpdateState reads them, and the frame number must move
    // on, since PopScript gives out one unfinished pop per frame number. Cue 7 is the one at which
    // a strike is judged; -1 stands for no cue.
    void Frame(int cue = -1, bool finished = false)
    {
        pet->Cue(cue);
        pet->finished = finished;
        SetFrame(++frame);
        pet->UpdateState();
    }
    // The command, then the first swat of the series.
    void StartSwatting(VrelSprite* target)
    {
        // Clears the log and the switches afterwards but not the step reports, so a step that
        // ended during the start would still show up in Calls.
        pet->SwatSprite1(target);
        Frame(-1, true);
        pet->log.clear();
        pet->switches.clear();
    }
    std::vector<std::string> Calls() const { return pet->goals->calls; }
    // Looks at the switches since the last clear, not at the current state, because the pet may
    // already have left the state again.
    bool SwitchedTo(int state) const
    {
        return std::find(pet->switches.begin(), pet->switches.end(), state) != pet->switches.end();
    }

    std::unique_ptr<SwatStatesSwatPet> pet;
    std::unique_ptr<SwatToy> toy;
    uint32_t frame = 1;
};

TEST_F(SwatStatesTest, TheTargetsHeightIsMeasuredAgainstThePetsSize)
{
    // The rows are worked out for this size alone, so another size stops the test here instead of
    // failing row by row.
    ASSERT_EQ(pet->mBodySize, 70);
    struct Row {
        int x, above, ball, height;
    };
    // A size of 70 puts the borders at 56, 32 (31.5 rounded), 21, 14 and -14.
    const Row rows[] = {{0, 57, 2, 8},  {0, 56, 2, 7},  {0, 33, 2, 7},  {0, 32, 2, 6},   {0, 22, 2, 6},
                        {0, 21, 2, 3},  {5, 15, 1, 4},  {5, 15, 2, 3},  {-41, 15, 1, 5}, {-40, 15, 1, 3},
                        {0, 14, 1, 2},  {0, -13, 2, 2}, {0, -14, 2, 1}, {0, -200, 2, 1}};
    // A value on a border belongs to the lower height: 57 above gives 8, 56 gives 7. Between 14
    // and 21 the sideways offset counts for ball 1: at 15 above, x 5 gives 4, x -40 gives 3 and x
    // -41 gives 5, while ball 2 gives 3 at x 5.
    for (const Row& row : rows) {
        const XPoint ball = pet->GetBallPoint(row.ball);
        // Stage y grows downwards, so subtracting puts the toy above the ball; a negative value
        // puts it below.
        toy->SetDrawPoint(XPoint(ball.x + row.x, ball.y - row.above));
        EXPECT_EQ(pet->GetTargetHeight(toy.get(), row.ball), row.height) << row.x << "," << row.above;
    }
}

TEST_F(SwatStatesTest, TheMissIsMeasuredFromTheSwattingPaw)
{
    pet->Perception().target = toy.get();
    for (int paw : {0, 1}) {
        pet->mSwat.paw = paw;
        const XPoint at = pet->Paw(paw);
        // Left and top edges belong to the toy.
        toy->SetDrawRect(XRect(at.x, at.y, at.x + 20, at.y + 20));
        EXPECT_EQ(pet->GetSwatMissDistance(), 0) << paw;
        // The paw is outside by 11, yet the miss is 21: the toy's centre lies at 11 + 10 to the
        // right and level with the paw.
        toy->SetDrawRect(XRect(at.x + 11, at.y - 10, at.x + 31, at.y + 10));
        EXPECT_EQ(pet->GetSwatMissDistance(), 21) << paw << ": from the paw to the toy's centre";
        // The paw is exactly on the right and bottom edges, which no longer belong to the toy. The
        // centre is 10 left and 10 up, so the distance is the root of 200, about 14.1, given as
        // 14.
        toy->SetDrawRect(XRect(at.x - 20, at.y - 20, at.x, at.y));
        EXPECT_EQ(pet->GetSwatMissDistance(), 14) << paw;
    }
    // Behind the carrying case the paw cannot get past it.
    Sprite_Case shelf;
    g_Case = &shelf;
    const XPoint at = pet->Paw(0);
    pet->mSwat.paw = 0;
    shelf.SetDrawRect(XRect(at.x - 50, at.y - 50, at.x + 50, at.y + 50));
    // The toy covers the paw, so its plain miss is 0, and any other value must come from the case.
    toy->SetDrawRect(XRect(at.x, at.y, at.x + 20, at.y + 20));
    struct Row {
        bool here, behind;
        int miss;
    };
    // The 1000 needs both the shelf being here and the pet being behind it; either one alone
    // leaves the miss at 0.
    for (const Row& row : {Row{true, true, 1000}, Row{false, true, 0}, Row{true, false, 0}}) {
        pet->shelfHere = row.here;
        pet->behindCase = row.behind;
        EXPECT_EQ(pet->GetSwatMissDistance(), row.miss) << row.here << row.behind;
    }
}

TEST_F(SwatStatesTest, TwoMissesAtOneHeightEndTheSeriesAndANewHeightClearsTheFirst)
{
    PlaceToy(XPoint(0, 300));
    pet->height = 1;
    StartSwatting(toy.get());
    EXPECT_EQ(pet->mSwat.height, 1);
    // Cue 7 judges the strike while the action is still running; the later frames with finished
    // set are the ones that start the next swat and take the new height.
    Frame(7);
    EXPECT_TRUE(pet->mSwat.missedOnce);
    EXPECT_FALSE(SwitchedTo(eStateMayEndSwatting)) << "one miss is not the end";

    // The next swat is at another height: its first miss is a first miss again.
    pet->height = 2;
    Frame(-1, true);
    EXPECT_EQ(pet->mSwat.height, 2);
    EXPECT_FALSE(pet->mSwat.missedOnce);
    Frame(7);
    EXPECT_TRUE(pet->mSwat.missedOnce);
    EXPECT_FALSE(SwitchedTo(eStateMayEndSwatting));

    // The same height again keeps the miss: the second ends the series.
    Frame(-1, true);
    Frame(7);
    EXPECT_TRUE(SwitchedTo(eStateMayEndSwatting));
    EXPECT_EQ(pet->GetCurrentState(), eStateMayEndSwatting);
    // The end of the series reports nothing by itself. The step stays open while the pet lingers
    // in eStateMayEndSwatting, which decides whether it fails or swats again.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SwatStatesTest, AMissChangesPaws)
{
    PlaceToy(XPoint(0, 300));
    pet->height = 1;
    StartSwatting(toy.get());
    // Read after the start, because the test does not care which paw begins, only that the miss
    // turns 0 into 1 or 1 into 0.
    const int paw = pet->mSwat.paw;
    Frame(7);
    EXPECT_EQ(pet->mSwat.paw, 1 - paw);
}

TEST_F(SwatStatesTest, AStrikeIsJudgedOnlyAtTheSwatCueAndWithAFacingOfZeroToThree)
{
    struct Row {
        int cue, facing;
        bool judged;
    };
    // The toy covers both paws, so a judged strike is a hit. Facings 0 and 3 are the ends of the
    // accepted range, with -1 and 4 just outside it; cues 6 and -1 must not judge even with a good
    // facing.
    const Row rows[] = {{7, 0, true}, {7, 3, true},   {7, 1, true},  {7, 4, false},
                        {7, -1, false}, {6, 1, false}, {-1, 2, false}};
    for (const Row& row : rows) {
        NewPet(0);
        PlaceToy(XPoint(0, 0));
        pet->height = 1;
        pet->facing = row.facing;
        StartSwatting(toy.get());
        Frame(row.cue);
        // A hit ends either in a step report or in a fresh series, by chance, so either one shows
        // that the strike was judged.
        const bool ended = !Calls().empty() || SwitchedTo(eStateSwatting);
        EXPECT_EQ(ended, row.judged) << row.cue << " " << row.facing;
        EXPECT_EQ(toy->pushes, row.judged ? 1 : 0) << "a loose toy is knocked when hit";
    }
}

TEST_F(SwatStatesTest, ALooseToyHitEndsTheStepThreeTimesInFourAndOtherwiseStartsAFreshSeries)
{
    int successes = 0, fresh = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        platform::GlobalRandom().Seed(seed);
        NewPet(0);
        PlaceToy(XPoint(0, 0));
        pet->height = 1;
        StartSwatting(toy.get());
        pet->switches.clear();
        Frame(7);
        // "step 3" is the report of success, "step 4" that of failure.
        const bool succeeded = Calls() == std::vector<std::string>{"step 3"};
        const bool again = pet->switches == std::vector<int>{eStateSwatting};
        // Exactly one of the two must happen: reporting and also starting again would let the pet
        // swat on after its step is over.
        EXPECT_NE(succeeded, again) << seed;
        successes += succeeded;
        fresh += again;
    }
    // Forty seeds would give about 30 to 10. The test asks just for a majority and at least one
    // fresh series, so it does not hang on the exact draw.
    EXPECT_GT(successes, fresh);
    EXPECT_GT(fresh, 0);
}

TEST_F(SwatStatesTest, AToyKnockedOutOfTheShelfAlwaysEndsTheStepWithSuccess)
{
    int knocked = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        platform::GlobalRandom().Seed(seed);
        NewPet(0);
        PlaceToy(XPoint(0, 0));
        pet->height = 1;
        pet->inShelf = toy.get();
        pet->shelfHere = true;
        StartSwatting(toy.get());
        pet->switches.clear();
        Frame(7);
        // Seeds where the toy is not knocked out of the shelf say nothing about this rule and are
        // passed over; the count at the end makes sure some seeds were checked.
        if (toy->spurts == 0) continue;
        ++knocked;
        EXPECT_EQ(toy->pushes, 0) << seed << ": a toy in the shelf spurts out of it";
        EXPECT_EQ(Calls(), std::vector<std::string>{"step 3"}) << seed;
        EXPECT_TRUE(pet->switches.empty()) << seed;
    }
    EXPECT_GT(knocked, 0);
}

TEST_F(SwatStatesTest, OnlyAToyIsKnockedAndItsStrengthFollowsItsSize)
{
    struct Row {
        int type;
        bool knocked;
    };
    for (const Row& row : {Row{6, true}, Row{4, false}, Row{0, false}}) {
        NewPet(0);
        PlaceToy(XPoint(0, 0));
        toy->SetAdjValue(eAdjType, row.type);
        pet->height = 1;
        StartSwatting(toy.get());
        Frame(7);
        EXPECT_EQ(toy->pushes, row.knocked ? 1 : 0) << row.type;
        EXPECT_TRUE(!Calls().empty() || SwitchedTo(eStateSwatting)) << row.type << ": a hit all the same";
    }
}

TEST_F(SwatStatesTest, AHitOnAToyInTheMinimisedOrCloseShelfKnocksTheCaseWithASoundInstead)
{
    SwatCase shelf;
    g_Case = &shelf;
    struct Row {
        bool minimised, caseBelow;
        bool caseKnocked;
    };
    // The rows are a minimised shelf, a shelf that is close, and neither. The first two must knock
    // the case on every seed, the last leaves at most a nudge.
    for (const Row& row : {Row{true, false, true}, Row{false, true, true}, Row{false, false, false}}) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            platform::GlobalRandom().Seed(seed);
            NewPet(0);
            // The case outlives the pets made for the seeds, so its records are emptied by hand,
            // while the toy's counters start anew with NewPet.
            shelf.knocks.clear();
            shelf.sounds.clear();
            shelf.volumes.clear();
            PlaceToy(XPoint(0, 0));
            pet->height = 1;
            pet->inShelf = toy.get();
            pet->shelfHere = true;
            pet->minimised = row.minimised;
            // The case overlaps the pet, its bottom 11 (close) or 10 (not) below the pet's.
            const XRect drawn = pet->GetDrawRect();
            // Brackets the limit: with the bottom 11 below the pet's the case counts as close,
            // with 10 it does not.
            shelf.SetDrawRect(XRect(drawn.left, drawn.top, drawn.right, drawn.bottom + (row.caseBelow ? 11 : 10)));
            StartSwatting(toy.get());
            Frame(7);
            if (row.caseKnocked) {
                ASSERT_EQ(shelf.knocks.size(), 1u) << seed;
                // The velocity is in whole numbers, so its length can miss 25 slightly: (18, 18),
                // for example, has a length of about 25.5. The tolerance allows for that rounding.
                EXPECT_NEAR(std::hypot(shelf.knocks[0].x, shelf.knocks[0].y), 25, 1.5);
                EXPECT_EQ(toy->spurts + toy->pushes, 0) << "the toy stays where it is";
            } else if (!shelf.knocks.empty()) {
                EXPECT_NEAR(std::hypot(shelf.knocks[0].x, shelf.knocks[0].y), 10, 1.5) << "a nudge on the way out";
            }
            // One sound goes with one knock or nudge, and none is played without one.
            ASSERT_EQ(shelf.sounds.size(), shelf.knocks.size());
            for (int sound : shelf.sounds) {
                EXPECT_GE(sound, 5);
                EXPECT_LE(sound, 11);
            }
            for (int volume : shelf.volumes) EXPECT_EQ(volume, 100);
        }
    }
}

TEST_F(SwatStatesTest, AToyInAContainerIsHitWhenThePawIsOverTheContainerAndKnockedOutOnlySometimes)
{
    GoalToy box(301, "box");
    box.InitHost(eOpenAll, false, 0);
    int knocked = 0, left = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        platform::GlobalRandom().Seed(seed);
        NewPet(0);
        box.AddVrel(*toy, -1);
        pet->inContainer = toy.get();
        pet->height = 1;
        // The toy itself lies far from the paws; its container covers them or not.
        PlaceToy(XPoint(0, 300));
        // Even seeds put the container over the paws and odd ones put it elsewhere, giving 15 runs
        // of each.
        const bool over = seed % 2 == 0;
        const XPoint paw = pet->Paw(0), other = pet->Paw(1);
        const XRect around(std::min(paw.x, other.x) - 30, paw.y - 30, std::max(paw.x, other.x) + 30, paw.y + 30);
        box.SetDrawRect(over ? around : XRect(0, 0, 10, 10));
        StartSwatting(toy.get());
        Frame(7);
        const bool hit = !Calls().empty() || SwitchedTo(eStateSwatting);
        EXPECT_EQ(hit, over) << seed;
        if (over) {
            // A hit on the container need not move the toy, so both outcomes are tallied and both
            // must turn up at least once.
            knocked += toy->pushes;
            left += toy->pushes == 0;
        } else {
            EXPECT_TRUE(pet->mSwat.missedOnce) << seed;
        }
        // The box lives through the whole loop while NewPet destroys the toy, so a toy still
        // inside is taken out first, or the box would be left holding a dead sprite. A knock may
        // already have removed it, hence the check.
        if (toy->GetInHost() == &box) box.RemVrel(*toy);
    }
    EXPECT_GT(knocked, 0);
    EXPECT_GT(left, 0);
}

// StartSwatting is not used here, because its finished frame may already be the leap and it would
// then clear the log that shows it.
TEST_F(SwatStatesTest, TheCatsBigLeapAtTheTopEndsTheStepInFailureThreeTimesInFour)
{
    int leaps = 0, failures = 0, series = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        platform::GlobalRandom().Seed(seed);
        NewPet(0);
        PlaceToy(XPoint(0, 300));
        pet->height = 8;
        // The command's own frame plays the first swat at the top; the next may be the leap.
        pet->SwatSprite1(toy.get());
        ASSERT_EQ(pet->mSwat.height, 8);
        pet->log.clear();
        pet->switches.clear();
        Frame(-1, true);
        // Another swat was drawn for this seed; "C309" is the leap.
        if (!pet->Logged("C309")) continue;
        ++leaps;
        const bool failed = Calls() == std::vector<std::string>{"step 4"};
        const bool again = pet->switches == std::vector<int>{eStateSwatting};
        EXPECT_NE(failed, again) << seed;
        failures += failed;
        series += again;
    }
    // Age 50 makes the leap's chance 35 in 100.
    EXPECT_GT(leaps, 40);
    EXPECT_LT(leaps, 100);
    // Three in four means failures outnumber fresh series about three to one, say 52 to 18 in 70
    // leaps; asking for more than two to one allows for scatter.
    EXPECT_GT(failures, 2 * series);
    EXPECT_GT(series, 0);
}

// A mouse the test puts in a state without running it.
class SwatStatesStillMouse : public MouseSprite {
public:
    // Answers the field instead of the mouse's real state, so that the pet sees a mouse in its
    // hole without the mouse's states being run.
    int32_t GetCurState() const override { return state; }
    int32_t state = eMouseLocomote;
};

TEST_F(SwatStatesTest, AMouseBackInItsHoleEndsTheSeriesAndTheWaitingFailsInsteadOfSwattingAgain)
{
    for (int state : {int(eMouseWaitInHole), int(eMouseLocomote)}) {
        NewPet(0);
        SwatStatesStillMouse mouse;
        mouse.state = state;
        mouse.SetDrawRect(XRect(0, 0, 20, 20));
        const XPoint paw = pet->Paw(0);
        // The mouse sits right at the paw in both cases, so the difference in outcome can come
        // only from its state.
        mouse.SetDrawPoint(paw);
        pet->height = 1;
        pet->SwatSprite1(&mouse);
        if (state != eMouseWaitInHole) {
            EXPECT_EQ(pet->GetCurrentState(), eStateSwatting) << "a mouse out in the open is swatted on";
            continue;
        }
        // Both switches happen within the command itself: swatting is entered, finds the mouse in
        // its hole and hands over to the waiting before any frame is run.
        EXPECT_EQ(pet->switches, (std::vector<int>{eStateSwatting, eStateMayEndSwatting}));
        // Within reach, but it got away: the pet waits out its limit and fails.
        for (int i = 0; i < 10 && Calls().empty(); ++i) Frame(-1, true);
        EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"});
        EXPECT_EQ(pet->Count("C22"), 5);
        // A target within reach would normally call the pet back to swatting; the single entry is
        // the one from the command.
        EXPECT_EQ(std::count(pet->switches.begin(), pet->switches.end(), int(eStateSwatting)), 1);
    }
}

// The hand, with a headless window to move the pointer in.
class SwatHandTest : public SwatStatesTest {
protected:
    void SetUp() override
    {
        SwatStatesTest::SetUp();
        CShlGlobals& g = *Get_ShlGlobals();
        g.mActive = true;
        platform::WindowDesc desc;
        // The window does not start at the screen's origin, so a point taken without converting
        // between client and screen would be off by (100, 50).
        desc.rect = XRect(100, 50, 1124, 818);
        g.mHwndCurrent = windows.CreateWindow(desc);
        XCursor::theirCursor = &pointer;
        hand.SetDrawRect(XRect(0, 0, 4, 4));
        VrelSprite::s_CursorSprite = &hand;
    }
    void TearDown() override
    {
        // These statics point at members of the fixture and would outlive them, so they are
        // cleared before the fixture goes.
        VrelSprite::s_CursorSprite = nullptr;
        XCursor::theirCursor = nullptr;
        SwatStatesTest::TearDown();
    }
    // The hand stands over both paws, still for that many frames.
    void HoldStill(int frames)
    {
        const XPoint left = pet->Paw(0), right = pet->Paw(1);
        hand.SetDrawPointForSpriteOnly(XPoint((left.x + right.x) / 2, (left.y + right.y) / 2));
        // Set directly, since reaching the limit by running frames would take thousands of them.
        hand.mStillFrames = frames;
    }

    platform::HeadlessWindowSystem windows;
    XCursor pointer;
    CursorSprite hand;
};

TEST_F(SwatHandTest, TheHandIsKnockedFiftyAwayOnlyWhileItsStillnessIsBelowTheLimit)
{
    struct Row {
        int still;
        bool knocked;
    };
    // The limit itself no longer allows a knock: 8399 still does, 8400 does not.
    for (const Row& row : {Row{0, true}, Row{8399, true}, Row{8400, false}, Row{20000, false}}) {
        NewPet(0);
        pet->height = 1;
        HoldStill(row.still);
        // The pointer is put where the hand is drawn, converted to the screen, because the knock
        // is measured as the distance the pointer moves from there.
        const XPoint where = windows.ClientToScreen(Get_ShlGlobals()->mHwndCurrent, hand.GetDrawPoint());
        windows.MoveMouse(where);
        StartSwatting(&hand);
        Frame(7);
        EXPECT_TRUE(!Calls().empty() || SwitchedTo(eStateSwatting)) << row.still << ": a hit all the same";
        const XPoint now = windows.CursorPosition();
        const double moved = std::hypot(now.x - where.x, now.y - where.y);
        if (row.knocked) {
            EXPECT_NEAR(moved, 50, 1.5) << row.still;
        } else {
            EXPECT_EQ(moved, 0) << row.still;
        }
    }
}

TEST_F(SwatStatesTest, AGoneTargetFailsTheStepOnce)
{
    // The target can vanish in either state, and both have to notice it; the waiting state is
    // entered by hand to skip the misses that normally lead there.
    for (int state : {eStateSwatting, eStateMayEndSwatting}) {
        NewPet(0);
        PlaceToy(XPoint(0, 300));
        pet->SwatSprite1(toy.get());
        if (state == eStateMayEndSwatting) pet->NewState(eStateMayEndSwatting);
        ASSERT_EQ(pet->GetCurrentState(), state);
        toy.reset();
        // Cue and finish come together, so a strike, a next swat and a wait would all have their
        // chance. Five frames also show that the failure is not reported again.
        for (int i = 0; i < 5; ++i) Frame(7, true);
        EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"}) << state;
        EXPECT_EQ(pet->GetCurrentState(), 0) << state;
    }
    NewPet(0);
    pet->SwatSprite1(nullptr);
    Frame(7, true);
    EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"});
}

// Within reach but never faced: without a limit the two states hand the pet to each other for ever.
TEST_F(SwatStatesTest, ATargetNeverFacedEndsTheSwattingWithOneFailureAtTheRoundLimit)
{
    struct Row {
        int energy, limit;
    };
    // The limit grows with energy as 10 plus three tenths of it: 50 gives 10 + 15 = 25.
    for (const Row& row : {Row{0, 10}, Row{50, 25}, Row{100, 40}}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            platform::GlobalRandom().Seed(seed);
            NewPet(0);
            pet->drives[eBioEnergy].SetVal(row.energy);
            PlaceToy(XPoint(0, 0));
            // Facing 5 is outside zero to three, so no strike is judged and there is neither hit
            // nor miss, while the toy within reach keeps calling the pet back from its wait.
            pet->facing = 5;
            ASSERT_EQ(swatting::RoundLimit(*pet), row.limit);
            // The second command goes to the same pet, which must go back and forth again and end
            // with one failure of its own.
            for (int command = 0; command < 2; ++command) {
                pet->goals->calls.clear();
                pet->switches.clear();
                pet->SwatSprite1(toy.get());
                int frames = 0;
                // The bound of 2000 frames turns an endless exchange between the states into a
                // failed check instead of a hang.
                for (; frames < 2000 && pet->GetCurrentState() != 0; ++frames) Frame(7, true);
                EXPECT_EQ(pet->GetCurrentState(), 0) << row.energy << " seed " << seed;
                EXPECT_LE(pet->mSwat.rounds, row.limit + 1);
                EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"}) << row.energy << " seed " << seed;
                EXPECT_TRUE(SwitchedTo(eStateMayEndSwatting)) << "the series went back and forth";
                for (int i = 0; i < 20; ++i) Frame(7, true);
                EXPECT_EQ(Calls().size(), 1u) << "nothing more is reported";
            }
        }
    }
}

TEST_F(SwatStatesTest, TheSwatFollowsSpeciesHeightPawAndMode)
{
    struct Row {
        int chrz, height, mode, left, right;
    };
    // For the cat the mode picks another pair of actions at heights 2 and 3, and heights 4 and 5
    // use one action for both paws. The dog rows at heights 1 and 2 give the same pair in modes 1
    // and 2.
    const Row rows[] = {{0, 1, 1, 91, 92},   {0, 2, 1, 75, 79},   {0, 2, 2, 84, 89},   {0, 3, 1, 74, 78},
                        {0, 3, 2, 82, 87},   {0, 4, 1, 98, 98},   {0, 5, 2, 101, 101}, {0, 6, 1, 83, 88},
                        {1, 1, 1, 311, 312}, {1, 2, 2, 311, 312}, {1, 3, 1, 569, 572}, {1, 8, 1, 569, 572}};
    for (const Row& row : rows)
        for (int paw : {0, 1}) {
            NewPet(row.chrz);
            PlaceToy(XPoint(0, 300));
            pet->height = row.height;
            pet->SwatSprite1(toy.get());
            // Paw and mode are set after the command, which makes its own choice, and before the
            // finished frame, which plays the swat from them.
            pet->mSwat.paw = paw;
            pet->mSwat.mode = row.mode;
            Frame(-1, true);
            std::string expected = row.chrz == 0 ? "C" : "D";
            expected += std::to_string(paw == 0 ? row.left : row.right);
            EXPECT_TRUE(pet->Logged(expected)) << expected;
            // At this height the row starts in mode 1, so the swat itself must have changed it to
            // 2.
            if (row.chrz == 0 && row.height == 6) {
                EXPECT_EQ(pet->mSwat.mode, 2);
            }
        }
}

TEST_F(SwatStatesTest, TheWaitAfterASeriesFollowsSpeciesHeightAndPaw)
{
    struct Row {
        int chrz, height, paw, wait;
    };
    const Row rows[] = {{0, 1, 0, 22}, {0, 3, 0, 293}, {0, 5, 1, 296},  {0, 7, 0, 63},
                        {0, 8, 1, 63}, {1, 1, 0, 872}, {1, 8, 1, 873}};
    for (const Row& row : rows) {
        NewPet(row.chrz);
        PlaceToy(XPoint(0, 300));
        pet->SwatSprite1(toy.get());
        pet->mSwat.height = row.height;
        pet->mSwat.paw = row.paw;
        pet->mSwat.mode = 1;
        // With nothing finished, entering the state does not yet take the next wait; after the log
        // is cleared, the finished frame plays it alone, so the whole log can be compared.
        pet->finished = false;
        pet->NewState(eStateMayEndSwatting);
        pet->log.clear();
        Frame(-1, true);
        std::string expected = row.chrz == 0 ? "C" : "D";
        expected += std::to_string(row.wait);
        EXPECT_EQ(pet->log, std::vector<std::string>{expected});
    }
}

TEST_F(SwatStatesTest, AWaitingPetGoesBackToSwattingWhenTheTargetComesWithinReach)
{
    PlaceToy(XPoint(0, 300));
    pet->SwatSprite1(toy.get());
    pet->mSwat.height = 1;
    pet->finished = false;
    pet->NewState(eStateMayEndSwatting);
    EXPECT_FALSE(pet->mBouts.started) << "out of reach when the wait began";
    Frame();
    EXPECT_EQ(pet->GetCurrentState(), eStateMayEndSwatting);
    PlaceToy(XPoint(0, 0));
    pet->switches.clear();
    Frame();
    // The action was still running in this frame, so the pet breaks off its wait as soon as the
    // target is near instead of playing it out.
    EXPECT_EQ(pet->switches, std::vector<int>{eStateSwatting});
    EXPECT_TRUE(pet->Logged("reset1"));
}

TEST_F(SwatStatesTest, AWaitingPetGivesUpAfterItsLimitOfWaitsWhenTheTargetStaysAway)
{
    PlaceToy(XPoint(0, 300));
    pet->SwatSprite1(toy.get());
    // Height 1 gives the cat the wait "C22", which is the entry counted below.
    pet->mSwat.height = 1;
    pet->finished = false;
    pet->NewState(eStateMayEndSwatting);
    // Energy 50: five waits, then the sixth finish gives up.
    for (int i = 0; i < 5; ++i) Frame(-1, true);
    EXPECT_EQ(pet->Count("C22"), 5);
    EXPECT_TRUE(Calls().empty());
    Frame(-1, true);
    EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"});
}

} // namespace
} // namespace behaviourtest
