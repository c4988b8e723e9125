/*
 * Plays a pet's meals as states that run frame by frame: entering pushes an action script, later
 * frames advance it with PopScript, and the script's cues time the attaching, biting and
 * swallowing of food. The target food and the chosen action sit in the pet's Perception record,
 * while mEating keeps what one frame must remember for the next. Results leave through Report as a
 * plan step status; no state here switches the pet to another state itself.
 */
#include "Kovi/behaviour/states/EatingStates.h"


#include "Engine/core/XMath.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/SpriteDrinkable.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cstdlib>

namespace {

constexpr int kEat = 412;
constexpr int kDrink = 413;
constexpr int kFlavorCatnip = 6;
constexpr int kFlavorWater = 14;
constexpr uint32_t kCodeMedicineCure = 0x4D53434B; // 'MSCK'

void Report(PetSprite& pet, PlanStatus status)
{
    // Without a goal manager the status is dropped, and the state keeps running.
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetPlanStepStatus(status);
}

int Mouth(PetSprite& pet) { return pet.MapFromUBall(UBall(3)); }

using behaviorhelpers::Held;

void LookAtBowl(PetSprite& pet, VrelSprite* bowl)
{
    pet.LookForward();
    pet.EyeTrackSprite1(bowl);
}

void Bite(PetSprite& pet, VrelSprite& food)
{
    if (food.GetAdjValue(eAdjToyz) == 5)
        if (auto* bowl = dynamic_cast<Sprite_Bowl*>(&food); bowl && bowl->GetMedicated()) {
            // Clearing the mark first makes one bowl cure once. The sickness value is recorded
            // before it is set to 0, or the vet history would show nothing cured.
            bowl->SetMedicated(false);
            if (KoviInfo* record = pet.GetKoviInfo(); record && record->vetHistory)
                record->vetHistory->Record(kCodeMedicineCure, PetSprite::GetPetBiorhythm2(&pet, eBioSickness), 60);
            PetSprite::SetPetBiorhythm3(&pet, eBioSickness, 0);
        }
    if (pet.Perception().action == kDrink) {
        // Water that is not a SpriteDrinkable passes through here without being used up. The
        // return below keeps a drink from reaching Eat.
        if (auto* drink = dynamic_cast<SpriteDrinkable*>(&food)) {
            drink->DoDrink(pet);
            if (!drink->IsMoreToDrink()) pet.ResetStack(eResetFinish, 5);
        }
        pet.mEating.favouriteFood = false;
        return;
    }
    if (platform::GameChance(75) || food.GetAdjValue(eAdjFlavor) == kFlavorCatnip) pet.PetJustAteSomething(&food);
    food.Eat();
    // The size left counts down towards the fully eaten size, so reaching or passing it means the
    // food is gone and the running script is cut short.
    if (food.GetEatenSize() <= food.GetFullyEatenSize()) pet.ResetStack(eResetFinish, 5);
}

} // namespace

void StateEatCapturedSprite::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (entering) {
        pet->mEating.swallowed = false;
        pet->PushUAction(159);
        return;
    }
    if (leaving) {
        pet->StopAnySocialDiversion();
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // Skipped when the food already hangs at the mouth, so it is not attached twice.
    if (pet->IsCued(2) && pet->GetHoldBall() != Mouth(*pet)) {
        // The food may have gone (eaten by another, deleted) since the command captured it.
        VrelSprite* food = pet->Perception().target.get();
        if (!food) return Report(*pet, ePlanStepFailed);
        pet->AttachSprite(food, Mouth(*pet), 0, -1, nullptr, true, eStackModePlain);
    }
    // An empty mouth is a failure before the swallow but normal after it, which is why the
    // swallowed flag is set ahead of IngestSprite.
    if (!pet->mEating.swallowed && !Held(*pet)) return Report(*pet, ePlanStepFailed);
    if (pet->IsCued(0)) {
        pet->mEating.swallowed = true;
        pet->IngestSprite(Held(*pet));
        pet->ResumeSocialDiversion();
        return Report(*pet, ePlanStepSucceeded);
    }
    if (flags & kStepStackRanOut) Report(*pet, ePlanStepFailed);
}

