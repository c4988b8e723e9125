/*
 * This plan brings a pet into a basket through numbered steps: watch while someone holds the
 * basket, walk to a point above it, get in, and close with a reward. Step first checks that the
 * basket is still usable and then acts on the current step and phase.
 */
#include "Kovi/behaviour/plans/BasketPlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

namespace {

using behaviorhelpers::At, behaviorhelpers::kWatchAction;
constexpr int kSlack = 128;

bool Held(PetSprite& pet, VrelSprite* basket) { return pet.GetSpriteHoldingSprite1(basket) != nullptr; }

} // namespace

void PlanInBasket::Start(PetSprite& pet, PlanToken& token)
{
    VrelSprite* basket = token.target1.get();
    if (IsEmpty(basket)) {
        Fail(pet);
        return;
    }
    // The clock is started once per plan, before any step, because the limit on waiting is
    // measured from here.
    stepframes::Start(StepClockOf(token));
    AlreadyInBasket(token) = pet.IsSpriteInThisContainer2(&pet, basket);
    if (AlreadyInBasket(token)) GoToStep(pet, token, 2);
    else if (Held(pet, basket)) GoToStep(pet, token, 1);
}

void PlanInBasket::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* basket = token.target1.get();
    if (IsEmpty(basket)) {
        Fail(pet);
        return;
    }
    stepframes::Note(StepClockOf(token), token);
    if (PhaseOf(token.stepIndex) == eStepRun) {
        if (pet.IsSpriteInContainer1(basket)) {
            Fail(pet);
            return;
        }
        // If the basket is picked up while the pet is walking to it, the pet goes back to
        // watching.
        if (StepOf(token.stepIndex) == 1 && Held(pet, basket)) {
            GoToStep(pet, token, 0);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(0): pet.WaitAndWatchSprite3(basket, UAction(kWatchAction), false); break;
    case At(0, eStepSuccess):
        // Once the basket is let go the pet walks to it. While it is held the watching repeats,
        // and since the clock is not reset, the limit covers the whole plan and not each wait.
        if (!Held(pet, basket)) GoToStep(pet, token, 1);
        else if (stepframes::Seconds(StepClockOf(token)) <= kMostHeldSeconds) GoToStep(pet, token, 0);
        else Fail(pet);
        break;
    case Enter(1): {
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.words[1] = kSlack;
        pet.Perception().locomotionTarget = basket;
        XPoint above = pet.GetSpriteLocation1(basket);
        above.y -= kAboveBasket;
        GoalManager* goals = pet.GetGoalManager();
        // The locomotion call may end or replace this plan run, so the pet is told to look at the
        // basket only if the same run is still active.
        const GoalManager::PlanRun run = goals->MarkPlanRun(token);
        pet.LocomoteToPoint2(above.x, above.y);
        if (goals->IsSamePlanRun(token, run)) pet.LookAtSprite1(basket);
        break;
    }
    case Enter(2): pet.InBasket3(basket, !AlreadyInBasket(token), token.parameters[0] == kStay); break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}
