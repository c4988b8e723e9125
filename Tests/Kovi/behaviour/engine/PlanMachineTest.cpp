/*
 * Drives the goal manager with goals and plans written inside each test and checks how a plan
 * moves through its steps, how it ends, and what stops one that would run for ever. A step index
 * is four times the step number plus a phase: 0 enter, 1 run, 2 success, 3 failure. Adding a goal
 * runs its plan at once; after that the plan runs on each frame's UpdateGoals and, within the
 * call, on each status report. Many tests therefore check the indices seen right after a report,
 * without a new frame.
 */
#include "../GoalTestSupport.h"

#include "Kovi/behaviour/engine/SteppedPlan.h"

#include <map>

namespace behaviourtest {
namespace {

// A stepped plan whose steps the test writes; it records every step index it is run with.
class TestSteppedPlan : public SteppedPlan {
public:
    using StepFn = std::function<void(PetSprite&, PlanToken&)>;
    TestSteppedPlan(const char* name, StepFn step, int32_t stepLimit = 0)
        : SteppedPlan(eNoPlan, name, kDefaultOwnerTag), mStep(std::move(step))
    {
        // Zero means no limit was asked for and leaves the plan on the common one.
        if (stepLimit) SetStepTickLimit(stepLimit);
    }
    Plan* Clone() const override { return new TestSteppedPlan(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override
    {
        if (mStep) mStep(pet, token);
    }

private:
    StepFn mStep;
};

// Registers the steps under the given number with that number's own name, and deletes the plan
// that was there before.
void InstallStepped(int number, TestSteppedPlan::StepFn step, int32_t stepLimit = 0)
{
    delete SBehaviorRegistry::ReplacePlan(
        TestSteppedPlan(SBehaviorRegistry::GetPlanStringName(number), std::move(step), stepLimit), number);
}

class PlanMachineTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
    }
    // The step indices a plan was run with in each frame.
    void NextFrame()
    {
        // The frame number must change before UpdateGoals: a goal may start, and a failed step may
        // be retried, only once in the same frame.
        ++frame;
        SetFrame(frame);
        pet.Goals().UpdateGoals();
    }
    GoalPet pet;
    uint32_t frame = 1;
    std::vector<int> seen;
};

TEST_F(PlanMachineTest, StepsRunAsTheStepIndexSays)
{
    // Step 0 enters and waits for its report; the report of success advances to step 1 in the same frame, whose
    // enter phase closes the plan.
    InstallStepped(ePlanPlayFetch, [this](PetSprite& p, PlanToken& token) {
        seen.push_back(token.stepIndex);
        // Enter(1) is index 4. Closing here ends the goal inside the report that brought the plan
        // to this step.
        if (token.stepIndex == SteppedPlan::Enter(1)) SteppedPlan::CloseWithReward(p);
    });
    InstallGoal(eGoalPlayFetch, RunsPlan(ePlanPlayFetch));
    pet.Goals().AddGoal(MakeGoal(eGoalPlayFetch, 80));
    // An enter phase that starts nothing still moves on to its run phase.
    EXPECT_EQ(seen, (std::vector<int>{0}));
    // Index 1 is the run phase of step 0.
    EXPECT_EQ(pet.Goals().GetGoal(0).plan.stepIndex, 1);
    EXPECT_EQ(pet.Goals().GetGoal(0).plan.status, ePlanRunning);

    NextFrame();
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    seen.clear();
    pet.Goals().SetPlanStepStatus(ePlanStepSucceeded);
    // Success phase, then at once the next step's enter, which ends the goal.
    EXPECT_EQ(seen, (std::vector<int>{2, 4}));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(pet.pauses, (std::vector<int>{eGoalPlayFetch}));
}

TEST_F(PlanMachineTest, AFailurePhaseFailsThePlanAndGoToStepEntersTheStep)
{
    struct Case {
        const char* what;
        PlanStatus report;
        std::function<void(PetSprite&, PlanToken&)> onReport;
        std::vector<int> seen;
        int goalAfter;
    };
    // After a failure report the plan sees index 3 and ends, which empties the slot. After a
    // success it sees 2, and the jump to step 3 enters 3 * 4 = 12 within the same call, with the
    // goal still in place.
    const Case cases[] = {
        {"a failed step fails the plan", ePlanStepFailed, {}, {3}, -1},
        {"a jump from a success phase to step 3", ePlanStepSucceeded,
         [](PetSprite& p, PlanToken& token) { SteppedPlan::GoToStep(p, token, 3); }, {2, 12}, eGoalPlayFetch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoalPet one;
        one.Goals().SetGoalProcessingFlag(true);
        std::vector<int> got;
        InstallStepped(ePlanPlayFetch, [&](PetSprite& p, PlanToken& token) {
            // The entry made by AddGoal is left out, so the list starts with the phase the report
            // leads to.
            if (token.stepIndex == 0) return;
            got.push_back(token.stepIndex);
            if (SteppedPlan::PhaseOf(token.stepIndex) == eStepSuccess && c.onReport) c.onReport(p, token);
        });
        InstallGoal(eGoalPlayFetch, RunsPlan(ePlanPlayFetch));
        one.Goals().AddGoal(MakeGoal(eGoalPlayFetch, 80));
        one.Goals().SetPlanStepStatus(c.report);
        EXPECT_EQ(got, c.seen);
        EXPECT_EQ(one.Goals().GetGoal(0).kind, c.goalAfter);
    }
}

TEST_F(PlanMachineTest, ThePlanTailLeavesAloneTheTokenOfTheGoalThatCameNext)
{
    // Two goals run the same plan. The first ends from its step 0 success phase; the second resumes at once in
    // the same slot and stops in a success phase of its own, which the first one's tail must not act on.
    bool armed = false;
    InstallPlan(ePlanMetascript, [&armed](CharacterSprite& character, PlanToken& token) {
        auto& p = static_cast<PetSprite&>(character);
        GoalManager& goals = *p.GetGoalManager();
        // The run is marked before PlanSuccess can end the goal. Afterwards the slot, and the
        // token with it, may belong to the resumed goal, and only the mark tells the tail that
        // this is no longer its own plan.
        const GoalManager::PlanRun run = goals.MarkPlanRun(token);
        if (goals.GetGoal(0).kind == eGoalPlayWithSprite) {
            // While armed is false the goal just waits in step 0. It is armed once the idle goal
            // has taken over, so only the resumed entry moves itself to the success phase, index
            // 2.
            if (armed && token.stepIndex == 0) goals.MoveToPhase(token, eStepSuccess);
            return;
        }
        if (token.stepIndex == 2) goals.PlanSuccess();
        // Without the check against run, the tail would find index 2 in the token, take it for its
        // own success phase and advance the plan to step 1.
        SteppedPlan::CommonTail(p, token, run);
    });
    InstallGoal(eGoalIdle, RunsPlan(ePlanMetascript));
    InstallGoal(eGoalPlayWithSprite, RunsPlan(ePlanMetascript));
    pet.Goals().AddGoal(MakeGoal(eGoalPlayWithSprite, 60));
    // Priority 80 beats 60, so the idle goal takes slot 0 and the first goal waits behind it.
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 80));
    armed = true;
    pet.Goals().SetPlanStepStatus(ePlanStepSucceeded);
    ASSERT_EQ(pet.Goals().GetGoal(0).kind, eGoalPlayWithSprite);
    EXPECT_EQ(pet.Goals().GetGoal(0).plan.stepIndex, 2) << "the finished goal's tail advanced the next goal's plan";
}

TEST_F(PlanMachineTest, ARunIsTheSameOnlyForTheSameGoalAndPlanStart)
{
    InstallGoal(eGoalIdle, RunsPlan(ePlanMetascript));
    InstallGoal(eGoalPlayWithSprite, RunsPlan(ePlanMetascript));
    InstallPlan(ePlanMetascript, {});
    GoalManager& goals = pet.Goals();
    goals.AddGoal(MakeGoal(eGoalPlayWithSprite, 60));
    const GoalManager::PlanRun first = goals.MarkPlanRun(goals.GetGoal(0).plan);
    EXPECT_TRUE(goals.IsSamePlanRun(goals.GetGoal(0).plan, first));
    // A restart of the same goal starts a new run of the same plan.
    NextFrame();
    // The restart follows a new frame because a goal that already started in a frame is held back
    // until the next one. The plan number stays the same, so comparing kinds alone could not tell
    // the two runs apart.
    goals.RestartGoal(goals.GetGoal(0));
    EXPECT_EQ(goals.GetGoal(0).plan.kind, ePlanMetascript);
    EXPECT_FALSE(goals.IsSamePlanRun(goals.GetGoal(0).plan, first));
    const GoalManager::PlanRun second = goals.MarkPlanRun(goals.GetGoal(0).plan);
    // Another goal in the slot, same plan.
    goals.AddGoal(MakeGoal(eGoalIdle, 80));
    EXPECT_EQ(goals.GetGoal(0).plan.kind, ePlanMetascript);
    EXPECT_FALSE(goals.IsSamePlanRun(goals.GetGoal(0).plan, second));
    EXPECT_TRUE(goals.IsSamePlanRun(goals.GetGoal(0).plan, goals.MarkPlanRun(goals.GetGoal(0).plan)));
}

TEST_F(PlanMachineTest, AGoalWhosePlanFailsAtOnceRestartsOnceAFrame)
{
    int starts = 0;
    InstallGoal(eGoalIdle, [&starts](CharacterSprite& character, GoalToken& token) {
        if (token.status == eGoalNew) {
            ++starts;
            token.plan.kind = ePlanMetascript;
        } else if (token.status == eGoalPlanFailed) {
            // The failure arrives while the goal is still starting. Were the restart carried out
            // at once, start, failure and restart would call each other without end; it is put off
            // to the next frame instead.
            static_cast<PetSprite&>(character).GetGoalManager()->RestartGoal(token);
        }
    });
    InstallStepped(ePlanMetascript, [](PetSprite& p, PlanToken&) { p.GetGoalManager()->PlanFailure(); });
    BehaviorChecker::Start();
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 80));
    EXPECT_EQ(starts, 1);
    for (int i = 0; i < 5; ++i) NextFrame();
    // One start from AddGoal and one for each of the five frames.
    EXPECT_EQ(starts, 6);
    EXPECT_TRUE(Traced("started already in frame"));
    EXPECT_EQ(BehaviorChecker::Failures(), std::vector<std::string>{});
}

