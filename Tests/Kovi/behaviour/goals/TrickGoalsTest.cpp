// Trick training: the cycle of gesture wait, set-up, readying the object and performance that a treat held out
// starts, and how it ends. The plans are recorders; the set-up recorder reports what the test tells it.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/TrickGoals.h"
#include "Kovi/toys/EmptySprite.h"

namespace behaviourtest {
namespace {

// A pet whose answer to whether one sprite holds another is the single flag treatHeld, whichever
// sprites are asked about. The treat counts as held out until a recorder clears the flag, which is
// how a test brings the training to an end.
class TraineePet : public GoalPet {
public:
    TraineePet() { InitPetSprite_SetUtilitySprites(); }
    bool IsSpriteBeingHeldBySprite2(VrelSprite*, VrelSprite*) const override { return treatHeld; }
    bool treatHeld = true;
};

// One recorded plan: its kind and first three parameters, copied before the recorder writes to the
// token. A set-up therefore shows kSetUpMode here and not the report that replaces it.
struct TrickPlanRun {
    int plan;
    int p1, p2, p3;
    bool operator==(const TrickPlanRun& o) const { return plan == o.plan && p1 == o.p1 && p2 == o.p2 && p3 == o.p3; }
};

std::ostream& operator<<(std::ostream& out, const TrickPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << ")";
}

constexpr int kTrickPlan = ePlanTrickPerformMetascript;

class TrickGoalTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // Each recorder logs its plan and reports success at once, so the goal moves on without
        // any real animation or movement.
        for (int plan : {int(ePlanTrickPreWait), kTrickPlan, int(ePlanSwatSprite), int(ePlanPickUpSprite), int(ePlanMetascript)})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                auto& pet = dynamic_cast<TraineePet&>(character);
                runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2]});
                GoalToken* goal = pet.Goals().GetActiveGoalToken();
                if (token.kind == ePlanTrickPreWait) {
                    // The wait chose the trick: its parameter, object and plan.
                    goal->parameters[0] = 7;
                    goal->parameters[1] = -1;
                    goal->parameters[2] = kTrickPlan;
                    // The gesture is noted before it is overwritten, so choiceAtWait holds what
                    // the goal left there and not the 4 written next.
                    choiceAtWait.push_back(pet.mTricks.gesture);
                    pet.mTricks.gesture = 4; // as the trick memory notes its choice
                }
                // Set-up and performance are the same plan kind, told apart by the third
                // parameter. The report goes back through that same parameter; with no reports
                // queued it is 3, which leads straight to the performance.
                if (token.kind == kTrickPlan && token.parameters[2] == GoalTrainTricks::kSetUpMode) {
                    pet.mTrickSprite = &object;
                    token.parameters[2] = reports.empty() ? 3 : reports.front();
                    if (!reports.empty()) reports.erase(reports.begin());
                }
                // The current plan is already counted, and the flag falls before success is
                // reported. With stopAfter at 3, the goal finds the treat gone as soon as it
                // handles the third plan's success.
                if (runs.size() >= stopAfter) pet.treatHeld = false;
                pet.Goals().PlanSuccess();
            });
    }

    // Runs one training from an empty log until the first goal slot is empty or the frames run
    // out, and returns a copy of the log.
    std::vector<TrickPlanRun> Train(TraineePet& pet, int frames = 100)
    {
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalTrainTricks, 99, &treat, &hand, -1, -1, -1));
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Moves past every frame this run could have used, even if it ended early, so a later run
        // starts on a later frame.
        mFrame += uint32_t(frames) + 2;
        return runs;
    }

    ScriptedCommands commands;
    GoalToy treat{300, "treat"};
    GoalToy hand{301, "hand"};
    GoalToy object{302, "ball"};
    std::vector<TrickPlanRun> runs;
    std::vector<int> reports;
    std::vector<int> choiceAtWait;
    size_t stopAfter = 1000;
    uint32_t mFrame = 1;
};

