#include "Kovi/behaviour/plans/TugPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/plans/StepFrames.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Kovi/world/CursorSprite.h"
#include "Engine/core/XMath.h"
#include "Platform/Random.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

using behaviorhelpers::At, behaviorhelpers::CloseDistance;

using shellstate::PlayArea;

GoalToken* ActiveGoalOf(VrelSprite* sprite)
{
    auto* other = dynamic_cast<PetSprite*>(sprite);
    GoalManager* goals = other ? other->GetGoalManager() : nullptr;
    return goals ? goals->GetActiveGoalToken() : nullptr;
}

int& WaitsOf(PlanToken& token) { return token.values[0]; }
int& RetriesOf(PlanToken& token) { return token.values[1]; }
// The tug flag was seen set since the invitation.
bool& TugSeen(PlanToken& token) { return token.flags[0]; }
int& CatchAngle(PlanToken& token) { return token.values[2]; }
// The thrower's watch repeats its one step: timed in frames.
stepframes::Clock WaitClockOf(PlanToken& token) { return {token.variables[0], token.variables[1]}; }

// The toss point each pet keeps for the throw.
XPoint& TossPoint(PetSprite& pet) { return pet.mBouts.rememberedPoint; }

// Retries a failed step while the step is young, a bounded number of times.
void RetryOrFail(PetSprite& pet, PlanToken& token, int step)
{
    if (token.stepSeconds < PlanTossSpriteWithPet::kRetrySeconds &&
        ++RetriesOf(token) <= PlanTossSpriteWithPet::kMostRetries)
        SteppedPlan::GoToStep(pet, token, step);
    else
        SteppedPlan::Fail(pet);
}

} // namespace

int tug::ToyDistanceFromMouth(VrelSprite* toy, PetSprite& pet)
{
    auto* built = dynamic_cast<ToySprite3D*>(toy);
    return built ? built->GetToyDistFromPetMouth(&pet) : INT_MAX;
}

// ---- Tug ----

void PlanTugOnSprite::Start(PetSprite& pet, PlanToken& token)
{
    WaitsOf(token) = 0;
    RetriesOf(token) = 0;
    TugSeen(token) = false;
    if (pet.IsThisAPet(token.target2.get())) GoToStep(pet, token, 11);
}

void PlanTugOnSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    VrelSprite* partner = token.target2.get();
    // A toy or partner that went away (deleted, a pet put away) leaves nothing to tug with.
    if (IsEmpty(toy) || !partner) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && pet.IsSpriteInContainer1(toy)) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    // With the hand: walk up to the toy it holds and wait until it is close to the mouth.
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        auto& walk = pet.Perception().locomotion;
        walk.angles[0] = -64;
        walk.angles[1] = 64;
        walk.angles[2] = 64;
        walk.moreFlags[1] = rand2(0, 99) < 50;
        pet.LocomoteToSprite1(toy);
        break;
    }
    // A free walk tests its arrival on its first frame only; after that the plan ends it where the toy is within
    // reach, or the pet walks past the hand and circles it, or stands by it facing away, for good.
    case At(0, eStepRun):
        if (WithinWalkReach(pet, toy)) GoToStep(pet, token, 1);
        break;
    case Enter(1):
        pet.WaitAndWatchSprite3(toy, UAction(222), false);
        pet.EyesMean();
        break;
    case At(1, eStepRun):
        if (!pet.IsSpriteBeingHeldByCursor1(toy)) Fail(pet);
        else if (!WithinWalkReach(pet, toy)) GoToStep(pet, token, 0);
        else if (tug::ToyDistanceFromMouth(toy, pet) < kTugReach) GoToStep(pet, token, 2);
        break;
    case At(1, eStepSuccess): GoToStep(pet, token, 1); break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.UserTugSprite1(toy);
        break;
    case Enter(3): CloseWithReward(pet); break;
    // With a dog: walk up, turn to the side, invite it and wait for its tug.
    case Enter(11): {
        AffinityDescriptor affinity;
        Personality* personality = pet.GetPersonality();
        if (!personality || !personality->GetAffinity(partner->GetLoadInfo().guid, affinity)) pet.EyesMean();
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.moreFlags[1] = false;
        pet.Perception().locomotion.distance = 2 * CloseDistance(pet);
        pet.LocomoteToSprite1(partner);
        break;
    }
    case Enter(12): {
        const XRect me = pet.GetSpriteDrawRect1(&pet);
        const int facing = PlayArea().right - me.left >= CloseDistance(pet) ? -64 : 64;
        if (std::abs(MinDiffAngle(facing, pet.GetSpriteRotation1(&pet))) <= 24) {
            GoToStep(pet, token, 13);
            break;
        }
        GoalManager* goals = pet.GetGoalManager();
        const GoalManager::PlanRun run = goals->MarkPlanRun(token);
        pet.BounceToRotation1(facing);
        if (goals->IsSamePlanRun(token, run)) pet.LookAtSprite1(partner);
        break;
    }
    case At(12, eStepFailure): RetryOrFail(pet, token, 12); break;
    case Enter(13):
        // The reply's tug turns goals off and on again: goals coming back on must resume this plan (the end of
        // the tug sends it on to the completion) rather than drop the goal.
        if (GoalToken* mine = pet.GetGoalManager()->GetActiveGoalToken()) mine->replace = false;
        if (auto* other = dynamic_cast<PetSprite*>(partner)) other->PushEvent(EventName(33), Get_EmptySprite(), &pet);
        pet.WaitAndWatchSprite3(partner, UAction(266), false);
        break;
    case At(13, eStepRun):
        // The invited dog answers by tugging: once the tug has come and gone, the game is over.
        if (pet.mBouts.tugging) TugSeen(token) = true;
        else if (TugSeen(token)) GoToStep(pet, token, 14);
        else if (WaitsOf(token) > kMostWaits) Fail(pet);
        break;
    case At(13, eStepSuccess):
        ++WaitsOf(token);
        GoToStep(pet, token, 13);
        break;
    case Enter(14): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Toss ----

namespace {

// The thrower's spot near the lower left corner of the room. Where the carrying case stands over it, a walk there
// never arrives: the spot is moved out to the right of the case, where the thrower stands on the open floor.
XPoint ThrowingSpot(PetSprite& pet)
{
    const XRect screen = PlayArea();
    XPoint spot(screen.left + 50, screen.bottom - 150);
    if (Sprite_Case* carryingCase = pet.IsShelfHere0() ? Get_g_Case() : nullptr) {
        const XRect r = carryingCase->GetDrawRect();
        if (r.Contains(spot)) spot.x = std::min<int>(r.right + pet.GetInternals().edgeMarginX, screen.right - 50);
    }
    return spot;
}

} // namespace

void PlanTossSpriteWithPet::Start(PetSprite& pet, PlanToken& token)
{
    RetriesOf(token) = 0;
    stepframes::Start(WaitClockOf(token));
    // Only a catch of this game may end it.
    pet.mBouts.tossCaught = false;
    if (token.parameters[0] == 0) GoToStep(pet, token, 10);
}

