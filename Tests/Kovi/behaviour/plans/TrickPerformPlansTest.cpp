// The trick performances stepped in the harness: what each set-up reports for where its object lies, and how each
// trick is done: the bounce that completes on a toy that will not be docked and gives up after a few refused docks,
// the turn skipped near the wanted angle, the wall walked to or turned to, the fetch that drops only what it still
// carries, the balance on ball 20.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/TrickPerformPlans.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/world/CursorSprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

// A pet that answers the trick plans' questions from plain fields. Commands do not change its
// place or its angle, so a plan that looks again after a walk or a turn sees the same values as
// before.
class Trainee : public GoalPet {
public:
    Trainee() { InitPetSprite_SetUtilitySprites(); }
    // Both finders give the same `found`, so a test sets one field whichever trick it runs; null
    // means that nothing suitable is about.
    VrelSprite* FindABouncyBallishProp() override { return found; }
    VrelSprite* FindAFetchProp() override { return found; }
    // The null check comes first because `holding` is often null too, and two nulls would
    // otherwise count as attached.
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == holding; }
    // True for the pet's own hold as well as another's, so a plan has to ask about attachment too
    // before it can tell that somebody else has the toy.
    bool IsSpriteBeingHeldByAPetOrMouse1(VrelSprite* sprite) const override
    {
        return sprite && (sprite == holding || sprite == takenByAnother);
    }
    bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const override { return sprite && sprite == inHand; }
    int GetSpriteRotation1(VrelSprite*) const override { return rotation; }
    XPoint GetSpriteLocation1(VrelSprite*) override { return at; }
    // Notes the ball asked for and marks the sprite as held before the base does the attaching, so
    // the plan's later questions about attachment get a yes.
    void AttachSprite(VrelSprite* sprite, int ball, E3DToyAttach how, int second, VrelSprite* other, bool keep,
                      EStackMode stack) override
    {
        attachedAt = ball;
        holding = sprite;
        GoalPet::AttachSprite(sprite, ball, how, second, other, keep, stack);
    }

    VrelSprite* found = nullptr;
    VrelSprite* holding = nullptr;
    VrelSprite* inHand = nullptr;
    // Set to show the toy in some other pet's keeping: it counts as held, but not as attached to
    // this one.
    VrelSprite* takenByAnother = nullptr;
    int rotation = 0;
    XPoint at{500, 600};
    // Stays at -1 until something is attached, so an attach that never happened cannot pass for a
    // valid ball.
    int attachedAt = -1;
};

// Runs one trick plan at a time with the cursor as the user's hand.
class TrickPerformPlansTest : public GoalTest, protected PlanRunner {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
        // The window is global and 1000 wide here, which puts the right wall at a round number for
        // the slide. TearDown restores 1024 by 768 for the tests that follow.
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1000, 700);
    }
    void TearDown() override
    {
        commands.reset();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        GoalTest::TearDown();
    }
    // Runs a trick plan with (parameter, object, mode) on the pet, the treat or the trick sprite as target1.
    void RunTrick(Trainee& pet, int plan, VrelSprite* target1, std::array<int, 3> parameters, int frames = 200,
                  std::function<void(int)> each = {})
    {
        // The cursor is the second target in each run, so a trick that brings something to the
        // user has somewhere to go.
        RunPlanOn(pet, plan, target1, &cursor, parameters, frames, {}, each);
    }
    // Keeps what stands before the bracket: "Loco(500,600)" becomes "Loco". A command without a
    // bracket is kept whole, because substr then runs to the end.
    std::vector<std::string> Names(Trainee& pet)
    {
        std::vector<std::string> names;
        for (const std::string& said : Said(pet)) names.push_back(said.substr(0, said.find('(')));
        return names;
    }
    bool SaidAny(Trainee& pet, const std::string& command)
    {
        return std::find(Said(pet).begin(), Said(pet).end(), command) != Said(pet).end();
    }

    CursorSprite cursor;
    GoalToy treat{300, "treat"};
    GoalToy ball{301, "ball"};
};

constexpr int kSetUp = TrickPerformPlan::kSetUpMode, kPerform = TrickPerformPlan::kPerformMode;

