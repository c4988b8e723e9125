/*
 * Runs two short step machines on a pet. The first takes a caught sprite through a mouth action,
 * grooming and a fresh pick-up, and fails as soon as that sprite is gone. The second walks to the
 * pet's hoard point and plays a guarding action there, with an even chance of a second round. Both
 * end through CloseWithReward.
 */
#include "Kovi/behaviour/plans/GroomPlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Platform/Random.h"

namespace {

constexpr int kMouthAction = 92;
constexpr int kGroomHeldAction = 405;
using behaviorhelpers::kPickUpAction;
constexpr int kGuardAction = 420;
constexpr int kGuardOnceChance = 50;

} // namespace

void PlanGroomCapturedSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* caught = token.target2.get();
    // The sprite gone from the world: nothing left to groom or pick up.
    if (!caught) {
        if (GoalManager* goals = pet.GetGoalManager()) goals->PlanFailure();
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): pet.PlayUAction4(UAction(kMouthAction), false, token.target1.get(), caught, true); break;
    case Enter(1):
        pet.LookAtSprite1(caught);
        pet.PlayUAction4(UAction(kGroomHeldAction), false, token.target1.get(), caught, true);
        break;
    case Enter(2):
        // The pick-up settings are cleared before the call that uses them.
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(caught, UAction(kPickUpAction), nullptr, false);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanGuardSprites::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.flags[1] = false;
        pet.LocomoteToPoint2(pet.mHoardPoint.x, pet.mHoardPoint.y);
        break;
    case Enter(1):
    case Enter(2):
        // Both rounds share this entry. An interrupted round resumes with the walk, so the pet is
        // back at the hoard before it guards again.
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(kGuardAction), false, token.target1.get(), pet.GetUtilitySprite(0), true);
        break;
    case MakePlanStepIndex(1, eStepSuccess):
        // A draw of 49 skips to the close; a draw of 50 goes on to step 2, the second round.
        if (platform::GamePercent() < kGuardOnceChance) GoToStep(pet, token, 3);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}