void PlanTossSpriteWithPet::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    auto* partner = dynamic_cast<PetSprite*>(token.target2.get());
    if (!partner || IsEmpty(toy)) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun) {
        GoalToken* theirs = ActiveGoalOf(partner);
        // A partner whose catch ended the game while this pet tosses or catches has not left it: this pet's own
        // toss state sees the catch and ends the step well.
        const int step = StepOf(token.stepIndex);
        const bool gameWon = partner->mBouts.tossCaught && (step == 5 || step == 13);
        const bool partnerOut = pet.IsSpriteInContainer1(partner) || pet.IsSpriteBeingHeldByCursor1(partner) ||
                                (token.stepIndex >= 16 && !gameWon &&
                                 (!theirs || theirs->plan.kind != ePlanTossSpriteWithPet));
        if (partnerOut || pet.IsSpriteInContainer1(toy) || pet.IsSpriteBeingHeldByCursor1(toy)) {
            Fail(pet);
            return;
        }
    }
    stepframes::Note(WaitClockOf(token), token);
    const int close = CloseDistance(pet);
    switch (token.stepIndex) {
    // The thrower: to the throwing spot, facing left.
    case Enter(0): {
        token.goToStep = Enter(0);
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.distance = close / 2;
        const XPoint spot = ThrowingSpot(pet);
        pet.LocomoteToPoint2(spot.x, spot.y);
        break;
    }
    case Enter(1):
        if (std::abs(MinDiffAngle(-64, pet.GetSpriteRotation1(&pet))) <= 9) GoToStep(pet, token, 2);
        else pet.BounceToRotation1(-64);
        break;
    case At(1, eStepFailure): RetryOrFail(pet, token, 1); break;
    case Enter(2): {
        const int rotation = pet.GetSpriteRotation1(&pet);
        const int mouth = pet.MapFromUBall(UBall(20)), paw = pet.MapFromUBall(UBall(4));
        TossPoint(pet) = pet.GetBallPointAfterSimulation(mouth, pet.MapFromUAction(520), -1, rotation,
                                                         pet.GetBallPoint(paw), paw);
        partner->PushEvent(EventName(29), toy, &pet);
        GoToStep(pet, token, 3);
        break;
    }
    case Enter(3):
    case Enter(4): pet.WaitAndWatchSprite3(partner, UAction(1), false); break;
    case At(4, eStepRun): {
        GoalToken* theirs = ActiveGoalOf(partner);
        if (theirs && theirs->plan.kind == ePlanTossSpriteWithPet && theirs->plan.stepIndex >= Enter(kCatchStep)) {
            pet.ResetStack(eResetSoft, 5);
            GoToStep(pet, token, 5);
        } else if (stepframes::Seconds(WaitClockOf(token)) >= kMostWaitSeconds) {
            Fail(pet);
        }
        break;
    }
    case At(4, eStepSuccess): GoToStep(pet, token, 4); break;
    case Enter(5): pet.TossSpriteWithPet2(toy, partner); break;
    case Enter(6): CloseWithReward(pet); break;
    // The catcher: stand where the toy will land, facing the thrower.
    case Enter(10): {
        CatchAngle(token) = NormalizeAngleFunc(pet.GetSpriteRotation1(partner) + 128);
        const int mouth = pet.MapFromUBall(UBall(20)), paw = pet.MapFromUBall(UBall(4));
        TossPoint(pet) = pet.GetBallPointAfterSimulation(paw, pet.MapFromUAction(520), -1, CatchAngle(token),
                                                         TossPoint(*partner), mouth);
        GoToStep(pet, token, 11);
        break;
    }
    case Enter(11):
        token.goToStep = Enter(0);
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.distance = close / 2;
        pet.Perception().partner = partner;
        pet.LocomoteToPoint2(TossPoint(pet).x, TossPoint(pet).y);
        break;
    case Enter(12): {
        if (Sprite_Util* marker = pet.GetWalkMarker()) marker->SetDrawPoint(TossPoint(pet));
        pet.ResetDockingVariables0();
        pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(4));
        pet.Perception().rotationTarget = CatchAngle(token);
        GoalManager* goals = pet.GetGoalManager();
        const GoalManager::PlanRun run = goals->MarkPlanRun(token);
        pet.BounceDockToSprite2(pet.GetWalkMarker(), -1);
        if (goals->IsSamePlanRun(token, run)) pet.LookAtSprite1(partner);
        break;
    }
    case At(12, eStepFailure): RetryOrFail(pet, token, 12); break;
    case Enter(13): pet.TossSpriteWithPet2(nullptr, partner); break;
    case Enter(14): CloseWithReward(pet); break;
    default: break;
    }
}