// A set-up only looks: it finds the object, notes it on the pet as the trick sprite and reports
// where it stands, so that the perform run can be given the right sprite later.
TEST_F(TrickPerformPlansTest, EachSetUpReportsWhatItsObjectNeedsAndKeepsItAsTheTrickSprite)
{
    enum Where { kLoose, kBoxed, kInMouth };
    // A boxed object reports 1 for the three tricks that find their own. The bounce reports 3 for
    // a loose toy where fetch and balance report 2, since the bounce goes to the toy and does not
    // need it in the mouth.
    const struct {
        int plan;
        Where where;
        int report;
    } rows[] = {
        {ePlanTrickFetchSprite, kLoose, 2},         {ePlanTrickFetchSprite, kBoxed, 1},
        {ePlanTrickFetchSprite, kInMouth, 3},       {ePlanTrickToyBalance, kLoose, 2},
        {ePlanTrickToyBalance, kBoxed, 1},          {ePlanTrickToyBalance, kInMouth, 3},
        {ePlanTrickBounceOnSprite, kLoose, 3},      {ePlanTrickBounceOnSprite, kBoxed, 1},
        {ePlanTrickPerformLeftOrRight, kLoose, 3},  {ePlanTrickPerformMetascript, kLoose, 3},
        {ePlanTrickSlideOnWall, kLoose, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "plan " << row.plan << " object " << row.where);
        Trainee pet;
        pet.found = &ball;
        pet.inContainer = row.where == kBoxed;
        pet.holding = row.where == kInMouth ? &ball : nullptr;
        // The middle parameter names a wanted type of sprite; -1 leaves the choice to the pet's
        // finder.
        RunTrick(pet, row.plan, &treat, {7, -1, kSetUp});
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // The report comes back in the slot that carried the mode, so the mode is overwritten once
        // the set-up has run.
        EXPECT_EQ(endedParameters[2], row.report);
        // These tricks keep what the finder gave them. The others have no object of their own and
        // keep the first target, the treat.
        const bool ownObject = row.plan == ePlanTrickFetchSprite || row.plan == ePlanTrickToyBalance ||
                               row.plan == ePlanTrickBounceOnSprite;
        EXPECT_EQ(pet.mTrickSprite.get(), ownObject ? static_cast<VrelSprite*>(&ball) : &treat);
        EXPECT_TRUE(Said(pet).empty()) << "a set-up does nothing but look";
    }
}

// There are two separate ways to find nothing, and in both the set-up must fail instead of
// reporting a place for a missing object.
TEST_F(TrickPerformPlansTest, ASetUpWithNoObjectFoundOrNoSpriteOfTheWantedTypeFails)
{
    for (const int plan : {ePlanTrickBounceOnSprite, ePlanTrickFetchSprite, ePlanTrickToyBalance}) {
        SCOPED_TRACE(plan);
        Trainee pet;
        RunTrick(pet, plan, &treat, {7, -1, kSetUp});
        EXPECT_EQ(ended, eGoalPlanFailed) << "the finder found nothing";
        // The finder would succeed this time. A type number asks for that type alone, so the
        // failed search must not fall back on the ball.
        Trainee other;
        other.found = &ball;
        RunTrick(other, plan, &treat, {7, 0x7abc, kSetUp});
        EXPECT_EQ(ended, eGoalPlanFailed) << "no sprite on the stage has that type number";
    }
}

// A refused dock has two outcomes, chosen by the toy's adjective 8: at 100 the bounce counts as
// done, while 99 and 0 lead to more tries and then to failure. The pair 99 and 100 pins the limit.
TEST_F(TrickPerformPlansTest, ABounceWhoseDockFailsCompletesOnAToyThatIsNeverDockedAndElseTriesAgainAFewTimes)
{
    scripts["SkidorJumpDock"] = {1, ePlanStepFailed};
    for (const int adjective8 : {100, 99, 0}) {
        SCOPED_TRACE(adjective8);
        Trainee pet;
        // The ball is shared by all the runs of this test, so the value is set anew before each
        // and once more after the loop.
        ball.SetAdjValue(EAdj(8), adjective8);
        RunTrick(pet, ePlanTrickBounceOnSprite, &ball, {561, -1, kPerform}, 200);
        const std::vector<std::string> names = Names(pet);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "Loco") << "perform mode starts with the walk";
        // The bounce itself is never performed after a refused dock, not even where the plan ends
        // in success.
        EXPECT_FALSE(SaidAny(pet, "Act(561)"));
        if (adjective8 == 100) {
            EXPECT_EQ(ended, eGoalPlanSucceeded);
        } else {
            // A dock refused from where the walk ends is refused there again: walking back for ever was a loop.
            EXPECT_EQ(ended, eGoalPlanFailed) << "the pet gives the bounce up";
            // Each refused dock is preceded by one walk, so both commands are given equally often,
            // and the plan's own limit says how often.
            EXPECT_EQ(std::count(names.begin(), names.end(), "Loco"), PlanTrickBounceOnSprite::kMostFailedDocks);
            EXPECT_EQ(std::count(names.begin(), names.end(), "SkidorJumpDock"),
                      PlanTrickBounceOnSprite::kMostFailedDocks);
        }
    }
    // With the script gone the dock succeeds. The adjective is 0, one of the values that failed
    // above, so it plays no part once the dock works.
    scripts.clear();
    Trainee pet;
    ball.SetAdjValue(EAdj(8), 0);
    RunTrick(pet, ePlanTrickBounceOnSprite, &ball, {561, -1, kPerform});
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(Names(pet), (std::vector<std::string>{"Loco", "SkidorJumpDock", "Act"}));
    EXPECT_TRUE(SaidAny(pet, "Act(561)"));
}

