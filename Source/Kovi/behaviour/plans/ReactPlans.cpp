/*
 * Plays an ear-cocking reaction in step 0 and closes with a reward in step 1; a pet turned well
 * away may first go to step 2, which leads back to step 0 when it succeeds.
 */
#include "Kovi/behaviour/plans/ReactPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Random.h"

#include <cstdlib>

void PlanReactToSound::Start(PetSprite& pet, PlanToken& token)
{
    token.status = ePlanRunning;
    token.values[0] = rand2(5, 12);
    pet.EyesWideOpen();
    // Both sides count alike: a rotation of -120 passes the test as 120 does, while exactly 95
    // does not.
    if (std::abs(pet.GetSpriteRotation1(&pet)) > kTurnedAway && platform::GamePercent() < kLookRoundChance)
        GoToStep(pet, token, 2);
}

void PlanReactToSound::Step(PetSprite& pet, PlanToken& token)
{
    --token.values[2];
    switch (token.stepIndex) {
    case Enter(0):
        pet.LookAtUserEarCock();
        pet.PlayUAction4(UAction(token.parameters[0]), true, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(1): CloseWithReward(pet); break;
    case Enter(2): {
        pet.LookAtUser();
        if (platform::GamePercent() < kBounceChance) {
            // The bounce stays on the side the pet is turned to: from -120 it aims between -64 and
            // 0.
            const int rotation = pet.GetSpriteRotation1(&pet);
            pet.BounceToRotation1(rotation < 0 ? rand2(-64, 0) : rand2(0, 64));
        } else {
            pet.PlayUAction4(UAction(kStartleAction), true, token.target1.get(), token.target2.get(), true);
        }
        break;
    }
    case MakePlanStepIndex(2, eStepSuccess): GoToStep(pet, token, 0); break;
    default: break;
    }
}
