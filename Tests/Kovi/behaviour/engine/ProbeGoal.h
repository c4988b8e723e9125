// The probe goal and plan: a goal of the test's own, proposed by every search at priority 75, whose plan plays one
// action and closes with the reward. Registered beside the built-in goals, it shows the goal and plan machinery at
// work in a behaviour trace.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SteppedPlan.h"
#include "Kovi/pet/PetSprite.h"

namespace probegoal {

constexpr uint32_t kTestOwnerTag = 0x54455354; // 'TEST'
constexpr int kProbeAction = 1;

// Runs the probe plan (whose number `plan` points at) once.
class ProbeGoal : public Goal {
public:
    explicit ProbeGoal(const int* plan) : Goal(29901, "probe", true, kTestOwnerTag), mPlan(plan) {}
    Goal* Clone() const override { return new ProbeGoal(*this); }
    int Filter(CharacterSprite& pet, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>&,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        if (!PassesFilterGates(pet)) return 0;
        priority = 75;
        return 100;
    }
    void Execute(CharacterSprite&, GoalToken& token) override
    {
        if (token.status == eGoalNew) token.plan.kind = *mPlan;
        else if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) token.status = eGoalFinished;
    }

private:
    const int* mPlan;
};

// Step 0 plays the action; step 1 closes with the reward.
class ProbePlan : public SteppedPlan {
public:
    ProbePlan() : SteppedPlan(eNoPlan, "probe", kTestOwnerTag) {}
    Plan* Clone() const override { return new ProbePlan(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override
    {
        if (token.stepIndex == Enter(0)) pet.PlayUAction4(UAction(kProbeAction), false, nullptr, nullptr, true);
        else if (token.stepIndex == Enter(1)) CloseWithReward(pet);
    }
};

} // namespace probegoal
