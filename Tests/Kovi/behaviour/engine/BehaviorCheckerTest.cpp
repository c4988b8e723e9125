/*
 * Checks the behaviour checker's four rules by feeding it broken and sound input and comparing the
 * exact text it reports. The fixture starts the checker with a callback that gathers each line in
 * `reported`, and stops it after the test. Input reaches the checker through registry dispatch,
 * through the pet's goal manager and through direct calls, while SetFrame supplies the frame
 * number that opens each line. Rule c depends on what was noted in earlier frames, so the order of
 * calls in its test matters.
 */
#include "../BehaviourTestSupport.h"

#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/behaviour/engine/InteractionToken.h"

#include <string>

namespace behaviourtest {
namespace {

class BehaviorCheckerTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // The callback holds `this`, so the checker has to be stopped before the fixture and its
        // vector are destroyed.
        BehaviorChecker::Start([this](const std::string& line) { reported.push_back(line); });
    }
    void TearDown() override
    {
        BehaviorChecker::Stop();
        BehaviourTest::TearDown();
    }
    std::vector<std::string> reported;
};

// The counts serve as the first numbers past the end: with 86 states and 110 plans, 86 and 110 are
// flagged while 85 and 109 pass. Goals are tried below the range instead, at -1.
TEST_F(BehaviorCheckerTest, RuleAFlagsNumbersOutsideTheRegistry)
{
    RecordingPet pet(5);
    SetFrame(17);
    SBehaviorRegistry::DispatchState(pet, false, false, ePetStateCount);
    GoalToken goal;
    SBehaviorRegistry::DispatchGoal(pet, goal, -1);
    SBehaviorRegistry::DispatchPlan(pet, goal.plan, ePetPlanCount);
    // Inside the registry nothing is flagged.
    SBehaviorRegistry::DispatchState(pet, false, false, ePetStateCount - 1);
    SBehaviorRegistry::DispatchGoal(pet, goal, 0);
    SBehaviorRegistry::DispatchPlan(pet, goal.plan, ePetPlanCount - 1);
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "frame 17 pet 5 rule a: state 86 is not registered",
                            "frame 17 pet 5 rule a: goal -1 is not registered",
                            "frame 17 pet 5 rule a: plan 110 is not registered",
                        }));
}

TEST_F(BehaviorCheckerTest, RuleBFlagsAGoalStackOutOfOrder)
{
    struct Case {
        const char* what;
        std::vector<int> priorities; // -1 an empty slot
        const char* failure;         // null: none
    };
    const Case cases[] = {
        {"ordered, empty below", {100, 98, 98, 50, -1, -1}, nullptr},
        {"all empty", {-1, -1, -1}, nullptr},
        {"a used slot below an empty one", {80, -1, 50}, "slot 2 is used below an empty slot"},
        {"a rising priority", {60, 75}, "slot 1 has priority 75 above 60"},
        {"a used slot at priority 0", {80, 0}, "slot 1 has priority 0"},
        {"a negative priority on top", {-5}, "slot 0 has priority -5"},
    };
    RecordingPet pet(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector outlives a case, so a line left from the one before would spoil the count
        // below.
        reported.clear();
        std::vector<GoalToken> slots(c.priorities.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            // The slot stays a default-made token, which the checker counts as empty; -5, by
            // contrast, makes a used slot with a bad priority.
            if (c.priorities[i] == -1) continue;
            slots[i].kind = eGoalIdle;
            slots[i].priority = c.priorities[i];
        }
        BehaviorChecker::CheckGoalStack(pet, slots.data(), int(slots.size()));
        if (!c.failure) {
            EXPECT_TRUE(reported.empty());
        } else {
            // An assert, because the next line reads element 0; it also holds the checker to one
            // line per broken stack.
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported[0], std::string("frame 0 pet 2 rule b: ") + c.failure);
        }
    }
}

