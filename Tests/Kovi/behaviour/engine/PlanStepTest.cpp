/*
 * Checks a single plan update: which step index the plan is run with, what index and status the
 * token is left with, and how the step and plan clocks count. The installed plan only records the
 * index it gets, so what changes in the token comes from the goal manager. Most tests pass a token
 * of their own straight to the manager; one goes through a running goal to show that reports and
 * plan ends take effect within the call. Indices are four times the step plus the phase: enter 0,
 * run 1, success 2, failure 3.
 */
#include "../GoalTestSupport.h"

namespace behaviourtest {
namespace {

class PlanStepTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        InstallPlan(ePlanPlayFetch, [this](CharacterSprite&, PlanToken& token) { entered.push_back(token.stepIndex); });
    }
    PlanToken Token(PlanStepIndex index, PlanStatus status, PlanStepIndex goTo = -1)
    {
        PlanToken token(ePlanPlayFetch, nullptr, nullptr, -1, -1, -1);
        token.stepIndex = index;
        token.status = status;
        token.goToStep = goTo;
        // The step starts with 30 updates on its clock, so a count that carries on (31) can be
        // told from one that was reset (0 or 1).
        token.stepUpdates = 30;
        token.stepSeconds = 1;
        return token;
    }
    std::vector<int> entered;
};

