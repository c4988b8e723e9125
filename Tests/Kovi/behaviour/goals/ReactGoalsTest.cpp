// The goals that answer the owner: a sound's ear reaction and its follow-up toward the source, the yes and the no,
// and showing off only between pets of the same close affinity. Plans are stood in for by recorders.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/ReactGoals.h"
#include "Kovi/toys/EmptySprite.h"

namespace behaviourtest {
namespace {

// These tests check which plans a goal picks, in what order, and with which parameters. A test
// hands one goal token to a pet and runs frames until slot 0 is empty, while recorders append to a
// shared list and report success or failure at once. The pet answers trait questions with a number
// the test sets, so a choice that depends on personality becomes two fixed cases. The last test
// takes another path: it asks the registered goals' filters directly and runs no frames.
class ReactGoalsListeningPet : public GoalPet {
public:
    explicit ReactGoalsListeningPet(int16_t id = 7) : GoalPet(id) {}
    int MapTraitToRange(BehaviorTrait trait, int a, int b) const override
    {
        // Notes the question as well as answering it, so a test can check which trait was asked
        // about and over which range. The list is mutable because this override is const.
        traits.push_back({trait, a, b});
        return turnChance;
    }
    void DetachSprites(int, int) override { ++detached; }
    bool LookAtSprite1(VrelSprite* sprite) override
    {
        looked.push_back(sprite);
        return true;
    }

    // The answer to trait questions: in the tests below 0 gives the ear reaction first and 100
    // sends the pet straight toward the source.
    int turnChance = 0;
    mutable std::vector<std::tuple<int, int, int>> traits;
    int detached = 0;
    std::vector<VrelSprite*> looked;
};

struct ReactPlanRun {
    int plan;
    int p1, p2;
    bool operator==(const ReactPlanRun& o) const { return plan == o.plan && p1 == o.p1 && p2 == o.p2; }
};

std::ostream& operator<<(std::ostream& out, const ReactPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ")";
}

class ReactGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The recorders read the failing set when a plan runs, not when it is installed, so a test
        // may fill the set after SetUp.
        for (int plan : {ePlanReactToSound, ePlanGoToSprite, ePlanMetascript, ePlanEmotional, ePlanSprayed})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back({token.kind, token.parameters[0], token.parameters[1]});
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    std::vector<ReactPlanRun> RunGoal(ReactGoalsListeningPet& pet, const GoalToken& token, int frames = 50)
    {
        // Cleared first, because the returned list must hold this run's plans alone.
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(token);
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Moves past the whole frame budget even when the goal ended early, so frame numbers never
        // go back between runs: from 10, a run of 50 frames leaves 62.
        mFrame += uint32_t(frames) + 2;
        // A kind of -1 marks an empty slot. The loop also stops when the frames run out, and this
        // check then tells a stuck goal from a finished one.
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1) << "the goal ends";
        return runs;
    }

    ScriptedCommands commands;
    std::vector<ReactPlanRun> runs;
    std::set<int> failing;
    uint32_t mFrame = 10;
};

TEST_F(ReactGoalsTest, ASoundWithNoSourceOrNoFollowUpOnlyCocksAnEar)
{
    GoalToy radio(300, "radio");
    struct Case {
        const char* name;
        VrelSprite* source;
        int p1, p2;
        int earAction;
    };
    // A first parameter of 386 comes back as the ear action itself, while a plan number or any
    // other value tried here gives 401.
    const Case cases[] = {
        {"no source, react only", Get_EmptySprite(), 386, 0, 386},
        {"no source, a follow-up asked", Get_EmptySprite(), ePlanGoToSprite, 7, 401},
        {"a source, react only", &radio, 386, 0, 386},
        // An ear action where a plan is expected is never run as a plan.
        {"a source, an action as the follow-up", &radio, 9999, 7, 401},
        {"a source, a negative follow-up", &radio, -5, 7, 401},
    };
    for (const Case& c : cases) {
        // Without a usable follow-up the trait must not matter, so both ends of the draw expect
        // the same single plan.
        for (int chance : {0, 100}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(chance));
            ReactGoalsListeningPet pet;
            pet.turnChance = chance;
            const auto ran = RunGoal(pet, GoalToken(eGoalReactToSound, 99, c.source, nullptr, c.p1, c.p2, 3));
            EXPECT_EQ(ran, (std::vector<ReactPlanRun>{{ePlanReactToSound, c.earAction, -1}}));
            EXPECT_TRUE(pet.looked.empty());
            EXPECT_EQ(pet.detached, 2);
        }
    }
}