TEST_F(PlanMachineTest, AStepRetriedAfterAFailureInTheSameFrameWaitsForTheNextFrame)
{
    // The retry rule of several plans: a failed step is tried again while it is under 11 seconds old.
    int enters = 0;
    InstallStepped(ePlanMetascript, [&enters](PetSprite& p, PlanToken& token) {
        GoalManager& goals = *p.GetGoalManager();
        if (token.stepIndex == SteppedPlan::Enter(0)) {
            ++enters;
            // The failure is reported from inside the enter phase, so the plan is run again with
            // index 3 in the same frame.
            goals.SetPlanStepStatus(ePlanStepFailed);
        } else if (token.stepIndex == 3 && token.stepSeconds < 11) {
            // Going back to the same step keeps its age, so stepSeconds grows across the retries
            // and the condition turns false in the end. If the jump reset the clock, the step
            // would be retried for ever.
            SteppedPlan::GoToStep(p, token, 0);
        }
    });
    InstallGoal(eGoalIdle, RunsPlan(ePlanMetascript));
    BehaviorChecker::Start();
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 80));
    EXPECT_EQ(enters, 1);
    NextFrame();
    EXPECT_EQ(enters, 2);
    // 11 seconds later the step has had one try a frame and the plan gives up.
    for (int i = 0; i < 20 * 11; ++i) NextFrame();
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    // At 20 updates a second, 11 seconds are 220 frames. One entry a frame plus the first makes
    // 221, and the bound leaves one to spare.
    EXPECT_LE(enters, 20 * 11 + 2);
    EXPECT_EQ(BehaviorChecker::Failures(), std::vector<std::string>{});
}

