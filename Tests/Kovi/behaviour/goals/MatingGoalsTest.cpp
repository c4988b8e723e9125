// The courtship, mating and mothering goals: who may mate, the roles of two pets running the same pair goal, the
// greetings' actions and meeting distances, and what a parent's tending asks of its plan. Plans are stood in for.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/MatingGoals.h"
#include "Kovi/behaviour/goals/MotheringGoals.h"
#include "Kovi/world/CursorSprite.h"

#include <map>

namespace behaviourtest {
namespace {

// A pet of breeding age whose kind is set by two separate flags, so that a test can also make one
// that is neither cat nor dog. It starts as a cat.
class MatingGoalsMatePet : public MeetPet {
public:
    explicit MatingGoalsMatePet(int16_t id) : MeetPet(id) {}
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool GetIsMauk() const override { return cat; }
    bool GetIsRuvo() const override { return dog; }
    bool cat = true;
    bool dog = false;
};

class MatingGoalsTest : public MeetingTest {
protected:
    // Runs the goal's filter and returns its weight, where 0 means not proposed. The targets are
    // wrapped in local smart pointers because the filter takes them by reference, and what it
    // writes to them and to the parameters is dropped.
    int Ask(int goal, PetSprite& pet, VrelSprite* t2, int event, GoalSearchContext context = eSearchEvent,
            VrelSprite* t1 = nullptr, int* priorityOut = nullptr)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        if (priorityOut) *priorityOut = priority;
        return weight;
    }
};

TEST_F(MatingGoalsTest, MatingIsProposedOnlyToAFreeFertileCatOrDogWithTheUserAround)
{
    struct Row {
        const char* what;
        // Changes one thing about a pet that would otherwise be accepted, so a refusal can be
        // traced to that one condition.
        std::function<void(MatingGoalsMatePet&)> setUp;
        // The limit itself is still accepted and one frame more is refused, which pins the
        // comparison to "at most".
        int handStill;
        int affinity;
        bool wanted;
    };
    const Row rows[] = {
        {"a fond cat", [](MatingGoalsMatePet&) {}, 0, 4, true},
        {"a dog", [](MatingGoalsMatePet& p) { p.cat = false, p.dog = true; }, 0, 4, true},
        {"the hand still for ten minutes", [](MatingGoalsMatePet&) {}, mating::kMostHandStillFrames, 4, true},
        {"the hand still for longer", [](MatingGoalsMatePet&) {}, mating::kMostHandStillFrames + 1, 4, false},
        {"neutered", [](MatingGoalsMatePet& p) { p.record.isNeutered = 1; }, 0, 4, false},
        {"paired", [](MatingGoalsMatePet& p) { p.SetDependentID(9); }, 0, 4, false},
        {"the host", [](MatingGoalsMatePet& p) { p.SetHostCharacter(true); }, 0, 4, false},
        {"neither cat nor dog", [](MatingGoalsMatePet& p) { p.cat = false; }, 0, 4, false},
        {"only fond", [](MatingGoalsMatePet&) {}, 0, 3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new hand for each row, so that the still time set for one row does not reach the next.
        CursorSprite hand;
        hand.InitCursorSprite(60);
        hand.mStillFrames = r.handStill;
        MatingGoalsMatePet pet(1), other(2);
        // Each pet is told about the other at the same level, so the result does not depend on
        // whose side the filter looks at.
        pet.Know(other, 2, r.affinity);
        other.Know(pet, 2, r.affinity);
        // Runs last, so that the row's change is not overwritten by the preparation above.
        r.setUp(pet);
        const int weight = Ask(eGoalMate, pet, &other, 19);
        EXPECT_EQ(weight > 0, r.wanted) << weight;
        if (r.wanted) {
            // Having no remainder shows that the factor was applied, without repeating how the
            // desire itself is worked out.
            EXPECT_EQ(weight % mating::kMateWeightFactor, 0) << "twenty times the meeting's desire";
        }
        // The hand is destroyed at the end of this pass, and the static pointer must not be left
        // pointing at it.
        VrelSprite::s_CursorSprite = nullptr;
    }
}

TEST_F(MatingGoalsTest, TheGreetingsAcceptFondPetsAndTheGazeSharesTheEyeBattersRange)
{
    struct Row {
        int goal;
        int level;
        bool wanted;
    };
    // The accepted levels form bands: 2 to 3 for the greetings, 1 to 3 for the gaze and 4 for
    // mating. The rows sit at the edges of the bands, where a wrong comparison would show.
    const Row rows[] = {
        {eGoalLickNoses, 1, false}, {eGoalLickNoses, 2, true},   {eGoalLickNoses, 3, true},
        {eGoalLickNoses, 4, false}, {eGoalLoveEyes, 2, true},    {eGoalLoveEyes, 4, false},
        {eGoalLookAtLover, 1, true}, {eGoalLookAtLover, 3, true}, {eGoalLookAtLover, 4, false},
        {eGoalMate, 3, false},      {eGoalMate, 4, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.goal << " at level " << r.level);
        MatingGoalsMatePet pet(1), other(2);
        pet.Know(other, 2, r.level);
        other.Know(pet, 2, r.level);
        EXPECT_EQ(Ask(r.goal, pet, &other, 19) > 0, r.wanted);
    }
}

TEST_F(MatingGoalsTest, TwoPetsRunningTheSamePairGoalAsLeadersEndInOppositeRoles)
{
    struct Row {
        int goal;
        int plan;
        bool replaceable;
    } const rows[] = {{eGoalMate, ePlanMate, false}, {eGoalLookAtLover, ePlanLookAtLover, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.goal);
        MatingGoalsMatePet a(1), b(2);
        // Both goals ask for the lead with a first parameter of 1. They are put on the pets' own
        // stacks, because the second pet has to find the first one's goal there to know that the
        // lead is taken.
        a.Goals().AddGoal(GoalToken(r.goal, 98, nullptr, &b, 1, 0, 0));
        GoalToken& first = a.Goals().GetGoal(0);
        // The order matters: this goal is dispatched while the other pet has none, so it keeps the
        // lead. Dispatching b first would swap the roles.
        SBehaviorRegistry::DispatchGoal(a, first, r.goal);
        b.Goals().AddGoal(GoalToken(r.goal, 98, nullptr, &a, 1, 0, 0));
        GoalToken& second = b.Goals().GetGoal(0);
        SBehaviorRegistry::DispatchGoal(b, second, r.goal);
        EXPECT_EQ(first.plan.kind, r.plan);
        EXPECT_EQ(second.plan.kind, r.plan);
        EXPECT_EQ(first.plan.parameters[0], 1) << "the first keeps the lead";
        // The goal asked for 1 and the plan got 0, so the role was settled during dispatch and not
        // copied from the goal.
        EXPECT_EQ(second.plan.parameters[0], 0) << "the second follows";
        EXPECT_EQ(first.replace, r.replaceable);

        // A plan result ends the goal.
        for (GoalStatus status : {eGoalPlanSucceeded, eGoalPlanFailed}) {
            // This token is not on any stack. Setting its status by hand delivers the plan's
            // result without running a plan.
            GoalToken token(r.goal, 98, nullptr, &b, 0, 0, 0);
            token.status = status;
            SBehaviorRegistry::DispatchGoal(a, token, r.goal);
            EXPECT_EQ(token.status, eGoalFinished);
        }
    }
    // A mate goal with no role given (the prototype's first parameter) leads.
    EXPECT_EQ(SBehaviorRegistry::GetGoal(eGoalMate)->GetParameter(0), 1);
}

TEST_F(MatingGoalsTest, TheGreetingsMeetAtTheirOwnDistanceAndPlayTheirOwnPair)
{
    struct Row {
        int goal;
        int meet;
        int first, second;
    } const rows[] = {{eGoalLickNoses, 0, 309, 310}, {eGoalLoveEyes, 20, 329, 330}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.goal);
        MatingGoalsMatePet a(1), b(2);
        // A new token starts at the approach stage, where the plan brings the pets face to face.
        // The distance to meet at is that plan's third parameter.
        GoalToken approach(r.goal, 98, nullptr, &b, 1, -1, -1);
        SBehaviorRegistry::DispatchGoal(a, approach, r.goal);
        EXPECT_EQ(approach.plan.kind, ePlanGetFaceToFace);
        EXPECT_EQ(approach.plan.parameters[2], r.meet);

        GoalToken met(r.goal, 98, nullptr, &b, 1, -1, -1);
        // Setting this value to 1 puts the goal past the approach, so the stage that plays the
        // pair can be tested without having the pets walk.
        met.goalValue1 = 1;
        SBehaviorRegistry::DispatchGoal(a, met, r.goal);
        EXPECT_EQ(met.plan.kind, ePlanMaltoscript);
        EXPECT_EQ(met.plan.parameters[0], r.first);
        EXPECT_EQ(met.plan.parameters[1], r.second);
    }
}

// ---- Mothering ----

TEST_F(MatingGoalsTest, TendingIsRefusedWithoutAYoungPetToTend)
{
    struct Row {
        const char* what;
        // The id the mother is paired with. The pets made below have ids 1 and 2, so 77 matches
        // neither of them, and -1 stands for no pairing.
        int16_t paired;
        GoalSearchContext context;
        bool firstTarget;
    } const rows[] = {
        {"paired with nobody", -1, eSearchIdling, false},
        {"paired with a pet not on the stage", 77, eSearchIdling, false},
        {"after an event", 77, eSearchEvent, false},
        {"a first target of the caller's", 77, eSearchIdling, true},
    };
    GoalToy bone(300, "bone");
    // Tending and grooming must refuse in the same situations, so both goals go through the same
    // rows.
    for (int goal : {int(eGoalMothering), int(eGoalMotheringGroom)})
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << goal << ": " << r.what);
            MatingGoalsMatePet mother(1), young(2);
            mother.SetDependentID(r.paired);
            EXPECT_EQ(Ask(goal, mother, nullptr, 0, r.context, r.firstTarget ? &bone : nullptr), 0);
        }
}

