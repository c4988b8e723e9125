/*
 * Plays short reactions to contact: nipping, answering a nudge, being painted, and curling up to
 * roll. Each Step launches one action per entry case and closes with the reward in its last step,
 * while success and failure cases skip, repeat or branch. Targets come from the token and may
 * vanish, so the plans that depend on them test for that. Cats and dogs take different paths after
 * a nudge.
 */
#include "Kovi/behaviour/plans/ContactPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMouthBall = 3;
constexpr int kDogLookAction = 496;
constexpr int kCurlAction = 482;
constexpr int kRollAction = 487;
constexpr int kUncurlAction = 488;
constexpr int kRollSpeed = 50;
constexpr int kSideOnTolerance = 25;
// Index of the retry counter in the token's variables, not a number of retries.
constexpr int kRetries = 0;

using behaviorhelpers::IsCat, behaviorhelpers::CloseDistance;

using shellstate::PlayArea;

} // namespace

// ---- Nipping ----

void PlanNipAtPet::Start(PetSprite& pet, PlanToken& token)
{
    pet.mBouts.nipping = true;
    // The pet that nips uses steps 0 and 1, the one nipped uses 10 and 11; Step treats the pairs
    // alike.
    if (token.parameters[0] == 0) GoToStep(pet, token, 10);
}

void PlanNipAtPet::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* other = token.target2.get();
    if (PhaseOf(token.stepIndex) == eStepRun &&
        (IsEmpty(other) || pet.IsSpriteInContainer1(other) || pet.IsSpriteBeingHeldByCursor1(other) ||
         other->GetIsBehindPetDoor())) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
    case Enter(10): {
        const int step = StepOf(token.stepIndex);
        // Resumed after the bout ended meanwhile: there is nothing left to do.
        if (!pet.mBouts.nipping) {
            GoToStep(pet, token, step + 1);
            break;
        }
        // The test above covers the run phase alone, so an entry has to check the partner itself.
        if (IsEmpty(other)) {
            Fail(pet);
            break;
        }
        // An interruption resumes at the same role's entry, where the nipping flag decides whether
        // the bout goes on or closes.
        token.goToStep = Enter(step);
        pet.NipAtPet2(other, step == 0);
        break;
    }
    case Enter(1):
    case Enter(11): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Nudged ----

int PlanNudged::ReactionFor(int d)
{
    // The size and sign of d select the action: -40 gives 494, 40 gives 495, and 100 is beyond
    // both side ranges and gives 493.
    if (std::abs(d) <= 31) return 492;
    if (d >= -95 && d <= -33) return 494;
    if (d >= 33 && d <= 95) return 495;
    return 493;
}

void PlanNudged::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* nudger = token.target2.get();
    switch (token.stepIndex) {
    case Enter(0): {
        // Something held at a ball other than the mouth's is let go before the reaction; a thing
        // in the mouth stays.
        if (pet.GetControlSprite() && pet.GetHoldBall() != pet.MapFromUBall(UBall(kMouthBall)))
            pet.DetachSprites(-1, 666);
        pet.ResetStack(eResetHard, 5);
        pet.SupressNextAutoTransition();
        // With the nudger gone the difference counts as 0, which selects 492. Otherwise it is
        // wrapped round the circle: nudger at -120 and pet at 100 give -220, which becomes 36 and
        // selects 495.
        const int d = IsEmpty(nudger) ? 0
                                      : NormalizeAngleFunc(pet.GetSpriteRotation1(nudger) -
                                                           pet.GetSpriteRotation1(&pet));
        pet.PlayUAction4(UAction(ReactionFor(d)), false, nudger, nudger, true);
        if (IsCat(pet)) pet.LookAtSprite1(nudger);
        break;
    }
    case MakePlanStepIndex(0, eStepSuccess):
        // A cat has looked at the nudger during the reaction and goes straight to the end; a dog
        // does its looking in step 1.
        if (IsCat(pet)) GoToStep(pet, token, 2);
        break;
    case Enter(1):
        pet.LookAtSprite1(nudger);
        pet.PlayUAction4(UAction(kDogLookAction), false, nudger, nudger, true);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Painted ----

void PlanPainted::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* painter = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0): {
        const int rotation = pet.GetSpriteRotation1(&pet);
        // The target keeps the sign of the present rotation, so the pet turns to the nearer side.
        // At rotation 40 a target of 60 is only 20 away and the turn is skipped; at 10 it is 50
        // away and the pet turns.
        const int t = rotation < 0 ? rand2(-70, -50) : rand2(50, 70);
        if (std::abs(t - rotation) < kSideOnTolerance) {
            GoToStep(pet, token, 1);
            break;
        }
        pet.BounceToRotation1(t);
        pet.LookAtSprite1(painter);
        break;
    }
    case MakePlanStepIndex(0, eStepFailure):
        if (token.stepSeconds < kMostTurnSeconds && token.variables[kRetries] < kMostTurnRetries) {
            ++token.variables[kRetries];
            GoToStep(pet, token, 0);
        }
        break;
    case Enter(1): pet.BePaintedBySprite1(painter); break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Potato bug ----

void PlanPotatoBug::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0):
        pet.PlayUAction4(UAction(kCurlAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(1): {
        XPoint ahead = pet.GetDrawPoint();
        // Looks ahead by 2.2 times the close distance, with the fraction cut off: 50 gives 110. A
        // roll that would end outside the play area is not started.
        ProjectPoint(&ahead, pet.GetSpriteRotation1(&pet), long(std::trunc(CloseDistance(pet) * 2.2)));
        const XRect play = PlayArea();
        const bool outside = ahead.x < play.left || ahead.x >= play.right || ahead.y < play.top ||
                             ahead.y >= play.bottom;
        if (outside || rand2(0, 99) < kSkipRollChance) {
            GoToStep(pet, token, 2);
            break;
        }
        pet.PotatoBug2(kRollAction, kRollSpeed);
        break;
    }
    // A finished roll jumps over step 2, which uncurls a pet that did not roll.
    case MakePlanStepIndex(1, eStepSuccess): GoToStep(pet, token, 3); break;
    case Enter(2): pet.PotatoBug2(kUncurlAction, 0); break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}