TEST_F(TrickPerformPlansTest, TheBounceJumpsAtWhereItsObjectStandsNotWhereAnEarlierDockAimed)
{
    // The jump aims at the dock's target point, which an earlier dock left behind: on the Kitchen's basket the
    // pet's ball landed far from it and the basket refused the jump every time.
    Trainee pet;
    pet.at = XPoint(430, 610);
    // Set far from where the object stands, so that a stale aim cannot pass for the right one.
    pet.Perception().ledges.targetPoint = XPoint(120, 380);
    std::vector<XPoint> aims;
    // The target point is read at the moment the jump is commanded; reading it after the run would
    // show only what it was at the end.
    onCommand = [&](const std::string& command) {
        if (command.rfind("SkidorJumpDock", 0) == 0) aims.push_back(pet.Perception().ledges.targetPoint);
    };
    RunTrick(pet, ePlanTrickBounceOnSprite, &ball, {561, -1, kPerform});
    onCommand = {};
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    // Also requires a single jump, as a second one would add another point to the list.
    EXPECT_EQ(aims, std::vector<XPoint>{XPoint(430, 610)});
}

// The test is on the shortest way round. The last row shows it: on a circle of 256 units 120 and
// -120 are 16 apart, not 240, so the pet does not turn.
TEST_F(TrickPerformPlansTest, TheLeftOrRightTrickTurnsFirstOnlyWhenSeventeenOrMoreOffTheWantedAngle)
{
    const struct {
        int rotation, wanted;
        bool turns;
    } rows[] = {{0, 16, false}, {0, -16, false}, {0, 17, true}, {60, 64, false}, {0, 64, true}, {120, -120, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rotation << " to " << row.wanted);
        Trainee pet;
        pet.rotation = row.rotation;
        // For this plan the first parameter is the act to perform and the second the wanted angle,
        // where other tricks have a type number.
        RunTrick(pet, ePlanTrickPerformLeftOrRight, &treat, {553, row.wanted, kPerform});
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // A turn only comes before the act and never replaces it.
        const std::vector<std::string> expected =
            row.turns ? std::vector<std::string>{"BounceToRotation", "Act"} : std::vector<std::string>{"Act"};
        EXPECT_EQ(Names(pet), expected);
        EXPECT_TRUE(SaidAny(pet, "Act(553)"));
    }
}

