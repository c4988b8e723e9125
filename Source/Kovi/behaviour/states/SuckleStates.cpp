/*
 * Runs a pet's drinking from a bottle, first while the user holds it and then, for some pets, with
 * the bottle attached to the pet's own mouth. Both states work on pet.mSuckle: the standing state
 * fills in the bottle from the plan's target, and the on-back state relies on finding it there. On
 * each frame the bottle and the hand are checked first; a script that has run out then counts as
 * one sip, and FinishSip feeds the pet and decides whether it is done.
 */
#include "Kovi/behaviour/states/SuckleStates.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Model/balls/XGlomz.h"
#include "Model/script/ScriptVerbs.h"

namespace {

constexpr int kSuckle = 280;
constexpr int kPullAfterBottle = 281;
constexpr int kSuckleOnBack = 282;
constexpr int kNewbornSuckle = 431;
// The pet's lips close over the teat: both balls are hidden while it drinks.
constexpr int kMouthUBall = 19;
constexpr int kTeatBall = 3;
constexpr int kUseSuckling = 3;
constexpr int kFoleyGrabbed = 0;
constexpr int kFoleyLetGo = 5;
// Beyond the pull distance the pet leans after the bottle; beyond the reach it gives up.
constexpr int kPullDistance = 75;
constexpr int kReach = 100;

void Report(PetSprite& pet, PlanStatus status)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetPlanStepStatus(status);
}

int MouthBall(PetSprite& pet) { return pet.MapFromUBall(UBall(kMouthUBall)); }

void ShowMouthBall(PetSprite& pet, bool show)
{
    if (XGlomz* model = pet.GetGlomz()) model->ShowOrHideBall(MouthBall(pet), show);
}

void ShowTeat(VrelSprite& bottle, bool show)
{
    if (XGlomz* model = bottle.GetGlomz()) model->ShowOrHideBall(kTeatBall, show);
}

// The bottle knows who drinks from it, and how.
void SetUser(VrelSprite& bottle, PetSprite* pet)
{
    if (auto* toy = dynamic_cast<ToySprite3D*>(&bottle)) {
        toy->SetTuggingPet(pet);
        toy->SetTugMode(pet ? kUseSuckling : 0);
    }
}

bool IsFull(PetSprite& pet)
{
    // At 95 or below the pet is never full. Above that it is still a draw, with the larger
    // argument for a liveliness of 30 or more, so drinking ends at a varying sip.
    if (PetSprite::GetPetBiorhythm2(&pet, eBioFullness) <= 95) return false;
    return platform::GameChance(pet.GetTraitValue2(&pet, eTraitLiveliness) >= 30 ? 20 : 5);
}

// One finished sip: every tenth, the first included, feeds the pet. True when the pet is done drinking and the
// step has been reported.
bool FinishSip(PetSprite& pet, VrelSprite& bottle)
{
    SuckleRecord& s = pet.mSuckle;
    // The count still excludes this sip, so 0, 10 and 20 feed: the first, eleventh and
    // twenty-first. Feeding comes before IsFull so that this meal can already count.
    if (s.sips % 10 == 0) pet.PetJustAteSomething(&bottle);
    const bool full = IsFull(pet);
    ++s.sips;
    // Tested after the increment, so the eleventh sip is the earliest that can end the drinking,
    // however full the pet was at the start.
    if (full && s.sips > 10) {
        Report(pet, ePlanStepSucceeded);
        return true;
    }
    return false;
}

// Drops the running script and sets the lean between two target elements, the first naming the
// cursor with the pet's drawn size, the second all zeros. Perception().action stays at
// kPullAfterBottle until the next sip, which keeps the caller from starting the lean again on each
// frame.
void PullAfterBottle(PetSprite& pet, VrelSprite& bottle)
{
    pet.ResetStack(eResetSoft, 5);
    pet.GetFudger(kFudgerRotation).SetAimRate(100);
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    const XRect size = pet.GetDrawRect();
    pet.PushScriptElements({eVerbTargetSprite4, cursor ? cursor->GetSessionID() : 0, size.right - size.left,
                            size.bottom - size.top, 3, eVerbEndPos});
    pet.Perception().action = kPullAfterBottle;
    pet.PushUAction(kPullAfterBottle);
    pet.PushScriptElements({eVerbTargetSprite4, 0, 0, 0, 0, eVerbEndPos});
    bottle.PlayFoleySound(kFoleyGrabbed, -1);
}

} // namespace