TEST_F(PlanStepTest, EachUpdateAppliesTheReportedStatusRunsThePlanOnceAndMovesAnEnteredStepToRun)
{
    using Act = std::function<void(GoalManager&, PlanToken&)>;
    const Act update = [](GoalManager& goals, PlanToken& token) { goals.UpdatePlan(token); };
    struct Case {
        const char* what;
        PlanStepIndex index;
        PlanStatus status;
        PlanStepIndex goTo;
        Act act;
        std::vector<int> ran;
        PlanStepIndex after;
        PlanStatus statusAfter;
        int stepUpdates; // from 30 before
    };
    // Index 9 is step 2 in its run phase (2 * 4 + 1). Success runs 10 and failure 11; advancing
    // from 10 enters step 3 at 12 and leaves 13, its run phase. Entering another step resets the
    // clock: it reads 0 after an advance, and 1 after SetupGoToStep, whose own update is counted
    // after the reset. Moves made by MoveToPhase and AdvanceToNextStep do not run the plan, so
    // nothing is recorded for them.
    const Case cases[] = {
        {"a fresh token enters step 0", -1, ePlanStart, -1, update, {0}, 1, ePlanStart, 31},
        {"still at status 0 it enters step 0 anew", 1, ePlanStart, -1, update, {0}, 1, ePlanStart, 31},
        {"running stays", 5, ePlanRunning, -1, update, {5}, 5, ePlanRunning, 31},
        {"a success runs the success phase", 9, ePlanStepSucceeded, -1, update, {10}, 10, ePlanStepSucceeded, 31},
        {"a failure runs the failure phase", 9, ePlanStepFailed, -1, update, {11}, 11, ePlanStepFailed, 31},
        {"advance enters the next step", 10, ePlanAdvance, -1, update, {12}, 13, ePlanRunning, 0},
        {"resume re-enters the step", 6, ePlanGoToStep, -1, update, {4}, 5, ePlanRunning, 31},
        {"resume at a set step", 5, ePlanGoToStep, 8, update, {8}, 9, ePlanRunning, 0},
        {"a jump within the step", 5, ePlanRunning, -1,
         [](GoalManager& goals, PlanToken& token) { goals.SetupGoToStep(token, 7); }, {4}, 5, ePlanRunning, 31},
        {"a jump to another step", 5, ePlanRunning, -1,
         [](GoalManager& goals, PlanToken& token) { goals.SetupGoToStep(token, 8); }, {8}, 9, ePlanRunning, 1},
        {"moving to a phase before the start", -1, ePlanStart, -1,
         [](GoalManager& goals, PlanToken& token) { goals.MoveToPhase(token, eStepFailure); }, {}, 3, ePlanStart,
         30},
        {"moving to a phase", 9, ePlanRunning, -1,
         [](GoalManager& goals, PlanToken& token) { goals.MoveToPhase(token, eStepSuccess); }, {}, 10, ePlanRunning,
         30},
        {"advancing by hand", 6, ePlanRunning, -1,
         [](GoalManager& goals, PlanToken& token) { goals.AdvanceToNextStep(token); }, {}, 8, ePlanRunning, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoalPet pet;
        PlanToken token = Token(c.index, c.status, c.goTo);
        entered.clear();
        c.act(pet.Goals(), token);
        EXPECT_EQ(entered, c.ran);
        EXPECT_EQ(token.stepIndex, c.after);
        EXPECT_EQ(token.status, c.statusAfter);
        EXPECT_EQ(token.stepUpdates, c.stepUpdates);
        // An advance clears the go-to step; a resume keeps it.
        EXPECT_EQ(token.goToStep, c.goTo);
    }
}

TEST_F(PlanStepTest, TwentyUpdatesMakeASecondOfThePlanAndOfTheStep)
{
    GoalPet pet;
    PlanToken token(ePlanPlayFetch, nullptr, nullptr, -1, -1, -1);
    for (int i = 1; i <= 20; ++i) {
        SetFrame(uint32_t(i));
        pet.Goals().UpdatePlan(token);
        EXPECT_EQ(token.planUpdates, i);
        // Integer division: 0 for updates 1 to 19, and 1 at the twentieth.
        EXPECT_EQ(token.stepSeconds, i / 20);
    }
    EXPECT_EQ(token.stepSeconds, 1);
    EXPECT_EQ(token.planSeconds, 1);
    // A new step starts its own clock from zero while the plan's clock runs on.
    pet.Goals().AdvanceToNextStep(token);
    EXPECT_EQ(token.stepSeconds, 0);
    EXPECT_EQ(token.planSeconds, 1);
}

TEST_F(PlanStepTest, APlanThatNeverLeavesStatusZeroIsTracedAfterAHundredEntries)
{
    GoalPet pet;
    PlanToken token(ePlanPlayFetch, nullptr, nullptr, -1, -1, -1);
    // The plan never changes its status, so each update enters step 0 again. 99 entries stay
    // silent and the hundredth is traced.
    for (int i = 1; i <= 99; ++i) {
        SetFrame(uint32_t(i));
        pet.Goals().UpdatePlan(token);
    }
    EXPECT_FALSE(Traced("never left status 0"));
    SetFrame(100);
    pet.Goals().UpdatePlan(token);
    EXPECT_TRUE(Traced("## WARNING: plan " + std::to_string(ePlanPlayFetch) +
                       " entered step 0 100 times in a row: it never left status 0"));
    EXPECT_EQ(entered, std::vector<int>(100, 0));

    // A plan that moves on starts the count again.
    traced.clear();
    token.status = ePlanRunning;
    // One update with another status breaks the row, so the 99 entries that follow again stay one
    // short of the warning.
    pet.Goals().UpdatePlan(token);
    token.status = ePlanStart;
    for (int i = 0; i < 99; ++i) {
        SetFrame(uint32_t(200 + i));
        pet.Goals().UpdatePlan(token);
    }
    EXPECT_FALSE(Traced("never left status 0"));
}

TEST_F(PlanStepTest, StepReportsAndPlanEndsReachTheRunningGoalWithinTheCall)
{
    std::vector<int> goalStatuses;
    InstallGoal(eGoalIdle, [&goalStatuses](CharacterSprite&, GoalToken& token) {
        goalStatuses.push_back(token.status);
        if (token.status == eGoalNew) {
            token.plan.kind = ePlanPlayFetch;
            // Execute does nothing when the plan ends, so the goal stays in slot 0 and one token
            // can take both a failure and a success below.
            token.status = eGoalRunning;
        }
    });
    GoalPet pet;
    GoalManager& goals = pet.Goals();
    goals.SetGoalProcessing(true);
    goals.AddGoal(MakeGoal(eGoalIdle, 80));
    EXPECT_EQ(entered, (std::vector<int>{0}));

    struct Case {
        std::function<void()> report;
        std::vector<int> ran;
        PlanStepIndex after;
    };
    // The cases share one token and build on each other, so their order matters. From index 1,
    // running stays at 1, success gives 2, advance enters 4 and leaves 5, failure gives 7, and
    // go-to-step enters step 1 again at 4.
    const Case cases[] = {
        {[&] { goals.SetPlanStepStatus(ePlanRunning); }, {1}, 1},
        {[&] { goals.SetPlanStepStatus(ePlanStepSucceeded); }, {2}, 2},
        {[&] { goals.SetPlanStepStatus(ePlanAdvance); }, {4}, 5},
        {[&] { goals.SetPlanStepStatus(ePlanStepFailed); }, {7}, 7},
        {[&] { goals.SetPlanStepStatus(ePlanGoToStep); }, {4}, 5},
    };
    for (const Case& c : cases) {
        entered.clear();
        c.report();
        EXPECT_EQ(entered, c.ran);
        EXPECT_EQ(goals.GetGoal(0).plan.stepIndex, c.after);
    }

    // Ending the plan cleans up and hands the goal back to its Execute, which keeps it here.
    const int cleanUps = pet.cleanUps;
    goalStatuses.clear();
    // Each end of a plan must call Execute exactly once and clean up once, before the call
    // returns.
    goals.PlanFailure();
    EXPECT_EQ(goalStatuses, (std::vector<int>{eGoalPlanFailed}));
    EXPECT_EQ(pet.cleanUps, cleanUps + 1);
    goals.PlanSuccess();
    EXPECT_EQ(goalStatuses, (std::vector<int>{eGoalPlanFailed, eGoalPlanSucceeded}));
    EXPECT_EQ(pet.cleanUps, cleanUps + 2);
}

TEST_F(PlanStepTest, APlanStepChangeIsTracedWithItsIndexAndStatus)
{
    std::vector<std::string> lines;
    BehaviorTrace::SetSink([&lines](const std::string& line) { lines.push_back(line); });
    GoalPet pet;
    PlanToken token(ePlanPlayFetch, nullptr, nullptr, -1, -1, -1);
    SetFrame(5);
    pet.Goals().UpdatePlan(token);
    token.status = ePlanRunning;
    pet.Goals().UpdatePlan(token);
    token.status = ePlanStepFailed;
    pet.Goals().UpdatePlan(token);
    const std::string fetch = std::to_string(ePlanPlayFetch);
    // Three updates give two lines: the entry at index 0 with status 0, and the failure phase at
    // index 3 with status 4. The running update between them writes nothing. Each line starts with
    // the frame, 5, and ends with the plan's name.
    EXPECT_EQ(lines, (std::vector<std::string>{"5 7 plan " + fetch + " 0 0 # playFetch",
                                               "5 7 plan " + fetch + " 3 4 # playFetch"}));
}

} // namespace
} // namespace behaviourtest
