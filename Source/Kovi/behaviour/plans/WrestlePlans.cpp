#include "Kovi/behaviour/plans/WrestlePlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/states/PairedActions.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

namespace {

constexpr EventName kWrestleInvitation = EventName(40);
constexpr UNeutral kFacingNeutral = 16;

using behaviorhelpers::PartnerOf;

} // namespace

void PlanWrestlePet::Start(PetSprite& pet, PlanToken& token)
{
    pet.mBouts.wrestling = true;
    if (token.parameters[0] == 0) GoToStep(pet, token, 10);
}

void PlanWrestlePet::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = PartnerOf(pet, token);
    // A partner gone, shut in, in the hand or on its way out ends the wrestle.
    if (!partner || (PhaseOf(token.stepIndex) == eStepRun &&
                     (pet.IsSpriteInContainer1(partner) || pet.IsSpriteBeingHeldByCursor1(partner) ||
                      partner->mExitFlag))) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        // The pose the last action ended in: between actions the current action is none.
        if (!bouts::IsInNeutral(pet, kFacingNeutral)) {
            Fail(pet);
            return;
        }
        // Resumed after the bout already ended: nothing more to wrestle.
        if (!pet.mBouts.wrestling) {
            GoToStep(pet, token, 1);
            return;
        }
        token.goToStep = Enter(0);
        partner->PushEvent(kWrestleInvitation, Get_EmptySprite(), &pet);
        pet.WrestlePet2(partner, true);
        break;
    case Enter(10):
        if (!pet.mBouts.wrestling) {
            GoToStep(pet, token, 11);
            return;
        }
        token.goToStep = Enter(10);
        pet.WrestlePet2(partner, false);
        break;
    case Enter(1):
    case Enter(11): CloseWithReward(pet); break;
    default: break;
    }
}