TEST_F(PlanMachineTest, GoalsAndPlansThatWouldNeverEndAreEnded)
{
    struct Case {
        const char* what;
        std::function<void()> install;
        // Updates the goal may get before it is ended; 0 means it is gone by the time AddGoal
        // returns.
        int frames;
        const char* traced;
    };
    const Case cases[] = {
        {"a goal that keeps the base Execute", [] { delete SBehaviorRegistry::ReplaceGoal(Goal(20045, "idle", true, kDefaultOwnerTag), eGoalIdle); },
         0, "has no Execute of its own"},
        {"a plan that keeps the base Execute",
         [] {
             InstallGoal(eGoalIdle, RunsPlan(ePlanMetascript));
             delete SBehaviorRegistry::ReplacePlan(Plan(eNoPlan, "metascript", kDefaultOwnerTag), ePlanMetascript);
         },
         0, "has no steps of its own"},
        {"a goal that names no plan", [] { InstallGoal(eGoalIdle, [](CharacterSprite&, GoalToken&) {}); }, 0,
         "runs without a registered plan (-1)"},
        {"a goal whose plan is not registered", [] { InstallGoal(eGoalIdle, RunsPlan(ePetPlanCount)); }, 0,
         "runs without a registered plan (110)"},
        {"a step that waits for ever", [] {
             // The step does nothing and never reports, so only the limit on updates within one
             // step can end it.
             InstallGoal(eGoalIdle, RunsPlan(ePlanMetascript));
             InstallStepped(ePlanMetascript, {});
         },
         Plan::kStepTickLimit, "step 0 ran 6000 updates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoalPet one;
        one.Goals().SetGoalProcessingFlag(true);
        c.install();
        traced.clear();
        BehaviorChecker::Start();
        one.Goals().AddGoal(MakeGoal(eGoalIdle, 80));
        // AddGoal gives the first update and the loop 5998 more, so the goal has had 5999 when it
        // is checked below and the next one reaches 6000. With frames at 0 the bound is negative
        // and the loop is skipped.
        for (int i = 0; i < c.frames - 2; ++i) {
            SetFrame(uint32_t(10 + i));
            one.Goals().UpdateGoals();
        }
        if (c.frames > 0) {
            EXPECT_EQ(one.Goals().GetGoal(0).kind, eGoalIdle) << "ended before its time";
            SetFrame(uint32_t(10 + c.frames));
            one.Goals().UpdateGoals();
        }
        EXPECT_EQ(one.Goals().GetGoal(0).kind, -1);
        EXPECT_TRUE(Traced(c.traced));
        EXPECT_EQ(BehaviorChecker::Failures(), std::vector<std::string>{});
        BehaviorChecker::Stop();
    }
}

TEST_F(PlanMachineTest, APlanMayGiveItsStepsLongerThanTheCommonLimitButNotShorter)
{
    // A limit above the common one is kept, while 100 is raised to the common one.
    EXPECT_EQ(TestSteppedPlan("long", {}, 9000).GetStepTickLimit(), 9000);
    EXPECT_EQ(TestSteppedPlan("short", {}, 100).GetStepTickLimit(), Plan::kStepTickLimit);
    InstallGoal(eGoalIdle, RunsPlan(ePlanMetascript));
    InstallStepped(ePlanMetascript, {}, 9000);
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 80));
    // Goes ten updates past the common limit, where a plan without its own limit would have been
    // ended.
    for (int i = 0; i < Plan::kStepTickLimit + 10; ++i) NextFrame();
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, eGoalIdle);
}

