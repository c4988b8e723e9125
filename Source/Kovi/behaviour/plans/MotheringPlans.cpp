/*
 * Brings a parent to its young, docks with it and plays one action on it. The steps run in order:
 * walk to the young one, walk to a spot measured from its nose, dock, act, close with a reward. A
 * failed dock starts again from the first walk, and the time limit on the whole plan bounds that
 * loop. The spot travels between steps as the draw point of the pet's utility sprite.
 */
#include "Kovi/behaviour/plans/MotheringPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/goals/MotheringGoals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Platform/Random.h"

#include "Engine/core/XMath.h"

namespace {

using behaviorhelpers::kNoseBall, behaviorhelpers::kFlankBall, behaviorhelpers::kMeetBall;

// The first parameter has two uses: this one value selects the flank, and any other is the
// distance from the nose to stand at.
bool BesideFlank(const PlanToken& token) { return token.parameters[0] == mothering::kBesideFlank; }

// Past the wait, a chance each tick (higher for a more caring pet) that the parent is content where it is.
bool Content(PetSprite& pet, const PlanToken& token)
{
    return token.stepSeconds > mothering::kGiveUpSeconds &&
           rand2(0, 99) < pet.MapTraitToRange(BehaviorTrait(2), 3, 8);
}

} // namespace

void PlanMothering::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* young = token.target2.get();
    // Tested before the switch because the steps below use the young one without checking it
    // again.
    if (IsEmpty(young)) {
        // The young pet went away: nothing left to tend.
        CloseWithReward(pet);
        return;
    }
    // Measured over the whole plan, so going back to step 0 does not restart it. Only the run
    // phase is cut short; a step's entry and its failure are still handled below.
    if (PhaseOf(token.stepIndex) == eStepRun && token.planSeconds > mothering::kGiveUpSeconds) {
        CloseWithReward(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.words[1] = 32;
        pet.Perception().locomotionTarget = young;
        pet.LocomoteToSprite1(young);
        break;
    case MakePlanStepIndex(0, eStepRun):
    case MakePlanStepIndex(1, eStepRun):
        if (Content(pet, token)) CloseWithReward(pet);
        break;
    case Enter(1): {
        pet.DetachSprites(-1, 666);
        auto* other = dynamic_cast<PetSprite*>(young);
        const XPoint nose = other ? other->GetNosePointIfFacingForward() : pet.GetSpriteLocation1(young);
        // The flank value is a selector, so a real distance has to replace it before the
        // projection.
        const int distance = BesideFlank(token) ? mothering::kFlankNoseDistance : token.parameters[0];
        // The offset is turned by the young one's rotation, so the spot moves round with its
        // facing.
        const XPoint spot =
            pet.ProjectPointGivenRotation(nose, pet.GetSpriteRotation1(young), XPoint(0, distance), false);
        // The walk needs a sprite to head for, so without the marker the plan fails.
        Sprite_Util* marker = pet.GetUtilitySprite(0);
        if (!marker) {
            Fail(pet);
            return;
        }
        marker->SetDrawPoint(spot);
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.words[1] = 32;
        l.flags[1] = false;
        l.words[2] = 5;
        // Arrival is tested at every step, so a spot right by the young pet is reached.
        l.arrivalMode = 4;
        pet.LocomoteToSprite1(marker);
        break;
    }
    case Enter(2): {
        pet.LookForward();
        pet.EyeTrackSprite1(young);
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = d.balls[1] = pet.MapFromUBall(UBall(kNoseBall));
        if (BesideFlank(token)) {
            auto* other = dynamic_cast<PetSprite*>(young);
            XPoint side = other ? other->GetBallPoint(other->MapFromUBall(UBall(kFlankBall)))
                                : pet.GetSpriteLocation1(young);
            // A rotation of 0 or less counts as left, 1 or more as right. The slack and the
            // sideways shift take the same sign, so both must change together.
            const bool facingLeft = pet.GetSpriteRotation1(young) < 1;
            d.marker = facingLeft ? -mothering::kFlankSlack : mothering::kFlankSlack;
            side.x += facingLeft ? -mothering::kFlankShift : mothering::kFlankShift;
            if (Sprite_Util* marker = pet.GetUtilitySprite(0)) marker->SetDrawPoint(side);
            pet.SetTarget(young, 3);
        } else {
            // Drawn afresh on each entry, so a repeated dock may use another value.
            d.marker = rand2(120, 136);
        }
        // The young one shuffles while she docks: a dock that ends within this much of it holds.
        d.phase = mothering::kDockTolerance;
        pet.BounceDockToSprite2(young, pet.MapFromUBall(UBall(kMeetBall)));
        break;
    }
    // The young one may have moved, so the approach is redone from the first walk. Misses are not
    // counted here; the plan's time limit ends the retries.
    case MakePlanStepIndex(2, eStepFailure): GoToStep(pet, token, 0); break;
    case Enter(3): pet.PlayUAction4(UAction(token.parameters[1]), false, token.target1.get(), young, true); break;
    case Enter(4): CloseWithReward(pet); break;
    default: break;
    }
}
