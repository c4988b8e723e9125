// What the behaviour tests share: the registry filled for each test, shell globals for the frame count, and a
// pet whose goal manager records what states and plans report to it.
#pragma once
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Support/TestBreed.h"

namespace behaviourtest {

// Every call a state or plan makes on the pet's goal manager, as text ("goals on", "step 4", "plan failure").
class RecordingGoalManager : public GoalManager {
public:
    explicit RecordingGoalManager(PetSprite* owner) : GoalManager(owner), mPet(owner) {}
    void SetGoalProcessing(bool on) override
    {
        calls.push_back(on ? "goals on" : "goals off");
        GoalManager::SetGoalProcessing(on);
    }
    void SetPlanStepStatus(PlanStatus status) override
    {
        calls.push_back("step " + std::to_string(status));
        // A plan hears of the failure in the same call and may put the pet into its next state at once.
        if (status == ePlanStepFailed && stateOnFailure >= 0) mPet->NewState(stateOnFailure);
    }
    void PlanSuccess() override { calls.push_back("plan success"); }
    void PlanFailure() override { calls.push_back("plan failure"); }
    std::vector<std::string> calls;
    int stateOnFailure = -1;

private:
    PetSprite* mPet;
};

// A pet that records its state switches and its goal manager's calls.
class RecordingPet : public TestBreed<> {
public:
    explicit RecordingPet(int16_t id = 7)
    {
        SetSessionID(id);
        goals = new RecordingGoalManager(this);
        SetGoalManager(goals);
    }
    void NewState(int state) override
    {
        switches.push_back(state);
        PetSprite::NewState(state);
    }
    RecordingGoalManager* goals;
    std::vector<int> switches;
};

class BehaviourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewGlobals();
        SBehaviorRegistry::Initialize();
    }
    void TearDown() override
    {
        SBehaviorRegistry::Finalize();
        DeleteGlobals();
    }
    void SetFrame(uint32_t frame) { Get_ShlGlobals()->mFrameCount = frame; }
};

} // namespace behaviourtest
