#include "Kovi/behaviour/engine/SteppedPlan.h"

#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

void SteppedPlan::Execute(CharacterSprite& character, PlanToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    if (token.status == ePlanStart) {
        Start(*pet, token);
        if (!goals->IsSamePlanRun(token, run)) return;
        if (token.status == ePlanStart) token.status = ePlanRunning;
    }
    Step(*pet, token);
    CommonTail(*pet, token, run);
}

void SteppedPlan::Start(PetSprite&, PlanToken&) {}

void SteppedPlan::GoToStep(PetSprite& pet, PlanToken& token, int step)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetupGoToStep(token, Enter(step));
}

void SteppedPlan::Fail(PetSprite& pet)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->PlanFailure();
}

void SteppedPlan::EndWalkWhereReached(PetSprite& pet)
{
    const PetPerception& p = pet.Perception();
    VrelSprite* target = p.locomotionTarget.get();
    if (p.locomotion.mode != 1 || !target) return;
    if (!WithinWalkReach(pet, target)) return;
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetPlanStepStatus(ePlanStepSucceeded);
}

bool SteppedPlan::WithinWalkReach(PetSprite& pet, VrelSprite* target)
{
    if (!target || target == Get_EmptySprite() || pet.AtTheCaseAwayFrom(target)) return false;
    // Within the walk's reach is enough: its own arrival test also wants the pet facing a given way and heading
    // at the target, which a pet circling the target never does at once (it walked round a spot for minutes),
    // and a pet already beside it may never turn to (it stood by a rope the hand held still).
    int distance = pet.GetDistanceToSprite1(target);
    if (!pet.mWalk.centreDistance)
        distance -= pet.GetSpriteDrawRect1(target).Width() / 2 + pet.GetDrawRect().Width() / 2;
    return distance <= pet.Perception().locomotion.distance || pet.IsLocomotionTargetReached(target);
}

void SteppedPlan::CloseWithReward(PetSprite& pet)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    pet.HandleRewarded(goals->GetActiveGoalToken()->target1.get(), Get_EmptySprite(), true, false);
    goals->PlanSuccess();
}

void SteppedPlan::CommonTail(PetSprite& pet, PlanToken& token, const GoalManager::PlanRun& run)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals || !goals->IsSamePlanRun(token, run)) return;
    switch (PhaseOf(token.stepIndex)) {
    case eStepSuccess:
        token.status = ePlanAdvance;
        goals->UpdatePlan(token);
        break;
    case eStepFailure: goals->PlanFailure(); break;
    default: break;
    }
}
