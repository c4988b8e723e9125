/*
 * Two tests feed the behaviour checker and the command path by hand and compare the collected text
 * with a full expected list. The fixture gathers checker reports in one vector, while the command
 * test keeps its own lists for the seam and the trace. Since whole vectors are compared, an extra
 * or reordered line fails just as a missing one does.
 */
#include "../BehaviourTestSupport.h"

#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/pet/CommandSeam.h"

#include <string>

namespace behaviourtest {
namespace {

class GoalRunRulesTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // The callback captures the fixture, so the checker has to be stopped in TearDown, before
        // the vector is destroyed.
        BehaviorChecker::Start([this](const std::string& line) { reported.push_back(line); });
    }
    void TearDown() override
    {
        BehaviorChecker::Stop();
        BehaviourTest::TearDown();
    }
    std::vector<std::string> reported;
};

TEST_F(GoalRunRulesTest, RulesEToGFlagAPlanlessRunningGoalASecondStartInAFrameAndAnOverlongStep)
{
    RecordingPet pet(4);
    SetFrame(30);
    GoalToken slots[2];
    slots[0] = GoalToken(eGoalIdle, 80, nullptr, nullptr, -1, -1, -1);
    slots[0].status = eGoalRunning;
    // Running with a registered plan, or not yet running without one: nothing to say.
    slots[0].plan.kind = ePlanMetascript;
    BehaviorChecker::CheckGoalStack(pet, slots, 2);
    slots[0].status = eGoalNew;
    slots[0].plan.kind = -1;
    BehaviorChecker::CheckGoalStack(pet, slots, 2);
    slots[0].status = eGoalRunning;
    // Only this call reports: the slot is running and its plan is -1. The default-built second
    // slot adds no line in any of the three calls.
    BehaviorChecker::CheckGoalStack(pet, slots, 2);

    // Rule f needs the same serial and the same frame. 9 and 10 differ in frame 30, and 10 is new
    // again in frame 31, so only the last call reports.
    BehaviorChecker::NoteGoalStart(pet, 9);
    BehaviorChecker::NoteGoalStart(pet, 10);
    SetFrame(31);
    BehaviorChecker::NoteGoalStart(pet, 10);
    BehaviorChecker::NoteGoalStart(pet, 10);

    // The limit itself is allowed: 6000 updates pass, 6001 are reported.
    BehaviorChecker::NoteStepTicks(pet, ePlanMetascript, Plan::kStepTickLimit, Plan::kStepTickLimit);
    BehaviorChecker::NoteStepTicks(pet, ePlanMetascript, Plan::kStepTickLimit + 1, Plan::kStepTickLimit);
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "frame 30 pet 4 rule e: goal 43 runs with plan -1, which is not registered",
                            "frame 31 pet 4 rule f: goal serial 10 started twice in one frame",
                            "frame 31 pet 4 rule g: plan 53 step ran 6001 updates, past 6000",
                        }));
}

// Records each command as Name(args) and takes it, so the pet enters no state.
class RecordingSeam : public CommandSeam {
public:
    bool Take(PetSprite&, const std::string& command, const std::string& args, int) override
    {
        // The final int is left out of the record, so this test does not pin its value.
        taken.push_back(command + "(" + args + ")");
        return true;
    }
    std::vector<std::string> taken;
};

TEST_F(GoalRunRulesTest, EveryBehaviourCommandPassesTheSeamAndTheTrace)
{
    std::vector<std::string> lines;
    BehaviorTrace::SetSink([&lines](const std::string& line) { lines.push_back(line); });
    RecordingSeam seam;
    // The seam is a local held by pointer, so it is cleared again before the function returns.
    CommandSeam::Set(&seam);
    RecordingPet pet(6);
    VrelSprite toy;
    toy.SetLoadInfo(LoadInfo(-1, "toy"));
    SetFrame(12);
    pet.LocomoteToSprite1(&toy);
    pet.BounceDockToSprite2(&toy, -1);
    // Only the action number reaches the command text, as Act(274); the targets and flags do not
    // show.
    pet.PlayUAction4(UAction(274), false, &toy, &toy, true);
    pet.LocomoteToPoint2(300, 200);
    pet.PickUpSprite4(&toy, UAction(90), nullptr, false);
    CommandSeam::Set(nullptr);
    BehaviorTrace::Close();
    EXPECT_EQ(seam.taken, (std::vector<std::string>{"Loco(toy)", "Dock(toy,-1)", "Act(274)", "Loco(300,200)",
                                                     "PickUpSprite(toy)"}));
    // Each line reads frame, pet, cmd, name, arguments. The trace gets the command even though the
    // seam takes it.
    EXPECT_EQ(lines, (std::vector<std::string>{"12 6 cmd Loco toy", "12 6 cmd Dock toy,-1", "12 6 cmd Act 274",
                                               "12 6 cmd Loco 300,200", "12 6 cmd PickUpSprite toy"}));
    // Taken commands enter no state.
    EXPECT_EQ(pet.switches, std::vector<int>{});
}

} // namespace
} // namespace behaviourtest
