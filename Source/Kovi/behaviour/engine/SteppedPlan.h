// The shape every built-in plan shares, so that a plan class writes only its steps. Execute (once per update of
// the running goal's plan) does, in order: remembers which run of the plan it steps, moves status 0 to 1 (calling
// Start first), calls Step with the token's step index, then the common tail: while the same run still holds
// the token, a success phase advances to the next step's enter phase in the same update and a failure phase
// fails the plan.
//
// How to add a plan: derive from SteppedPlan, pass the name and 'DEF ' to the constructor, override Clone and
// Step (and Start when status 0 does more than begin at step 0), switch on StepOf/PhaseOf of the token's step
// index, start behaviour commands in enter phases, watch in run phases, and end with CloseWithReward or
// GoalManager::PlanFailure. Register it in plans/DefaultPlans.cpp at its number (removing its placeholder row);
// a test stands a plan in for a number with SBehaviorRegistry::ReplacePlan.
#pragma once
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"

class PetSprite;

class SteppedPlan : public Plan {
public:
    using Plan::Plan;

    // Not meant to be overridden: the shape above.
    void Execute(CharacterSprite& pet, PlanToken& token) override;

    static constexpr int StepOf(PlanStepIndex index) { return index / 4; }
    static constexpr int PhaseOf(PlanStepIndex index) { return index % 4; }
    static constexpr PlanStepIndex Enter(int step) { return step * 4 + eStepEnter; }

    // SetupGoToStep to the enter phase of step n.
    static void GoToStep(PetSprite& pet, PlanToken& token, int step);
    // The closing step of every successful plan: HandleRewarded with the running goal's first target, then
    // PlanSuccess.
    static void CloseWithReward(PetSprite& pet);
    // Fails the running goal's plan.
    static void Fail(PetSprite& pet);
    // For a walk step's run phase. A walk in the blending style tests its arrival only once it closes in on its
    // target; one that stays out of that reach (a hand held still, a spot it cannot get right onto) would circle
    // it for good. This ends such a walk as a success once the pet is within the walk's reach of its target.
    static void EndWalkWhereReached(PetSprite& pet);
    // Whether the pet stands within its walk's reach of `target` (or its walk's own arrival test holds): the
    // arrival EndWalkWhereReached accepts, for a plan that asks again after the walk has ended.
    static bool WithinWalkReach(PetSprite& pet, VrelSprite* target);
    // The tail on its own, for a plan that writes its own Execute: does nothing unless the token still holds the
    // run marked when Execute began.
    static void CommonTail(PetSprite& pet, PlanToken& token, const GoalManager::PlanRun& run);

protected:
    // The plan's steps for this update.
    virtual void Step(PetSprite& pet, PlanToken& token) = 0;
    // At status 0, before the status becomes 1. The default does nothing (step 0's enter phase follows).
    virtual void Start(PetSprite& pet, PlanToken& token);
};
