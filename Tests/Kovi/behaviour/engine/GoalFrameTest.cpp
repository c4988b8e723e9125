/*
 * Checks what surrounds a goal's own code: the flags of the registered goals, the gates those
 * flags open for paired, newborn and infant pets, the mapping at dispatch, the pause after a goal
 * and the letting go of what a pet holds. The number sets at the top are the expected flag table.
 * GatePet and PausePet answer from plain fields that a test sets first, and QueueRecorder takes
 * the place of the pet's goal manager, so a pause can be caught before it reaches the stack.
 * PauseGoalTest lends its own toy to the shared VrelSprite::s_CursorSprite for the length of a
 * test.
 */
#include "../GoalTestSupport.h"

#include "Kovi/behaviour/goals/PlaceholderGoals.h"
#include "Kovi/toys/EmptySprite.h"

#include <map>
#include <set>

namespace behaviourtest {
namespace {

// The flags each goal class's constructor sets, goal numbers per flag as the goal descriptions list them.
// Every goal passes keep-when-interrupted to the base; these clear it again.
const std::set<int> kKeepCleared = {1, 8, 18, 24, 31, 40, 43, 47, 51, 65, 66, 67, 68, 92, 94, 95};
// Being listed here and in the sets below means the flag is set, the reverse of kKeepCleared: goal
// 2 must answer true to GetAlignmentGoal, while goal 1 must answer false to
// GetKeepWhenInterrupted.
const std::set<int> kAlignment = {2,  4,  6,  7,  10, 11, 13, 14, 16, 19, 20, 21, 30, 33, 39, 44, 49, 53,
                                  56, 58, 59, 60, 63, 64, 66, 69, 71, 74, 80, 82, 84, 89, 93, 97, 101, 103, 106};
const std::set<int> kNoPauseBefore = {2, 4, 6, 20, 30, 33, 39, 44, 49, 53, 56, 64, 71, 84, 89};
const std::set<int> kBlocksSearch = {5, 10, 25, 33, 35, 36, 54, 56, 71, 85, 88};
// 27 as well: the fierce infant is only ever proposed for a paired pet.
const std::set<int> kAllowWhenPaired = {3,  4,  6,  10, 20, 23, 27, 29, 33, 35, 37, 38, 39, 43, 44, 49, 52,
                                        53, 58, 59, 62, 66, 72, 74, 86, 89, 94, 95, 98};
// Goal 98 is in the paired and infant sets too, so no gate case bars it. Goal 63 is not in the
// paired set, so a paired newborn is barred from it although a free newborn is not.
const std::set<int> kAllowNewborn = {63, 98};
const std::set<int> kAllowInfant = {23, 27, 28, 33, 35, 43, 44, 70, 73, 86, 89, 90, 95, 98, 104, 105};

class GoalGateTest : public GoalTest {};

// Compares in both directions: a goal that carries a flag without being listed fails just as one
// that is listed and lacks it. A goal whose flags change must therefore be moved in the sets above
// as well.
TEST_F(GoalGateTest, EveryRegisteredGoalCarriesTheFlagsOfItsClass)
{
    ASSERT_EQ(SBehaviorRegistry::GetGoalCount(), int(ePetGoalCount));
    for (int n = 0; n < ePetGoalCount; ++n) {
        SCOPED_TRACE("goal " + std::to_string(n));
        const Goal* goal = SBehaviorRegistry::GetGoal(n);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->GetAlignmentGoal(), kAlignment.count(n) == 1);
        EXPECT_EQ(goal->GetNoPauseBefore(), kNoPauseBefore.count(n) == 1);
        // The set names the goals that clear the flag, hence the comparison with 0 where the other
        // flags compare with 1.
        EXPECT_EQ(goal->GetKeepWhenInterrupted(), kKeepCleared.count(n) == 0);
        EXPECT_EQ(goal->GetBlocksGoalSearch(), kBlocksSearch.count(n) == 1);
        EXPECT_FALSE(goal->GetFlag(Goal::kFifthFlag));
        EXPECT_EQ(goal->GetAllowWhenPaired(), kAllowWhenPaired.count(n) == 1);
        EXPECT_EQ(goal->GetAllowNewborn(), kAllowNewborn.count(n) == 1);
        EXPECT_EQ(goal->GetAllowInfant(), kAllowInfant.count(n) == 1);
        // The named accessors read the same eight flags as the numbered ones.
        for (int f = 0; f < Goal::kFlagCount; ++f) EXPECT_EQ(goal->GetFlag(f), ((goal->GetFlagMask() >> f) & 1u) == 1);
    }
}

// A pet whose age class and pairing the test sets.
class GatePet : public TestBreed<> {
public:
    // Both answers come straight from the fields, so the age in the pet's record plays no part and
    // a test can set either one by itself.
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsInfant() const override { return infant; }
    bool newborn = false;
    bool infant = false;
};

// The paired field is the other pet's number, with 65535 for none. SetDependentID takes it as an
// int16_t, where 65535 becomes -1, and GetPairedPetNumber has to give 65535 back.
struct GateCase {
    const char* what;
    uint16_t paired;
    bool newborn;
    bool infant;
};
const GateCase kGateCases[] = {
    {"a free adult", 65535, false, false},   {"paired with pet 12", 12, false, false},
    {"a newborn", 65535, true, false},       {"an infant", 65535, false, true},
    {"a paired newborn", 12, true, false},   {"a paired infant", 12, false, true},
};

// Works out the expected answer from the goal's flags: a condition that does not apply to the pet
// asks for nothing, and those that do apply must all be allowed. A paired newborn needs two flags,
// so goal 63 fails on the pairing and goal 98 passes.
bool GatesShouldPass(const Goal& goal, const GateCase& c)
{
    return (c.paired == 65535 || goal.GetAllowWhenPaired()) && (!c.newborn || goal.GetAllowNewborn()) &&
           (!c.infant || goal.GetAllowInfant());
}

TEST_F(GoalGateTest, TheGatesLetThroughOnlyWhatTheGoalsFlagsAllow)
{
    for (int n = 0; n < SBehaviorRegistry::GetGoalCount(); ++n) {
        const Goal& goal = *SBehaviorRegistry::GetGoal(n);
        for (const GateCase& c : kGateCases) {
            SCOPED_TRACE(std::string(c.what) + ", goal " + std::to_string(n));
            GatePet pet;
            pet.SetDependentID(int16_t(c.paired));
            pet.newborn = c.newborn;
            pet.infant = c.infant;
            // Confirms the trip through int16_t first; with a wrong pairing the gate result below
            // would prove nothing.
            EXPECT_EQ(pet.GetPairedPetNumber(), c.paired);
            EXPECT_EQ(goal.PassesFilterGates(pet), GatesShouldPass(goal, c));
        }
    }
}

TEST_F(GoalGateTest, AGoalWithItsOwnFilterProposesNothingThatItsGatesBar)
{
    // Built goals replace their placeholder rows; each one's Filter must answer 0 wherever the gates bar it.
    for (int n = 0; n < SBehaviorRegistry::GetGoalCount(); ++n) {
        Goal& goal = *SBehaviorRegistry::GetGoal(n);
        if (dynamic_cast<PlaceholderGoal*>(&goal)) continue;
        for (const GateCase& c : kGateCases) {
            // Where the gates are open the answer is the goal's own affair, so just the barred
            // cases are asked.
            if (GatesShouldPass(goal, c)) continue;
            SCOPED_TRACE(std::string(c.what) + ", goal " + std::to_string(n));
            GatePet pet;
            pet.SetDependentID(int16_t(c.paired));
            pet.newborn = c.newborn;
            pet.infant = c.infant;
            // A Filter may branch on the reason for the search, so the barred answer is checked
            // for all four contexts.
            for (GoalSearchContext context : {eSearchEvent, eSearchBiorhythm, eSearchPersonality, eSearchIdling}) {
                // Fresh arguments for each call, so that nothing a Filter leaves in them can carry
                // over to the next context.
                int priority = 0, p1 = -1, p2 = -1, p3 = -1;
                XTSmartPtr<VrelSprite> t1 = Get_EmptySprite(), t2 = Get_EmptySprite();
                EXPECT_EQ(goal.Filter(pet, context, EventName(0), priority, t1, t2, p1, p2, p3), 0);
            }
        }
    }
}

TEST_F(GoalGateTest, TheBaseFilterNeverProposesAndTheBaseExecuteFinishes)
{
    Goal base(20999, "base", true, kDefaultOwnerTag);
    GatePet pet;
    int priority = 0, p1 = -1, p2 = -1, p3 = -1;
    XTSmartPtr<VrelSprite> t1, t2;
    EXPECT_EQ(base.Filter(pet, eSearchIdling, EventName(0), priority, t1, t2, p1, p2, p3), 0);
    // The token names goal 43 although another goal gets it: the base Execute works on whatever
    // token it is handed. Marking it finished keeps a goal without an Execute from holding its
    // place on the stack.
    GoalToken token = MakeGoal(43, 75);
    base.Execute(pet, token);
    EXPECT_EQ(token.status, eGoalFinished);
    EXPECT_TRUE(Traced("has no Execute of its own"));
}

// A pet that swaps one goal and one plan for others, as a kind of pet could.
class MappingPet : public GoalPet {
public:
    PetGoalName MapGoal(PetGoalName goal) override { return goal == 43 ? PetGoalName(70) : goal; }
    PetPlanName MapPlan(PetPlanName plan) override { return plan == 53 ? PetPlanName(65) : plan; }
};

// The handlers record the number they were installed under, not the one in the token, so the list
// shows which goal and plan were really dispatched. The token asks for 43 and 53 both times;
// MappingPet must turn that into 70 and 65.
TEST_F(GoalGateTest, DispatchRunsTheMappedGoalAndPlanAndAPlainPetMapsNothing)
{
    std::vector<int> ran;
    InstallGoal(43, [&](CharacterSprite&, GoalToken&) { ran.push_back(43); });
    InstallGoal(70, [&](CharacterSprite&, GoalToken&) { ran.push_back(70); });
    InstallPlan(53, [&](CharacterSprite&, PlanToken&) { ran.push_back(53); });
    InstallPlan(65, [&](CharacterSprite&, PlanToken&) { ran.push_back(65); });
    GoalToken token = MakeGoal(43, 75);
    token.plan.kind = 53;

    GoalPet plain;
    plain.DispatchGoals(43, token);
    plain.DispatchPlans(token.plan);
    EXPECT_EQ(ran, (std::vector<int>{43, 53}));
    ran.clear();
    MappingPet mapping;
    mapping.DispatchGoals(43, token);
    mapping.DispatchPlans(token.plan);
    EXPECT_EQ(ran, (std::vector<int>{70, 65}));
}

// A goal manager that records the goals queued while the test listens, and otherwise stacks them.
class QueueRecorder : public GoalManager {
public:
    // While listening is set, a goal is noted and goes no further, so it neither starts nor moves
    // the stack. Goals that should really be waiting have to be added before the flag is set.
    void AddGoal(const GoalToken& goal) override
    {
        if (listening) queued.emplace_back(goal.kind, goal.priority);
        else GoalManager::AddGoal(goal);
    }
    bool listening = false;
    std::vector<std::pair<int, int>> queued;
};

// A pet for the pause after a goal: its age, what the user drags and how far, what it holds and at which ball.
class PausePet : public TestBreed<> {
public:
    static constexpr int kMouthBall = 42;
    // The manager is handed to the pet and the test never deletes it; the goals member is a plain
    // pointer for reaching the recorder's extra fields. InitGoalManager then ties the manager back
    // to this pet.
    PausePet()
    {
        SetSessionID(3);
        goals = new QueueRecorder;
        SetGoalManager(goals);
        goals->InitGoalManager(this);
    }
    bool GetIsNewborn() const override { return newborn; }
    VrelSprite* GetWhatThisSpriteIsHolding1(VrelSprite* sprite) const override
    {
        // Without the null check, a null sprite would equal an unset cursor and wrongly report the
        // dragged toy.
        return sprite && sprite == VrelSprite::s_CursorSprite.get() ? dragged : nullptr;
    }
    int GetDistanceToSprite1(VrelSprite*) const override { return distance; }
    // Ball 3 gives 42, the number a test passes to HoldAt for the mouth. Other balls are moved out
    // of the way, ball 7 to 107 for instance, so they cannot be mistaken for it.
    int MapFromUBall(UBall ball) override { return ball == 3 ? kMouthBall : 100 + int(ball); }
    ScriptSprite* GetControlSprite() override { return holding ? &held : nullptr; }
    // Counts the call and ends the hold, after which GetControlSprite answers null, as it would
    // for a pet with nothing in its grip.
    void DetachSprites(int, int) override
    {
        ++detached;
        holding = false;
    }
    void HoldAt(int ball)
    {
        holding = true;
        mHoldBall = ball;
    }

