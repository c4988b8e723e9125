// A fit of madness: the goal's order of plans (dashes, the shelf or a roll for a cat, at times the pet door, then
// a pause), and the dashes and shelf knocks stepped in the harness.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/FreeGoals.h"
#include "Kovi/behaviour/plans/FreePlans.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"

#include <cstdio>

#include <set>

namespace behaviourtest {
namespace {

class MadPet : public MeetPet {
public:
    explicit MadPet(int16_t id, int kind) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool IsShelfHere0() const override { return shelf; }
    void KnockRandomToyOffShelf() override { ++knocks; }
    void HandleRewarded(VrelSprite* sprite, VrelSprite* by, bool a, bool b) override
    {
        ++rewards;
        MeetPet::HandleRewarded(sprite, by, a, b);
    }
    bool shelf = false;
    int knocks = 0;
    int rewards = 0;
};

class FreePlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
    }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
    void RunGoal(MadPet& pet, int goal, int frames = 3000)
    {
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        commands->BeginFrame(mFrame);
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(goal, 80, Get_EmptySprite(), Get_EmptySprite(), -1, -1, -1));
        took = RunFrames({&pet}, *commands, frames, mFrame + 1, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
    }
    std::vector<std::string>& Said(PetSprite& pet) { return commands->records[&pet]; }

    std::map<std::string, ScriptedCommands::Outcome> scripts;
    std::unique_ptr<ScriptedCommands> commands;
    std::vector<int> plans;
    int took = 0;
    uint32_t mFrame = 1;
};

TEST_F(FreePlansTest, AFitDashesThenRollsForACatWithoutAShelfThenPauses)
{
    struct Row {
        const char* what;
        int kind;
        bool shelf;
        std::vector<int> plans;
    };
    const Row rows[] = {
        {"a dog, no shelf", 1, false, {ePlanInsanity}},
        {"a cat, no shelf: a roll", 0, false, {ePlanInsanity, ePlanPotatoBug}},
        {"a dog at the shelf", 1, true, {ePlanInsanity, ePlanBounceOffShelf}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        InstallPlan(ePlanInsanity, [this](CharacterSprite& c, PlanToken& t) {
            plans.push_back(t.kind);
            dynamic_cast<PetSprite&>(c).GetGoalManager()->PlanSuccess();
        });
        InstallPlan(ePlanPotatoBug, [this](CharacterSprite& c, PlanToken& t) {
            plans.push_back(t.kind);
            dynamic_cast<PetSprite&>(c).GetGoalManager()->PlanFailure();
        });
        InstallPlan(ePlanBounceOffShelf, [this](CharacterSprite& c, PlanToken& t) {
            plans.push_back(t.kind);
            dynamic_cast<PetSprite&>(c).GetGoalManager()->PlanSuccess();
        });
        GoalToken pause;
        InstallGoal(eGoalPause, [&pause](CharacterSprite&, GoalToken& token) {
            pause = token;
            token.status = eGoalFinished;
        });
        MadPet pet(1, r.kind);
        pet.shelf = r.shelf;
        plans.clear();
        RunGoal(pet, eGoalInsanity, 100);
        EXPECT_EQ(plans, r.plans);
        // The fit ends in a pause at priority 99 with its first parameter 1.
        EXPECT_EQ(pause.kind, eGoalPause);
        EXPECT_EQ(pause.priority, 99);
        EXPECT_EQ(pause.parameters[0], 1);
    }
}

TEST_F(FreePlansTest, TheDashesAreFourToEightRunsToFloorPointsOfAtMostFiveSecondsEach)
{
    std::set<size_t> counts;
    scripts["Loco"] = {1000, ePlanStepSucceeded};
    // The pause the fit queues ends at once: only the dashing plan rewards the pet.
    InstallGoal(eGoalPause, [](CharacterSprite&, GoalToken& token) { token.status = eGoalFinished; });
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        MadPet pet(1, 1);
        RunGoal(pet, eGoalInsanity, 3000);
        std::vector<std::string> said = Said(pet);
        // Only the dashing plan: the goal's later stages have nothing to do for a dog without a shelf here.
        ASSERT_GE(said.size(), 5u);
        EXPECT_EQ(said[0], "Act(476)");
        size_t dashes = 0;
        // The dashes run on from the opening action; what comes after them (the pause the fit queues, then the
        // pet's own goals) is not the plan's.
        for (size_t i = 1; i < said.size() && said[i].rfind("Loco(", 0) == 0; ++i) {
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(said[i].c_str(), "Loco(%d,%d)", &x, &y), 2);
            EXPECT_GE(y, 0);
            EXPECT_LE(y, 768);
            EXPECT_GE(x, 0);
            EXPECT_LE(x, 1024);
            ++dashes;
        }
        counts.insert(dashes);
        EXPECT_EQ(pet.rewards, 1);
        EXPECT_EQ(pet.Perception().locomotion.mode, 2);
        // Each dash is cut off after five seconds (20 frames a second).
        EXPECT_LE(took, int(dashes) * 6 * 20 + 40);
    }
    EXPECT_EQ(counts, (std::set<size_t>{4, 5, 6, 7, 8}));
}

TEST_F(FreePlansTest, TheShelfIsKnockedTwoToFourTimesAndWithoutAShelfThePlanFails)
{
    std::set<int> knocks;
    for (int run = 0; run < 60; ++run) {
        MadPet pet(1, 1);
        pet.shelf = true;
        InstallGoal(eGoalPlayFetch, [](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) token.plan.kind = ePlanBounceOffShelf;
            else token.status = eGoalFinished;
        });
        RunGoal(pet, eGoalPlayFetch, 300);
        if (!Get_g_Case()) {
            EXPECT_TRUE(Said(pet).empty()) << "no carrying case in this test";
            EXPECT_EQ(pet.rewards, 0);
            return;
        }
        knocks.insert(pet.knocks);
        EXPECT_EQ(pet.rewards, 1);
    }
    EXPECT_EQ(knocks, (std::set<int>{2, 3, 4}));
}

} // namespace
} // namespace behaviourtest