void StateSucklingStand::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    SuckleRecord& s = pet->mSuckle;
    int& action = pet->Perception().action;
    const bool newborn = pet->GetIsNewborn();
    if (leaving) {
        // Lying down carries the drink on, so the hidden balls and the recorded bottle are left
        // for StateSucklingOnBack. For any other next state they are put back or cleared here.
        const bool ontoBack = pet->GetStateMachine().GetNextState() == eStateSucklingOnBack;
        if (VrelSprite* bottle = s.bottle.get()) {
            SetUser(*bottle, nullptr);
            bottle->SetTarget(nullptr, -1);
            if (!ontoBack) {
                bottle->PlayFoleySound(kFoleyLetGo, -1);
                ShowTeat(*bottle, true);
            }
        }
        if (!ontoBack) {
            ShowMouthBall(*pet, true);
            s.bottle = nullptr;
        }
        for (int f : {int(kFudgerRotation), int(kFudgerHeadRotation), int(kFudgerHeadTilt)}) pet->GetFudger(f).Reset();
        if (newborn) pet->EyesClosed();
        return;
    }
    if (entering) {
        s.bottle = pet->Perception().target.get();
        if (VrelSprite* bottle = s.bottle.get()) {
            SetUser(*bottle, pet);
            ShowTeat(*bottle, false);
            bottle->SetTarget(pet, 2);
        }
        ShowMouthBall(*pet, false);
        pet->LookAtSprite1(VrelSprite::s_CursorSprite.get());
        s.sips = 0;
        action = newborn ? kNewbornSuckle : kSuckle;
        pet->PushUAction(action);
        return;
    }
    // The bottle may have been deleted since the plan chose it, and only a ball-built toy can be drunk from.
    auto* bottle = dynamic_cast<ToySprite3D*>(s.bottle.get());
    if (!bottle) return Report(*pet, ePlanStepFailed);
    const int d = bottle->GetHandDistFromPetMouth(pet);
    // At a distance of 80 the pet leans and goes on drinking; at 101 the step fails below. Within
    // 75 a rare draw starts the same lean. A newborn never leans.
    if (!newborn && action != kPullAfterBottle && (d > kPullDistance || rand2(0, 200) == 1))
        PullAfterBottle(*pet, *bottle);
    if (d > kReach) return Report(*pet, ePlanStepFailed);
    if (!pet->IsSpriteBeingHeldByCursor1(bottle)) {
        // A puppy or a newborn needs the hand; a grown cat takes the bottle and drinks on its back.
        if (pet->GetAdjValue(eAdjChrz) == 1 || newborn) return Report(*pet, ePlanStepFailed);
        pet->AttachSprite(bottle, MouthBall(*pet), 0, -1, nullptr, true, eStackModePlain);
        pet->ResetStack(eResetSoft, 5);
        pet->NewState(eStateSucklingOnBack);
        return;
    }
    int flags = 0;
    // The frame ends here until the script has run out. After the push below PopScript is called
    // again, so the new action need not wait for the next frame.
    if (pet->PopScript(&flags) || !(flags & kStepStackRanOut)) return;
    if (FinishSip(*pet, *bottle)) return;
    if (platform::GameChance(20) || newborn)
        pet->EyesClosed();
    else
        pet->EyesNormal();
    action = newborn ? kNewbornSuckle : kSuckle;
    pet->PushUAction(action);
    pet->PopScript(&flags);
}

void StateSucklingOnBack::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    SuckleRecord& s = pet->mSuckle;
    if (leaving) {
        pet->DetachSprites(-1, 666);
        ShowMouthBall(*pet, true);
        if (VrelSprite* bottle = s.bottle.get()) {
            SetUser(*bottle, nullptr);
            bottle->PlayFoleySound(kFoleyLetGo, -1);
            ShowTeat(*bottle, true);
        }
        s.bottle = nullptr;
        return;
    }
    if (entering) {
        // The count starts over, so a pet that already drank standing needs at least eleven more
        // sips here.
        s.sips = 0;
        pet->LookForward();
        ShowMouthBall(*pet, false);
        if (VrelSprite* bottle = s.bottle.get()) {
            SetUser(*bottle, pet);
            ShowTeat(*bottle, false);
            bottle->PlayFoleySound(kFoleyGrabbed, -1);
        }
        pet->Perception().action = kSuckleOnBack;
        pet->PushUAction(kSuckleOnBack);
        return;
    }
    VrelSprite* bottle = s.bottle.get();
    if (!bottle) return Report(*pet, ePlanStepFailed);
    // The hand's hold is a failure here, while the standing state needs it for a puppy or a
    // newborn.
    if (pet->IsSpriteBeingHeldByCursor1(bottle)) {
        pet->ResetStack(eResetSoft, 5);
        return Report(*pet, ePlanStepFailed);
    }
    int flags = 0;
    if (pet->PopScript(&flags) || !(flags & kStepStackRanOut)) return;
    if (FinishSip(*pet, *bottle)) return;
    if (platform::GameChance(20))
        pet->EyesClosed();
    else
        pet->EyesNormal();
    pet->PushUAction(kSuckleOnBack);
    pet->PopScript(&flags);
}