// Two decisions are tested apart: whether the pet is too far from the wall and must walk, and
// whether it faces the wall well enough to jump.
TEST_F(TrickPerformPlansTest, TheWallSlideWalksToAFarWallTurnsWhenNotFacingAndThenJumps)
{
    // Made only to read the margin, which the rows need before their own pets exist.
    Trainee probe;
    const int d = probe.GetInternals().edgeMarginX;
    // With a margin of 40 the left wall counts as near up to x = 80, and 140 needs a walk. The
    // left wall lies at angle 64: facing 20 is 44 off and will do, facing 0 is 64 off and needs a
    // turn. The right wall mirrors both, at 1000 - 80 and -64.
    const struct {
        int wall, x, rotation;
        std::vector<std::string> commands;
    } rows[] = {
        // Left wall, far: walk first; our stub keeps facing ahead, so the pet turns before it jumps.
        {3, 2 * d + 60, 0, {"Loco", "BounceToRotation", "PrepareForJump"}},
        {3, 2 * d + 60, 64, {"Loco", "PrepareForJump"}},
        // Near the left wall: no walk; facing it within 50, straight to the jump.
        {3, 2 * d, 20, {"PrepareForJump"}},
        {3, 2 * d, 0, {"BounceToRotation", "PrepareForJump"}},
        {4, 1000 - 2 * d, -64, {"PrepareForJump"}},
        {4, 1000 - 2 * d - 60, -64, {"Loco", "PrepareForJump"}},
        // Straight ahead, and any other wish: the facing wall.
        {1, 500, 0, {"PrepareForJump"}},
        {1, 500, 60, {"BounceToRotation", "PrepareForJump"}},
        {0, d, 64, {"PrepareForJump"}},
        {0, 500, 90, {"BounceToRotation", "PrepareForJump"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "wall " << row.wall << " x " << row.x << " facing " << row.rotation);
        Trainee pet;
        pet.at = XPoint(row.x, 600);
        pet.rotation = row.rotation;
        RunTrick(pet, ePlanTrickSlideOnWall, &treat, {row.wall, -1, kPerform});
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(Names(pet), row.commands);
        // The walk to the left wall stops at the edge of the near range and keeps the pet's own
        // height: from x = 140 to (80, 600) with a margin of 40. For the right wall only the order
        // of the commands is checked.
        if (row.wall == 3 && row.x > 2 * d) {
            EXPECT_EQ(Said(pet).front(), "Loco(" + std::to_string(2 * d) + ",600)");
        }
    }
}

// Losing the toy on the way is no failure by itself: the pet still goes to the hand and the plan
// succeeds, but there is nothing to drop.
TEST_F(TrickPerformPlansTest, TheFetchBringsTheObjectToTheHandAndDropsItOnlyIfStillCarried)
{
    for (const bool carried : {true, false}) {
        SCOPED_TRACE(carried);
        Trainee pet;
        pet.holding = carried ? &ball : nullptr;
        RunTrick(pet, ePlanTrickFetchSprite, &ball, {-1, -1, kPerform});
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_FALSE(Said(pet).empty());
        const std::vector<std::string> expected =
            carried ? std::vector<std::string>{"Loco", "DropSprite"} : std::vector<std::string>{"Loco"};
        EXPECT_EQ(Names(pet), expected);
    }
    // The hand takes it on the way: the trick is off.
    Trainee pet;
    pet.holding = &ball;
    // The walk lasts 20 frames, so the hand's grab at frame 5 falls in the middle of it. `holding`
    // is left as it was, so the hand's hold alone must end the plan.
    scripts["Loco"] = {20, ePlanStepSucceeded};
    RunTrick(pet, ePlanTrickFetchSprite, &ball, {-1, -1, kPerform}, 200, [&](int frame) {
        if (frame == 5) pet.inHand = &ball;
    });
    EXPECT_EQ(ended, eGoalPlanFailed);
}

// The pet begins with nothing in its mouth; the plan itself attaches the ball before it performs
// the act.
TEST_F(TrickPerformPlansTest, TheBalancePutsTheToyOnBallTwentyAndFailsWhenAnotherTakesIt)
{
    Trainee pet;
    RunTrick(pet, ePlanTrickToyBalance, &ball, {562, -1, kPerform});
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    // The plan's constant is a ball number common to the pets, and the attach gets this pet's own
    // number for it, so the expected value goes through the same mapping.
    EXPECT_EQ(pet.attachedAt, pet.MapFromUBall(UBall(PlanTrickToyBalance::kBalanceBall)));
    EXPECT_EQ(Said(pet), (std::vector<std::string>{"Act(562)"}));

    Trainee other;
    scripts["Act"] = {20, ePlanStepSucceeded};
    RunTrick(other, ePlanTrickToyBalance, &ball, {562, -1, kPerform}, 200, [&](int frame) {
        // Both fields change together: the toy has left this pet and is still held, which can only
        // mean that another has it. The act runs for 20 frames, so this happens while the pet is
        // balancing.
        if (frame == 5) {
            other.holding = nullptr;
            other.takenByAnother = &ball;
        }
    });
    EXPECT_EQ(ended, eGoalPlanFailed);
}

} // namespace
} // namespace behaviourtest
