// The reaction to a sound stepped in the harness: the ear cocked at once when facing the user, a look round
// first (a bounce or a start) for most pets turned away, and a failed ear reaction failing the plan.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/ReactPlans.h"

namespace behaviourtest {
namespace {

// Checks the sound-reaction plan by stepping a fake pet whose rotation is fixed and whose
// overrides count the calls the plan makes. The fixture's Run gives the pet a goal that starts the
// plan, steps frames until the goal is gone, and returns the commands the pet issued. The tests
// compare those commands, the counters and the recorded outcome.
class ReactPlansListeningPet : public GoalPet {
public:
    explicit ReactPlansListeningPet(int rotation) : GoalPet(1), rotation(rotation) {}
    int GetSpriteRotation1(VrelSprite*) const override { return rotation; }
    void EyesWideOpen() override { ++eyes; }
    bool LookAtUserEarCock() override
    {
        ++earCocks;
        return true;
    }
    void LookAtUser() override { ++lookedAtUser; }
    void HandleRewarded(VrelSprite*, VrelSprite*, bool, bool) override { ++rewards; }

    int rotation;
    int eyes = 0, earCocks = 0, lookedAtUser = 0, rewards = 0;
};

class ReactPlansTest : public GoalTest {
protected:
    std::vector<std::string> Run(ReactPlansListeningPet& pet, int earAction)
    {
        outcome = -1;
        InstallGoal(eGoalIdleWithPet, [this, earAction](CharacterSprite&, GoalToken& token) {
            // The first call sets up the plan. A later call finds the plan's result in the status,
            // which must be saved before eGoalFinished overwrites it.
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanReactToSound;
                token.plan.parameters[0] = earAction;
            } else {
                outcome = token.status;
                token.status = eGoalFinished;
            }
        });
        // Records are keyed by pet address, and successive local pets can share one, so old
        // entries would mix into this run.
        commands.records.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalIdleWithPet, 80, nullptr, nullptr, -1, -1, -1));
        RunFrames({&pet}, commands, 50, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += 100052;
        // Reports still due go to this pet while it lives.
        commands.BeginFrame(mFrame);
        return commands.records[&pet];
    }

    ScriptedCommands commands;
    int outcome = -1;
    uint32_t mFrame = 10;
};

TEST_F(ReactPlansTest, APetFacingTheUserCocksAnEarAtOnce)
{
    // 95 is the last angle that counts as facing; the next test starts at 96.
    for (int rotation : {0, 95, -95, 40}) {
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE(rotation);
            ReactPlansListeningPet pet(rotation);
            EXPECT_EQ(Run(pet, 386), std::vector<std::string>{"Act(386)"});
            EXPECT_EQ(outcome, eGoalPlanSucceeded);
            EXPECT_EQ(pet.eyes, 1);
            EXPECT_EQ(pet.earCocks, 1);
            EXPECT_EQ(pet.lookedAtUser, 0);
            EXPECT_EQ(pet.rewards, 1);
        }
    }
}

TEST_F(ReactPlansTest, MostPetsTurnedAwayLookRoundFirstWithABounceOrAStart)
{
    const int runs = 400;
    int lookedRound = 0, bounced = 0;
    for (int i = 0; i < runs; ++i) {
        ReactPlansListeningPet pet(i % 2 ? 96 : -120);
        const auto said = Run(pet, 386);
        ASSERT_EQ(outcome, eGoalPlanSucceeded);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), "Act(386)");
        // A lone Act(386) means this pet skipped the look round.
        if (said.size() == 1) continue;
        ASSERT_EQ(said.size(), 2u);
        ++lookedRound;
        EXPECT_EQ(pet.lookedAtUser, 1);
        EXPECT_TRUE(said[0] == "BounceToRotation(-)" || said[0] == "Act(35)") << said[0];
        bounced += said[0] == "BounceToRotation(-)";
    }
    // 70% of 400 is 280, so 250 to 310 passes.
    EXPECT_NEAR(lookedRound, runs * 70 / 100, 30);
    // With 280 looks round, 110 to 170 bounces pass.
    EXPECT_NEAR(bounced, lookedRound / 2, 30);
}

TEST_F(ReactPlansTest, AFailedEarReactionFailsThePlan)
{
    commands.Script("Act", {1, ePlanStepFailed});
    // Facing the user leaves the ear reaction as the only Act, so the scripted failure can't hit
    // the start, Act(35), instead.
    ReactPlansListeningPet pet(0);
    Run(pet, 386);
    EXPECT_EQ(outcome, eGoalPlanFailed);
    EXPECT_EQ(pet.rewards, 0);
}

} // namespace
} // namespace behaviourtest
