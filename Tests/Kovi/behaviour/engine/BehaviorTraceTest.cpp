/*
 * Checks the lines BehaviorTrace writes, once through a sink and once through a file, and that
 * neither a silent nor a running trace draws from the global random stream. A line holds the
 * frame, the pet's number, the event and its figures, with names after the hash sign.
 * BehaviorTrace is reached through static calls and outlives a test, so the fixture closes it on
 * the way out.
 */
#include "../BehaviourTestSupport.h"

#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Platform/Random.h"
#include "TestFiles.h"

#include <fstream>
#include <sstream>
#include <string>

namespace behaviourtest {
namespace {

class BehaviorTraceTest : public BehaviourTest {
protected:
    void TearDown() override
    {
        // The first test's sink refers to a vector on that test's stack, which is gone by now, so
        // the trace must be shut before another line can reach it.
        BehaviorTrace::Close();
        BehaviourTest::TearDown();
    }
};

TEST_F(BehaviorTraceTest, StateChangesComeFromTheEnteringDispatchWithTheirClassNames)
{
    std::vector<std::string> lines;
    BehaviorTrace::SetSink([&](const std::string& line) { lines.push_back(line); });
    RecordingPet pet(12);
    // A dog sent up to hang from the top goes back to state 0 on its first frame.
    pet.SetAdjValue(eAdjChrz, 1);
    SetFrame(40);
    pet.NewState(eStateCatJumpToCeiling);
    SetFrame(41);
    pet.UpdateState();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "40 12 state 0 50 # State StateCatJumpToCeiling",
                         "41 12 state 50 0 # StateCatJumpToCeiling State",
                     }));

    lines.clear();
    BehaviorTrace::GoalLine(pet, BehaviorTrace::GoalEvent::kAdd, 0, eGoalGreetPet, 75);
    // Goal 500 has no class to name, so its line ends in a dash. The plan line after it reads 65
    // for the plan, 6 for the step index and 3 for the status.
    BehaviorTrace::GoalLine(pet, BehaviorTrace::GoalEvent::kDelete, 3, 500, 20);
    BehaviorTrace::PlanLine(pet, ePlanPlayFetch, MakePlanStepIndex(1, eStepSuccess), ePlanStepSucceeded);
    BehaviorTrace::GoalProcessingLine(pet, false);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "41 12 goal add 0 33 75 # greetPet",
                         "41 12 goal delete 3 500 20 # -",
                         "41 12 plan 65 6 3 # playFetch",
                         "41 12 goals off",
                     }));
}

TEST_F(BehaviorTraceTest, OffItWritesNothingAndNeitherWayDrawsARandomNumber)
{
    std::vector<std::string> lines;
    // A copy of the generator, not a draw from it: if the code below takes even one number, the
    // two next values compared later differ.
    const platform::Random before = platform::GlobalRandom();
    {
        RecordingPet pet;
        pet.NewState(eStateDropped);
        pet.UpdateState();
    }
    EXPECT_FALSE(BehaviorTrace::IsOn());

    testfiles::TempFolder temp;
    std::string error;
    const std::string path = (temp.Path() / "trace.txt").string();
    ASSERT_TRUE(BehaviorTrace::Open(path, &error)) << error;
    {
        RecordingPet pet(3);
        pet.NewState(eStateDropped);
    }
    BehaviorTrace::Close();
    platform::Random after = platform::GlobalRandom();
    platform::Random expected = before;
    EXPECT_EQ(after.Next(), expected.Next());

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0 3 state 0 10 # State StateDropped\n");
    EXPECT_FALSE(BehaviorTrace::Open((temp.Path() / "missing" / "trace.txt").string(), &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace behaviourtest