void StateEatDrinkFromBowl::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    // Only a pet eats; anything else given this state does nothing.
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    EatingRecord& e = pet->mEating;
    if (leaving) {
        if (PetSprite::GetPetBiorhythm2(pet, eBioCatnipped) > 10) e.catnipHigh = true;
        pet->DetachSprites(-1, 666);
        return;
    }
    VrelSprite* food = pet->Perception().target.get();
    if (!food) return Report(*pet, ePlanStepFailed);
    if (entering) {
        const bool drinks = dynamic_cast<SpriteDrinkable*>(food) || food->GetAdjValue(eAdjFlavor) == kFlavorWater;
        // Kept in Perception because Bite and the repeat at the end of a run both branch on it.
        pet->Perception().action = drinks ? kDrink : kEat;
        pet->PushUAction(pet->Perception().action);
        e.actions = 0;
        // At 256 steps to the circle, 64 is a quarter turn either way; a pet turned further, or
        // one at catnip, eats without being attached to the food.
        if (std::abs(pet->GetSpriteRotation1(pet)) <= 64 && food->GetAdjValue(eAdjFlavor) != kFlavorCatnip)
            pet->AttachSprite(food, Mouth(*pet), 0, -1, nullptr, false, EStackMode(1));
        e.bowlPoint = pet->GetSpriteLocation1(food);
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    if (pet->IsCued(4)) LookAtBowl(*pet, food);
    if (pet->IsCued(17)) Bite(*pet, *food);
    const XPoint at = pet->GetSpriteLocation1(food);
    // The limit applies to the move since the last check, because bowlPoint is updated below. A
    // bowl going from x 100 to 102 is followed and 102 becomes the new base; a jump from 100 to
    // 103 ends the step.
    if (std::abs(at.x - e.bowlPoint.x) >= 3 || std::abs(at.y - e.bowlPoint.y) >= 3)
        return Report(*pet, ePlanStepFailed);
    e.bowlPoint = at;
    const XPoint chin = pet->GetBallPoint(Mouth(*pet));
    const XRect bowl = pet->GetSpriteDrawRect1(food);
    // Screen y grows downwards, so this means that the mouth is level with or below the bowl's
    // lower edge: a chin at 210 fails against a bottom of 200.
    if (chin.y >= bowl.bottom) {
        platform::Trace(platform::kTraceBehaviour, "chin diff %d", chin.y - bowl.bottom);
        return Report(*pet, ePlanStepFailed);
    }
    if (!(flags & kStepStackRanOut)) return;
    ++e.actions;
    if (pet->Perception().action == kDrink) {
        // The count was just raised, so the first three runs are certain to repeat and the fourth
        // is the earliest that can end the drinking.
        if (e.actions > 3 && platform::GameChance(10)) return Report(*pet, ePlanStepSucceeded);
    } else {
        // Used-up food ends the meal whatever the pet's fullness; a full pet may also stop by its liveliness.
        if (food->GetEatenSize() <= food->GetFullyEatenSize()) return Report(*pet, ePlanStepSucceeded);
        if (PetSprite::GetPetBiorhythm2(pet, eBioFullness) == 100 &&
            platform::GameChance(pet->MapTraitToRange(eTraitLiveliness, 0, 100)))
            return Report(*pet, ePlanStepSucceeded);
    }
    // Starts the same action again within this frame, leaving no gap between runs. Cue 4 is tested
    // again because this second PopScript may have raised it.
    pet->PushUAction(pet->Perception().action);
    if (!pet->PopScript(&flags) && pet->IsCued(4)) LookAtBowl(*pet, food);
}

void StateEatFromHand::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (entering) {
        pet->ResetLayeredAction(0);
        pet->PushLayeredUAction(521, 1, 0);
        pet->PushUAction(1);
        return;
    }
    if (leaving) {
        pet->StopAnySocialDiversion();
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    if (pet->IsLayerCued(2)) {
        VrelSprite* food = pet->GetWhatThisSpriteIsHolding1(Get_g_CursorSprite());
        const XPoint at = pet->GetBallPoint(pet->MapFromUBall(UBall(10)));
        // Food out of reach is not a failure yet: the pet plays on, and the step fails once the
        // script runs out.
        if (food && pet->GetDistanceFromPointToSprite2(at, food) < 20) {
            pet->AttachSprite(food, Mouth(*pet), 0, -1, nullptr, true, eStackModePlain);
            pet->IngestSprite(food);
            pet->mEating.fromHand[0] = pet->mEating.fromHand[1] = true;
            pet->ResumeSocialDiversion();
            if (XCursor* hand = XCursor::theirCursor) hand->PushTransitionToNeutral(0);
            return Report(*pet, ePlanStepSucceeded);
        }
    }
    if (flags & kStepStackRanOut) Report(*pet, ePlanStepFailed);
}