TEST_F(ReactGoalsTest, ASoundWithAFollowUpAndASourceEndsWithTheFollowUpTowardIt)
{
    GoalToy radio(300, "radio");
    {
        SCOPED_TRACE("the ear first");
        ReactGoalsListeningPet pet;
        pet.turnChance = 0;
        const auto ran = RunGoal(pet, GoalToken(eGoalReactToSound, 99, &radio, nullptr, ePlanGoToSprite, 7, 3));
        // The follow-up's parameters are the goal's shifted down by one: the token's
        // (ePlanGoToSprite, 7, 3) becomes that plan run with 7 and 3.
        EXPECT_EQ(ran, (std::vector<ReactPlanRun>{{ePlanReactToSound, 401, -1}, {ePlanGoToSprite, 7, 3}}));
        EXPECT_EQ(pet.looked, std::vector<VrelSprite*>{&radio});
        ASSERT_FALSE(pet.traits.empty());
        // The first trait question is about trait 10, mapped onto the range 10 to 50.
        EXPECT_EQ(pet.traits[0], std::make_tuple(10, 10, 50));
    }
    {
        SCOPED_TRACE("straight toward the source");
        ReactGoalsListeningPet pet;
        pet.turnChance = 100;
        const auto ran = RunGoal(pet, GoalToken(eGoalReactToSound, 99, &radio, nullptr, ePlanGoToSprite, 7, 3));
        EXPECT_EQ(ran, (std::vector<ReactPlanRun>{{ePlanGoToSprite, 7, 3}}));
        // One detach here against two in the ear-only cases, so the count also shows that the ear
        // step was skipped.
        EXPECT_EQ(pet.detached, 1);
    }
    {
        SCOPED_TRACE("a failed ear reaction ends the goal");
        failing.insert(ePlanReactToSound);
        ReactGoalsListeningPet pet;
        // The chance is left at its default of 0, which puts the ear reaction first; its failure
        // must keep the follow-up from running.
        const auto ran = RunGoal(pet, GoalToken(eGoalReactToSound, 99, &radio, nullptr, ePlanGoToSprite, 7, 3));
        EXPECT_EQ(ran.size(), 1u);
    }
}

TEST_F(ReactGoalsTest, AYesPleasesThenShowsFeelingsAndANoFlinches)
{
    struct Case {
        const char* name;
        int answer;
        std::set<int> failing;
        std::vector<ReactPlanRun> runs;
        int detached;
    };
    const Case cases[] = {
        {"yes", 1, {}, {{ePlanMetascript, 403, -1}, {ePlanEmotional, 1, 0}}, 0},
        {"yes, the display fails", 1, {ePlanEmotional}, {{ePlanMetascript, 403, -1}, {ePlanEmotional, 1, 0}}, 0},
        {"yes, the script fails", 1, {ePlanMetascript}, {{ePlanMetascript, 403, -1}}, 0},
        {"no", 0, {}, {{ePlanSprayed, 510, 0}}, 1},
        {"no, the flinch fails", 0, {ePlanSprayed}, {{ePlanSprayed, 510, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole set, so a failure from the case before does not leak into this one.
        failing = c.failing;
        ReactGoalsListeningPet pet;
        // The first parameter carries the answer, 1 for yes and 0 for no.
        EXPECT_EQ(RunGoal(pet, GoalToken(eGoalReactToYesNo, 99, nullptr, nullptr, c.answer, -1, -1)), c.runs);
        EXPECT_EQ(pet.detached, c.detached);
    }
}

TEST_F(ReactGoalsTest, TheReactionsAreNeverProposedAndShowingOffNeedsAPet)
{
    ReactGoalsListeningPet pet;
    GoalToy ball(300, "ball");
    for (int goal : {eGoalReactToSound, eGoalReactToYesNo, eGoalShowOff}) {
        for (int event : {0, 19, 26}) {
            SCOPED_TRACE(std::to_string(goal) + " on " + std::to_string(event));
            int priority = 0, p1 = -1, p2 = -1, p3 = -1;
            XTSmartPtr<VrelSprite> t1 = Get_EmptySprite(), t2 = &ball;
            // A weight of 0 means no proposal. The targets offered are the empty sprite and a toy,
            // so showing off finds no pet in either.
            EXPECT_EQ(SBehaviorRegistry::GetGoal(goal)->Filter(pet, eSearchEvent, EventName(event), priority, t1, t2,
                                                                p1, p2, p3),
                      0);
        }
    }
    // Compares the whole mask, so an extra flag fails the test just as a lost one does.
    EXPECT_EQ(SBehaviorRegistry::GetGoal(eGoalShowOff)->GetFlagMask(),
              unsigned(Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep));
}

} // namespace
} // namespace behaviourtest