TEST_F(MatingGoalsTest, TendingNuzzlesAtTheNoseOrFlankAndGroomingAlwaysAtTheFlank)
{
    MatingGoalsMatePet mother(1), young(2);
    std::map<int, int> placements;
    // The placement is drawn anew at each dispatch, so many fresh tokens are needed to see both
    // values and how often each comes up.
    for (int i = 0; i < 1000; ++i) {
        GoalToken token(eGoalMothering, 98, nullptr, &young, -1, -1, -1);
        SBehaviorRegistry::DispatchGoal(mother, token, eGoalMothering);
        // The parameters checked next mean something else under another plan, so the test stops if
        // the kind is wrong.
        ASSERT_EQ(token.plan.kind, ePlanMothering);
        EXPECT_EQ(token.plan.parameters[1], 432);
        EXPECT_EQ(token.plan.target2.get(), &young);
        EXPECT_TRUE(token.replace);
        ++placements[token.plan.parameters[0]];
    }
    // Checked before the lookups below, since operator[] on a map adds a missing key with a count
    // of 0.
    ASSERT_EQ(placements.size(), 2u);
    // The nose is placement 0 and the flank -2. An even split of 1000 gives about 500 each with a
    // standard deviation near 16, so 70 is more than four deviations.
    EXPECT_NEAR(placements[0], 500, 70);
    EXPECT_NEAR(placements[-2], 500, 70);

    GoalToken groom(eGoalMotheringGroom, 98, nullptr, &young, -1, -1, -1);
    SBehaviorRegistry::DispatchGoal(mother, groom, eGoalMotheringGroom);
    EXPECT_EQ(groom.plan.kind, ePlanMothering);
    // Grooming shares the tending plan but fixes the placement at the flank and plays action 433
    // in place of 432.
    EXPECT_EQ(groom.plan.parameters[0], -2);
    EXPECT_EQ(groom.plan.parameters[1], 433);
}

} // namespace
} // namespace behaviourtest