TEST_F(PlanMachineTest, ThreeGoalsOfWeightFiveThousandAreEachDrawn)
{
    // The weights add up past the 15-bit draw; each goal must still come up about a third of the time.
    for (int goal : {eGoalIdle, eGoalPlayWithSprite, eGoalSunYourself})
        InstallGoal(goal, FinishesAtOnce(), [](int& priority) {
            priority = 60;
            return 5000;
        });
    std::map<int, int> drawn;
    const int runs = 900;
    GoalPet one;
    for (int i = 0; i < runs; ++i) {
        one.Goals().SearchAndAddGoal(eSearchIdling, EventName(0), nullptr, nullptr, false);
        ++drawn[one.Goals().GetGoal(0).kind];
        // Slot 0 is emptied after each count, so the next search does not compete with the goal
        // drawn before.
        one.Goals().DeleteGoal(0, false);
    }
    // With equal weights and priorities each goal is expected 300 times in 900 draws; the
    // tolerance of 0.06 accepts 246 to 354.
    for (int goal : {eGoalIdle, eGoalPlayWithSprite, eGoalSunYourself})
        EXPECT_NEAR(double(drawn[goal]) / runs, 1.0 / 3, 0.06) << "goal " << goal;
}

} // namespace
} // namespace behaviourtest
