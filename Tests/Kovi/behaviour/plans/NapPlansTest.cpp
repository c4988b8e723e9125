// The nap plan stepped in the harness: one action in place, a nap in place, and the whole walk to a resting spot
// that is given up when it takes too long.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/NapPlans.h"
#include "Kovi/toys/EmptySprite.h"

namespace behaviourtest {
namespace {

class NapPet : public GoalPet {
public:
    NapPet() { InitPetSprite_SetUtilitySprites(); }
};

class NapPlanTest : public GoalTest {
protected:
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
    std::vector<std::string> RunNap(GoalPet& pet, VrelSprite* spot, int first, int second, int frames = 200)
    {
        ended = -1;
        // Destroys the old commands before the new ones are built; assignment alone would build
        // the new ones first, with both alive for a moment.
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        InstallGoal(eGoalCatNap, [this, first, second](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanCatNap;
                token.plan.parameters[0] = first;
                token.plan.parameters[1] = second;
            } else {
                // The goal is called again once its plan is over, and the token then holds the
                // plan's result. If that never happens, ended stays -1.
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalCatNap, 75, spot, nullptr, -1, -1, -1));
        RunFrames({&pet}, *commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
        return commands->records[&pet];
    }

    std::unique_ptr<ScriptedCommands> commands;
    std::map<std::string, ScriptedCommands::Outcome> scripts;
    int ended = -1;
    uint32_t mFrame = 1;
};

TEST_F(NapPlanTest, TheFirstIntChoosesOneActionANapInPlaceOrTheWholeWalk)
{
    GoalToy spot(300, "spot");
    struct Case {
        // In the first case the second integer is the action itself, 443. The other two pass 0 and
        // get the nap's own actions, 441 and 454.
        const char* what;
        int first, second;
        std::vector<std::string> said;
    } const cases[] = {
        {"one action in place", 36, 443, {"Act(443)"}},
        {"a nap in place", 8, 0, {"Act(441)", "Act(454)"}},
        {"the whole walk", 0, 0, {"Loco(spot)", "Dock(spot,-1)", "Act(441)", "Act(454)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NapPet pet;
        EXPECT_EQ(RunNap(pet, &spot, c.first, c.second), c.said);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
}

TEST_F(NapPlanTest, AWalkOfEightSecondsGivesUpTheSpotAndNapsWhereThePetStands)
{
    // At twenty frames to the second this walk would take 50 seconds, so the limit of 8 seconds,
    // about 160 frames, must cut it off. The 400 frames allowed leave room for the nap.
    scripts["Loco"] = {1000, ePlanStepSucceeded};
    GoalToy spot(300, "spot");
    NapPet pet;
    const std::vector<std::string> said = RunNap(pet, &spot, 0, 0, 400);
    // No dock appears, because the spot was never reached.
    EXPECT_EQ(said, (std::vector<std::string>{"Loco(spot)", "Act(441)", "Act(454)"}));
    EXPECT_EQ(ended, eGoalPlanSucceeded);
}

TEST_F(NapPlanTest, ASpotPutAwayInAContainerFailsTheNap)
{
    NapPet pet;
    pet.inContainer = true;
    // The walk would outlast the 20 frames of the run, so the failure has to come while it is
    // still under way.
    scripts["Loco"] = {50, ePlanStepSucceeded};
    GoalToy spot(300, "spot");
    RunNap(pet, &spot, 0, 0, 20);
    EXPECT_EQ(ended, eGoalPlanFailed);
}

} // namespace
} // namespace behaviourtest
