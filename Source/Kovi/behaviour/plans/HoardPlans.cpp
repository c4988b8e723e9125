#include "Kovi/behaviour/plans/HoardPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/GiftRecord.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"

namespace {

using behaviorhelpers::kDropAction;
constexpr int kHideAction = 96;
constexpr int kHideStyle = 8;
constexpr int kWideAvoid = 33;
constexpr int kCloseAvoid = 22;
constexpr int kRunGait = 2;

} // namespace

// ---- Carrying a toy to the hoard ----

void PlanHoardSprites::Start(PetSprite& pet, PlanToken& token) { GoToStep(pet, token, 1); }

void PlanHoardSprites::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    switch (token.stepIndex) {
    case Enter(1):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.flags[1] = false;
        pet.LocomoteToPoint2(pet.mHoardPoint.x, pet.mHoardPoint.y);
        break;
    case MakePlanStepIndex(1, eStepRun):
        // Taken from the mouth on the way: there is nothing left to hoard.
        if (pet.GetSpriteHoldingSprite1(token.target1.get()) != &pet) goals->PlanFailure();
        break;
    case Enter(2):
        token.goToStep = Enter(1);
        pet.DropSprite2(UAction(kDropAction), nullptr);
        break;
    case Enter(3): CloseWithReward(pet); return;
    default: break;
    }
}

// ---- Hiding behind the case ----

void PlanHideBehindSprite::Start(PetSprite&, PlanToken& token)
{
    HidingSeconds(token) = rand2(kLeastHidingSeconds, kMostHidingSeconds);
}

void PlanHideBehindSprite::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* carryingCase = Get_g_Case();
    if (!carryingCase) {
        // Nothing to hide behind in this scene.
        goals->PlanFailure();
        return;
    }
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    switch (token.stepIndex) {
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        const bool cat = pet.GetAdjValue(eAdjChrz) == 0;
        WatchAction(token) = cat ? PickFrom3(29, 27, 1) : 1;
        l.mode = kHideStyle;
        l.words[2] = token.parameters[0] == 1 && !cat ? kWideAvoid : kCloseAvoid;
        l.moreFlags[4] = true;
        pet.Perception().hideBehind = carryingCase;
        GiftRecordOf(pet).hidingMarker = GiftRecord::kHiding;
        l.words[0] = kRunGait;
        // Behind the case is overlapping it, as step 1 checks: within the walk's reach alone the pet would stop
        // beside the case and be sent back to it every frame.
        pet.mWalk.mustOverlap = true;
        pet.LocomoteToSprite1(carryingCase);
        pet.ResetStack(eResetSoft, 5);
        pet.PushUAction(kHideAction);
        break;
    }
    case MakePlanStepIndex(0, eStepRun):
        if (token.stepSeconds > 1 && l.words[2] == kWideAvoid) {
            l.words[2] = kCloseAvoid;
            token.parameters[0] = 0;
        }
        if (token.stepSeconds >= kMostWalkSeconds) goals->PlanFailure();
        break;
    case Enter(1):
        token.goToStep = Enter(0);
        pet.WaitAndWatchSprite3(token.target1.get(), UAction(WatchAction(token)), false);
        break;
    case MakePlanStepIndex(1, eStepRun):
        // Pushed out from behind the case: back behind it first.
        if (pet.AmIOverlappingWithSprite1(carryingCase)) break;
        if (++WalksBack(token) > kMostWalksBack) goals->PlanFailure();
        else GoToStep(pet, token, 0);
        break;
    case Enter(2):
        if (token.planSeconds < HidingSeconds(token)) GoToStep(pet, token, 1);
        else CloseWithReward(pet);
        return;
    default: break;
    }
    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    VrelSprite* watched = token.target1.get();
    if (IsEmpty(watched)) return;
    if (pet.IsSpriteInContainer1(watched)) {
        CloseWithReward(pet);
        return;
    }
    // Two pets hiding from each other would wait for ever.
    const auto* other = dynamic_cast<const PetSprite*>(watched);
    if (other && HidingMarkerOf(*other) == GiftRecord::kHiding) goals->PlanFailure();
}
