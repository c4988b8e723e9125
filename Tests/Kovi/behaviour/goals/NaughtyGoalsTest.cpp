// The naughty goal: when the search proposes it and how much, and which naughty act it picks how often. Plans are
// stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/NaughtyGoals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"

#include <map>

namespace behaviourtest {
namespace {

// Checks when the naughty goal is offered, then runs it many times to measure how its acts are
// shared out. NaughtyPet makes age a plain switch, so a row can close one gate at a time. The
// recorders in NaughtyGoalsTest note the plan and its first parameter and end it at once, by
// success or failure as the fixture's flag says.
class NaughtyPet : public MeetPet {
public:
    explicit NaughtyPet(int16_t id = 1) : MeetPet(id) {}
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsInfant() const override { return infant; }

    bool newborn = false, infant = false;
};

class NaughtyGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        for (int plan : {ePlanNaughtyMetascript, ePlanNaughtyMakeAMess, ePlanNaughtyHideAllToys})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.emplace_back(token.kind, token.parameters[0]);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // Read when the plan runs, not when it is installed, so a test can change the
                // ending between runs.
                if (failing) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    std::vector<std::pair<int, int>> runs;
    bool failing = false;
};

TEST_F(NaughtyGoalsTest, APetFreeToActIsNaughtyByItsInheritedUrgeAndOnlyWithNothingOffered)
{
    GoalToy ball(300, "ball");
    struct Case {
        const char* name;
        GoalSearchContext context;
        VrelSprite* t1;
        VrelSprite* t2;
        bool ok, newborn, infant, paired;
        bool proposed;
    };
    // Null and the empty sprite both count as nothing offered, which is why the two accepted rows
    // differ in their targets.
    const Case cases[] = {
        {"personality", eSearchPersonality, nullptr, nullptr, true, false, false, false, true},
        {"idling", eSearchIdling, Get_EmptySprite(), Get_EmptySprite(), true, false, false, false, true},
        {"an event", eSearchEvent, nullptr, nullptr, true, false, false, false, false},
        {"biorhythm", eSearchBiorhythm, nullptr, nullptr, true, false, false, false, false},
        {"a toy offered", eSearchIdling, &ball, nullptr, true, false, false, false, false},
        {"a second target offered", eSearchIdling, nullptr, &ball, true, false, false, false, false},
        {"busy", eSearchIdling, nullptr, nullptr, false, false, false, false, false},
        {"a newborn", eSearchIdling, nullptr, nullptr, true, true, false, false, false},
        {"an infant", eSearchIdling, nullptr, nullptr, true, false, true, false, false},
        {"paired", eSearchIdling, nullptr, nullptr, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NaughtyPet pet;
        pet.okToDoStuff = c.ok;
        pet.newborn = c.newborn;
        pet.infant = c.infant;
        // The value -1 means unpaired. No pet with id 3 is created here, so the pairing itself is
        // enough to refuse the goal.
        pet.SetDependentID(c.paired ? 3 : -1);
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> t1 = c.t1, t2 = c.t2;
        const int weight = SBehaviorRegistry::GetGoal(eGoalNaughty)
                               ->Filter(pet, c.context, EventName(0), priority, t1, t2, p1, p2, p3);
        if (!c.proposed) {
            EXPECT_EQ(weight, 0);
            continue;
        }
        // The weight is the attitude itself, with no scaling or second term.
        EXPECT_EQ(weight, pet.GetPersonality()->MatchAttitude(DataValue(100, 50), 4));
        EXPECT_GT(weight, 0);
        EXPECT_EQ(priority, 98);
        // Both targets come back as the empty sprite, also in the row that passed null.
        EXPECT_EQ(t1.get(), Get_EmptySprite());
        EXPECT_EQ(t2.get(), Get_EmptySprite());
    }
}

TEST_F(NaughtyGoalsTest, FourActsInFiveAreANaughtyActionAndTheRestAMessAndTheGoalEndsWithItsPlan)
{
    std::map<int, int> actions;
    int messes = 0;
    // With a chance of one in five, 2000 runs give about 400 of an act with a standard deviation
    // near 18. The tolerance of 60 is over three times that.
    const int total = 2000;
    for (int i = 0; i < total; ++i) {
        // Odd runs fail their plan and even runs succeed, so the checks below hold for both
        // endings.
        failing = i % 2;
        NaughtyPet pet;
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalNaughty, 98, Get_EmptySprite(), Get_EmptySprite(), -1, -1, -1));
        ScriptedCommands commands;
        // Starts are 10 frames apart and a run lasts at most 5: the first begins at 1 and the
        // second at 11, so frame numbers are not reused.
        RunFrames({&pet}, commands, 5, uint32_t(10 * i + 1), [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        ASSERT_EQ(pet.Goals().GetGoal(0).kind, -1);
        // One plan per goal: a failed act is not tried again and no second act follows. The check
        // also guards the access to runs[0].
        ASSERT_EQ(runs.size(), 1u);
        if (runs[0].first == ePlanNaughtyMakeAMess) ++messes;
        else if (runs[0].first == ePlanNaughtyMetascript) ++actions[runs[0].second];
        else ADD_FAILURE() << "plan " << runs[0].first;
    }
    EXPECT_NEAR(messes, total / 5, 60);
    // Four different actions, all within 575 to 578, mean that every number in that range turned
    // up. At one fifth each they make up the four in five, beside the mess.
    ASSERT_EQ(actions.size(), 4u);
    for (const auto& [action, count] : actions) {
        EXPECT_GE(action, 575);
        EXPECT_LE(action, 578);
        EXPECT_NEAR(count, total / 5, 60) << action;
    }
}

} // namespace
} // namespace behaviourtest
