/*
 * Takes a pet through a nap as a chain of steps: walk, jump on, two actions at the spot, then the
 * reward. Steps 0 and 1 can loop, since a failed jump returns to the walk, and the time limits
 * break that loop by switching to a nap in place. That switch empties the first target, which also
 * turns off the later checks on the spot. Step 5 handles a spot taken away and ends in failure,
 * while step 9 is a separate single action.
 */
#include "Kovi/behaviour/plans/NapPlans.h"

#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Model/script/Fudger.h"
#include "Platform/Random.h"

namespace {


int& FirstIndex(PlanToken& token) { return token.variables[0]; }

// The 8 is a raw step index, not a step number: with four phases to a step it is the entry of step
// 2, just as 36 is the entry of step 9.
void NapInPlace(PetSprite& pet, PlanToken& token)
{
    token.target1 = Get_EmptySprite();
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetupGoToStep(token, 8);
}

} // namespace

void PlanCatNap::Start(PetSprite&, PlanToken& token)
{
    FirstIndex(token) = token.parameters[0] == -1 ? 0 : token.parameters[0];
}

void PlanCatNap::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* spot = token.target1.get();
    VrelSprite* other = token.target2.get();
    switch (token.stepIndex) {
    case Enter(0):
        if (FirstIndex(token) != 0) {
            const int first = FirstIndex(token);
            // Cleared before the jump, so that a later return to step 0, as after a failed jump,
            // walks to the spot instead of jumping ahead again.
            FirstIndex(token) = 0;
            goals->SetupGoToStep(token, first);
            return;
        }
        if (IsEmpty(spot)) {
            NapInPlace(pet, token);
            return;
        }
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.flags[0] = platform::GamePercent() < 10;
        pet.LocomoteToSprite1(spot);
        break;
    case MakePlanStepIndex(0, eStepRun):
    case MakePlanStepIndex(1, eStepRun):
        if (token.stepSeconds >= kMostStepSeconds) NapInPlace(pet, token);
        break;
    case Enter(1): {
        token.goToStep = Enter(0);
        pet.Perception().target = spot;
        pet.ResetDockingVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(27));
        d.marker = pet.GetSpriteRotation1(&pet);
        pet.BounceDockToSprite2(spot, -1);
        break;
    }
    case MakePlanStepIndex(1, eStepFailure): GoToStep(pet, token, 0); break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(441), false, spot, other, true);
        break;
    case MakePlanStepIndex(2, eStepRun):
    case MakePlanStepIndex(3, eStepRun):
        // Taken away by somebody else (not by the pet itself): the nap is spoiled.
        if (!IsEmpty(spot) && pet.GetSpriteHoldingSprite1(spot) && pet.GetWhatThisSpriteIsHolding1(&pet) != spot)
            GoToStep(pet, token, 5);
        break;
    case Enter(3):
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(454), false, spot, other, true);
        break;
    case Enter(4): CloseWithReward(pet); break;
    case Enter(5):
        pet.Perception().target = nullptr;
        pet.ResetStack(eResetHard, 5);
        pet.SupressNextAutoTransition();
        pet.PlayUAction4(UAction(510), false, spot, other, true);
        break;
    // The upset action completes normally, yet the nap was spoiled, so its success is turned into
    // the plan's failure.
    case MakePlanStepIndex(5, eStepSuccess): goals->PlanFailure(); return;
    case Enter(9): pet.PlayUAction4(UAction(token.parameters[1]), false, spot, other, true); break;
    case MakePlanStepIndex(9, eStepSuccess): CloseWithReward(pet); return;
    default: break;
    }
    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    // Read again because the switch may have emptied the target through NapInPlace; the earlier
    // pointer would still name the old spot.
    spot = token.target1.get();
    if (!IsEmpty(spot) && pet.IsSpriteInContainer1(spot)) {
        goals->PlanFailure();
        return;
    }
    // Indexes below 8 are steps 0 and 1, so the overall limit never cuts short a pet that is
    // already lying down. It takes effect at second 20.
    if (token.stepIndex < 8 && token.planSeconds > kMostWalkSeconds) NapInPlace(pet, token);
}