// The limit is exclusive and counts from the last frame in a state that turns goals off: 750 - 150
// = 600 is silent, 751 - 150 = 601 is reported.
TEST_F(BehaviorCheckerTest, RuleCFlagsGoalsLeftOffPast600FramesAfterTheLastStateThatTurnsThemOff)
{
    RecordingPet pet(9);
    SetFrame(100);
    pet.GetGoalManager()->SetGoalProcessing(true);
    pet.GetGoalManager()->SetGoalProcessing(false);
    // The states report themselves as the pet's dispatch does each frame (the placeholders would turn goals
    // on at once). Held for 50 frames with goals off, then in a state that needs them.
    for (uint32_t frame = 100; frame <= 150; ++frame) {
        SetFrame(frame);
        BehaviorChecker::NoteState(pet, eStateHeld);
    }
    SetFrame(750);
    BehaviorChecker::NoteState(pet, eState);
    BehaviorChecker::EndFrame();
    EXPECT_TRUE(reported.empty());
    SetFrame(751);
    BehaviorChecker::EndFrame();
    // Noting the state again in the reported frame must not add a second line.
    BehaviorChecker::NoteState(pet, eState);
    EXPECT_EQ(reported, (std::vector<std::string>{"frame 751 pet 9 rule c: goal processing off since frame 150"}));

    // Back on: nothing more; a pet that stays in a door state keeps its goals off as long as it likes.
    reported.clear();
    pet.GetGoalManager()->SetGoalProcessing(true);
    SetFrame(2000);
    BehaviorChecker::EndFrame();
    pet.GetGoalManager()->SetGoalProcessing(false);
    for (uint32_t frame = 2000; frame <= 3000; frame += 10) {
        SetFrame(frame);
        BehaviorChecker::NoteState(pet, eStateWaitBehindPetDoor);
        BehaviorChecker::EndFrame();
    }
    EXPECT_TRUE(reported.empty());
    // Coming back in, the pet passes through the plain state on its way to the door's exit states: its time
    // away does not count against it, but 600 frames more with goals off do.
    SetFrame(3001);
    // The count starts at this frame, not at 2000 when goals went off: 3601 - 3001 = 600 passes
    // and 3602 is flagged.
    BehaviorChecker::NoteState(pet, eState);
    BehaviorChecker::EndFrame();
    SetFrame(3601);
    BehaviorChecker::EndFrame();
    EXPECT_TRUE(reported.empty());
    SetFrame(3602);
    BehaviorChecker::EndFrame();
    EXPECT_EQ(reported, (std::vector<std::string>{"frame 3602 pet 9 rule c: goal processing off since frame 3001"}));
    EXPECT_TRUE(BehaviorChecker::TurnsGoalsOff(eStateDropped));
    EXPECT_TRUE(BehaviorChecker::TurnsGoalsOff(eStateEnterPetDoor));
    EXPECT_TRUE(BehaviorChecker::TurnsGoalsOff(eStateTugger));
    EXPECT_TRUE(BehaviorChecker::TurnsGoalsOff(eStateTuggee));
    EXPECT_TRUE(BehaviorChecker::TurnsGoalsOff(eStateSprayed));
    EXPECT_FALSE(BehaviorChecker::TurnsGoalsOff(eStateTugEnd));
    EXPECT_FALSE(BehaviorChecker::TurnsGoalsOff(eStateGimmeSpace));
}

TEST_F(BehaviorCheckerTest, RuleDFlagsTheGoalManagerReenteringPastItsCap)
{
    RecordingPet pet(4);
    SetFrame(3);
    // A depth equal to the cap is still allowed; only 9 against 8 is reported.
    BehaviorChecker::NoteGoalManagerDepth(pet, 8, 8);
    EXPECT_TRUE(reported.empty());
    BehaviorChecker::NoteGoalManagerDepth(pet, 9, 8);
    EXPECT_EQ(reported, (std::vector<std::string>{"frame 3 pet 4 rule d: the goal manager re-entered 9 deep, past its "
                                                  "cap of 8"}));
    // The checker keeps its own list of failures, which must match what the callback received.
    EXPECT_EQ(BehaviorChecker::Failures(), reported);
}

} // namespace
} // namespace behaviourtest