    QueueRecorder* goals;
    bool newborn = false;
    VrelSprite* dragged = nullptr;
    int distance = 1000;
    bool holding = false;
    TestBreed<> held;
    int detached = 0;
};

class PauseGoalTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The shared pointer now refers to a member of this fixture, so TearDown must clear it
        // before the fixture is destroyed.
        VrelSprite::s_CursorSprite = &cursor;
    }
    void TearDown() override
    {
        VrelSprite::s_CursorSprite = nullptr;
        GoalTest::TearDown();
    }
    GoalToy cursor{1, "cursor"};
    GoalToy toy{2, "toy"};
};

TEST_F(PauseGoalTest, APauseOrLookAroundFollowsAGoalUnlessSomethingSaysOtherwise)
{
    // The two rows for goal 70 mark the limit: at 97 a pause is still queued, at 98 the waiting
    // goal is urgent and follows at once.
    struct Case {
        const char* what;
        int finished;
        int next;          // -1: nothing waits
        int nextPriority;
        bool newborn;
        bool nextAboutCursor;
        bool queued;
    };
    const Case cases[] = {
        {"after a pause", eGoalPause, -1, 0, false, false, false},
        {"after a look-around", eGoalLookAroundAtToys, -1, 0, false, false, false},
        {"a newborn", 43, -1, 0, true, false, false},
        {"the next goal blocks the search", 43, eGoalSinkDrink, 75, false, false, false},
        {"the next goal is urgent (98)", 43, 70, 98, false, false, false},
        {"the next goal at 97", 43, 70, 97, false, false, true},
        {"nothing waits", 43, -1, 0, false, false, true},
        {"the next goal wants no pause before it", 43, eGoalBattEyes, 75, false, false, false},
        {"greeting the user follows at once", 43, eGoalGreetUser, 75, false, false, false},
        {"running away follows at once", 43, eGoalRunAwayFromSprite, 75, false, false, false},
        {"suckling follows at once", 43, eGoalSuckleSprite, 75, false, false, false},
        {"a tug follows at once", 43, eGoalTugOnSprite, 75, false, false, false},
        {"a stalk follows at once", 43, eGoalStalkAttackSprite, 75, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PausePet pet;
        pet.newborn = c.newborn;
        // Added while listening is still off, so it lands on the real stack, where
        // MaybeAddPauseGoal can find it as the next goal.
        if (c.next != -1) pet.goals->AddGoal(MakeGoal(c.next, c.nextPriority, c.nextAboutCursor ? &cursor : nullptr));
        pet.goals->listening = true;
        const bool added = pet.MaybeAddPauseGoal(c.finished);
        EXPECT_EQ(added, c.queued);
        ASSERT_EQ(pet.goals->queued.size(), c.queued ? 1u : 0u);
        // Which of the two follows is a random draw, so either is accepted, but each with its own
        // priority: 99 for the pause and 75 for the look-around.
        if (c.queued) {
            const auto [goal, priority] = pet.goals->queued[0];
            EXPECT_TRUE((goal == eGoalPause && priority == 99) || (goal == eGoalLookAroundAtToys && priority == 75))
                << goal << " at " << priority;
        }
    }
}

TEST_F(PauseGoalTest, OneInFiveIsALookAroundAndFourInFiveAPause)
{
    std::map<int, int> drawn;
    // With a share of 0.20, 2000 draws have a standard deviation of about 0.009, so the tolerance
    // of 0.03 lies more than three deviations out.
    const int runs = 2000;
    PausePet pet;
    pet.goals->listening = true;
    for (int i = 0; i < runs; ++i) {
        // Emptied each round so that entry 0 is this round's draw.
        pet.goals->queued.clear();
        ASSERT_TRUE(pet.MaybeAddPauseGoal(43));
        ++drawn[pet.goals->queued.at(0).first];
    }
    EXPECT_NEAR(double(drawn[eGoalLookAroundAtToys]) / runs, 0.20, 0.03);
    EXPECT_NEAR(double(drawn[eGoalPause]) / runs, 0.80, 0.03);
}

TEST_F(PauseGoalTest, WithTheUserInvolvedNineInTenGoOnWithoutAPause)
{
    struct Case {
        const char* what;
        bool nextAboutCursor;
        bool dragging;
        int distance;
        double paused;
    };
    // The pet's size is 70: dragging within 140 of it involves the user.
    const Case cases[] = {
        {"the next goal is about the cursor", true, false, 1000, 0.10},
        {"the user drags a toy near the pet", false, true, 139, 0.10},
        {"the user drags a toy far off", false, true, 140, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int runs = 2000;
        int paused = 0;
        PausePet pet;
        // Goal 70 at 60 is below the urgent limit and would not prevent a pause by itself, so the
        // drop to one in ten comes from its being about the cursor.
        if (c.nextAboutCursor) pet.goals->AddGoal(MakeGoal(70, 60, &cursor));
        if (c.dragging) pet.dragged = &toy;
        // The limit is twice the size of 70 and is exclusive: at 139 the user counts as involved,
        // at 140 no longer, and then a pause is added on every run.
        pet.distance = c.distance;
        pet.goals->listening = true;
        for (int i = 0; i < runs; ++i) paused += pet.MaybeAddPauseGoal(43);
        EXPECT_NEAR(double(paused) / runs, c.paused, 0.03);
    }
}

TEST_F(PauseGoalTest, WhatHangsAnywhereButTheMouthIsLetGoBeforeThePause)
{
    PausePet atMouth, atPaw;
    atMouth.HoldAt(PausePet::kMouthBall);
    atPaw.HoldAt(7);
    // Only the pause's own letting go is counted here, not the clean-up of the pause goal starting.
    atMouth.goals->listening = atPaw.goals->listening = true;
    atMouth.MaybeAddPauseGoal(43);
    atPaw.MaybeAddPauseGoal(43);
    EXPECT_EQ(atMouth.detached, 0);
    EXPECT_EQ(atPaw.detached, 1);
}

TEST_F(PauseGoalTest, CleanUpClearsTheLinksAndLetsGoOfTheMouthfulOnlyEarlyAndUnpaired)
{
    // Three conditions must hold together before the pet lets go: a countdown below 200, no paired
    // pet and a hold at the mouth. The first row meets them all and the others break one each.
    struct Case {
        const char* what;
        long goalCount; // the goal decision's countdown
        uint16_t paired;
        bool atMouth;
        int detached;
    };
    const Case cases[] = {
        {"counter 199", 199, 65535, true, 1},
        {"counter 200", 200, 65535, true, 0},
        {"paired", 10, 12, true, 0},
        {"held at a paw", 10, 65535, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PausePet pet;
        pet.Perception().decisionCountdown = int(c.goalCount);
        pet.SetDependentID(int16_t(c.paired));
        pet.HoldAt(c.atMouth ? PausePet::kMouthBall : 7);
        // Target, relation and hiding place are given values first so that their clearing shows.
        // They must be cleared in all four rows, whether or not the pet lets go.
        pet.SetTarget(&toy, 0);
        pet.Perception().hideBehind = &toy;
        pet.CleanUpAfterPreviousGoal();
        EXPECT_EQ(pet.detached, c.detached);
        EXPECT_EQ(pet.GetTarget(), nullptr);
        EXPECT_EQ(pet.GetTargetRelation(), -1);
        EXPECT_EQ(pet.Perception().hideBehind.get(), nullptr);
    }
}

TEST_F(PauseGoalTest, AStackEntryOfAnUnknownGoalIsNoGoalAtAll)
{
    PausePet pet;
    GatePet other;
    pet.goals->AddGoal(MakeGoal(70, 80, nullptr, &other));
    // Overwritten after the add because AddGoal refuses a number that is not registered. The
    // lookups below must notice that 500 has no goal behind it and behave as if nothing were
    // waiting.
    pet.goals->GetGoal(0).kind = 500;
    EXPECT_EQ(pet.GetActiveGoal(), nullptr);
    EXPECT_FALSE(other.IsPetInAnAlignmentGoal(&pet));
    pet.goals->listening = true;
    EXPECT_TRUE(pet.MaybeAddPauseGoal(43));
}

// A goal that picks a toy up with one plan and carries it off with the next keeps the toy in the mouth from the
// one plan to the other; the pet lets go once that goal ends, or when another goal takes the top.
TEST_F(PauseGoalTest, AGoalKeepsTheMouthfulBetweenItsPlansAndItIsLetGoWhenTheGoalEndsOrIsDisplaced)
{
    constexpr int kCarrying = 43, kOther = 70, kTake = 53, kCarry = 65;
    // A goal in two stages, with the stage kept in goalValue1 so that it survives a restart.
    // Coming in as new it picks kTake at stage 0 and kCarry at stage 1; success at stage 0
    // restarts it, and any other outcome than running ends it.
    InstallGoal(kCarrying, [](CharacterSprite& pet, GoalToken& token) {
        int& stage = token.goalValue1;
        if (token.status == eGoalNew) {
            token.plan.kind = stage == 0 ? kTake : kCarry;
        } else if (token.status == eGoalPlanSucceeded && stage == 0) {
            // Must be set before RestartGoal, since the goal chooses its plan by the stage when it
            // next comes in as new.
            stage = 1;
            static_cast<PetSprite&>(pet).GetGoalManager()->RestartGoal(token);
        } else if (token.status != eGoalRunning) {
            token.status = eGoalFinished;
        }
    });
    InstallGoal(kOther, RunsPlan(kTake));
    InstallPlan(kTake, [](CharacterSprite&, PlanToken&) {});
    InstallPlan(kCarry, [](CharacterSprite&, PlanToken&) {});

    struct Case {
        const char* what;
        std::function<void(GoalManager&)> then;
        int plan; // the carrying goal's plan afterwards, -1 when it no longer runs
        bool held;
    };
    const Case cases[] = {
        {"taken up: the goal goes on to carry it", [](GoalManager& g) { g.PlanSuccess(); }, kCarry, true},
        {"carried: the goal ends", [](GoalManager& g) { g.PlanSuccess(), g.PlanSuccess(); }, -1, false},
        {"carried and failed: the goal ends", [](GoalManager& g) { g.PlanSuccess(), g.PlanFailure(); }, -1, false},
        {"the taking fails: the goal ends", [](GoalManager& g) { g.PlanFailure(); }, -1, false},
        {"another goal takes the top while it carries",
         [](GoalManager& g) { g.PlanSuccess(), g.AddGoal(MakeGoal(kOther, 99)); }, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PausePet pet;
        // Turned on before the add, so that the goal starts and picks its first plan within
        // AddGoal.
        pet.goals->SetGoalProcessingFlag(true);
        Get_ShlGlobals()->mFrameCount = 1;
        pet.goals->AddGoal(MakeGoal(kCarrying, 75));
        ASSERT_EQ(pet.goals->GetGoal(0).plan.kind, kTake);
        // Stands in for the taking plan, whose body here is empty. It comes after the add because
        // starting a goal runs the clean-up, which can let go of a mouthful.
        pet.HoldAt(PausePet::kMouthBall);
        Get_ShlGlobals()->mFrameCount = 2;
        c.then(*pet.goals);
        const GoalToken* carrying = pet.goals->GetCurrentGoalOf(kCarrying, nullptr, nullptr, 0);
        // A displaced goal may still lie lower on the stack. Comparing with the active token makes
        // that count as no longer running.
        EXPECT_EQ(carrying && carrying == pet.goals->GetActiveGoalToken() ? carrying->plan.kind : -1, c.plan);
        EXPECT_EQ(pet.holding, c.held);
    }
}

} // namespace
} // namespace behaviourtest