TEST_F(TrickGoalTest, ASetUpReportLeadsToTheSwatThePickUpOrThePerformance)
{
    struct Case {
        int report;
        int readyPlan; // -1: straight to the performance
    } const cases[] = {{3, -1}, {1, ePlanSwatSprite}, {2, ePlanPickUpSprite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        TraineePet pet;
        reports = {c.report};
        // Three plans are wait, set-up and performance. A readying plan adds itself and a second
        // set-up, making five; that second set-up finds no report left and so answers 3.
        stopAfter = c.readyPlan == -1 ? 3 : 5;
        const std::vector<TrickPlanRun> ran = Train(pet);
        std::vector<TrickPlanRun> expected = {{ePlanTrickPreWait, 0, -1, -1},
                                         {kTrickPlan, 7, -1, GoalTrainTricks::kSetUpMode}};
        if (c.readyPlan != -1) {
            // The swat's parameters are taken from the run itself and so are not checked, while a
            // pick-up must have 0 in its first two.
            expected.push_back({c.readyPlan, c.readyPlan == ePlanPickUpSprite ? 0 : ran[2].p1,
                                c.readyPlan == ePlanPickUpSprite ? 0 : ran[2].p2, ran[2].p3});
            expected.push_back({kTrickPlan, 7, -1, GoalTrainTricks::kSetUpMode});
        }
        expected.push_back({kTrickPlan, 7, -1, GoalTrainTricks::kPerformMode});
        EXPECT_EQ(ran, expected);
        // Let go of the treat: the goal ends at that plan's success.
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
}

TEST_F(TrickGoalTest, AfterThePerformanceThePetWaitsAgainAndOnlyTheFirstWaitClearsTheChoice)
{
    TraineePet pet;
    pet.mTricks.gesture = 3;
    stopAfter = 5;
    const std::vector<TrickPlanRun> ran = Train(pet);
    ASSERT_EQ(ran.size(), 5u);
    // The first parameter is 1 where the first wait had 0. The other two are copied from the run,
    // so they are left open.
    EXPECT_EQ(ran[3], (TrickPlanRun{ePlanTrickPreWait, 1, ran[3].p2, ran[3].p3}));
    // The second wait still knows the trick chosen at the first, to credit or weaken it.
    EXPECT_EQ(choiceAtWait, (std::vector<int>{-1, 4}));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

TEST_F(TrickGoalTest, WithCelebrationsLeftNineSetUpsInTenCelebrateAndUseOneUp)
{
    TraineePet pet;
    int celebrated = 0;
    const int trials = 400;
    for (int i = 0; i < trials; ++i) {
        pet.mTricks.celebrations = 5;
        GoalToken token(eGoalTrainTricks, 99, &treat, &hand, 7, -1, kTrickPlan);
        // The token is put by hand into the state that follows a successful set-up, so one Execute
        // call makes exactly one draw.
        GoalTrainTricks::StepOf(token) = GoalTrainTricks::kSetUp;
        token.plan.parameters[2] = 3;
        token.status = eGoalPlanSucceeded;
        SBehaviorRegistry::GetGoal(eGoalTrainTricks)->Execute(pet, token);
        if (GoalTrainTricks::StepOf(token) == GoalTrainTricks::kCelebrate) {
            ++celebrated;
            EXPECT_EQ(pet.mTricks.celebrations, 4);
        } else {
            EXPECT_EQ(GoalTrainTricks::StepOf(token), GoalTrainTricks::kPerform);
            EXPECT_EQ(pet.mTricks.celebrations, 5);
        }
    }
    // Nine in ten of 400 is 360, with a standard deviation of 6. Five points either way is 20
    // trials, more than three deviations, so chance rarely fails this.
    EXPECT_NEAR(celebrated * 100 / trials, 90, 5);

    // The celebration plays its action, clears the current alternative and starts the cycles over.
    GoalToken token(eGoalTrainTricks, 99, &treat, &hand, 7, -1, kTrickPlan);
    GoalTrainTricks::StepOf(token) = GoalTrainTricks::kCelebrate;
    GoalTrainTricks::CyclesOf(token) = 3;
    pet.mTricks.alternative = 2;
    SBehaviorRegistry::GetGoal(eGoalTrainTricks)->Execute(pet, token);
    EXPECT_EQ(token.plan.kind, ePlanMetascript);
    EXPECT_EQ(token.plan.parameters[0], GoalTrainTricks::kCelebrateAction);
    EXPECT_EQ(pet.mTricks.alternative, -1);
    EXPECT_EQ(GoalTrainTricks::CyclesOf(token), 0);
}

TEST_F(TrickGoalTest, AnObjectThatNeverComesFreeIsSwattedAtMostFourTimes)
{
    TraineePet pet;
    // Twenty reports are far more than the swats allowed, so the goal must stop by its own limit.
    // The treat stays held, as stopAfter keeps its default of 1000.
    reports = std::vector<int>(20, 1);
    const std::vector<TrickPlanRun> ran = Train(pet, 200);
    int swats = 0;
    for (const TrickPlanRun& r : ran) swats += r.plan == ePlanSwatSprite;
    EXPECT_EQ(swats, acquire::kMostSwats);
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

} // namespace
} // namespace behaviourtest
