/*
 * Plays a pet's refusal of something, with or without walking up to it first, and both sides of a
 * spraying. The snubs run through actions and a retreat to a corner; after each action and each
 * retreat WillEat is asked again, and a pet that has come round jumps to the step that pushes an
 * event and closes the plan. The corner last chosen is kept in plan variables 3 and 4, which new
 * steps must leave alone. A success with no jump in the switch is left to SteppedPlan.
 */
#include "Kovi/behaviour/plans/SnubPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"

namespace {

using behaviorhelpers::Draw, behaviorhelpers::CloseDistance, behaviorhelpers::At;

// The pet will eat it after all.
bool WillEat(PetSprite& pet, VrelSprite* target)
{
    // Both conditions are needed: eating must be the active goal, and this food must meet the
    // pet's finickiness. With no goal manager or no active goal the answer is no, and the snub
    // goes on.
    GoalManager* goals = pet.GetGoalManager();
    GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active && active->kind == eGoalEat && pet.MeetFoodFinickinessRequirement(target);
}

void TrackHead(PetSprite& pet, VrelSprite* target) { pet.SetHeadTracking(true, target, eHeadTrackSide, 2500, false); }

// Off to the corner away from the target; answers whether that corner differs from the one kept.
bool Retreat(PetSprite& pet, PlanToken& token, VrelSprite* target, bool walk)
{
    XTPoint<int> corner;
    pet.TargetACornerToAvoidSprite(target, &corner);
    // The comparison has to come before the store, or the corner would never count as changed.
    // With (10, 200) kept and (600, 200) now chosen the answer is true, and (600, 200) is kept
    // from then on even when no walk was asked for.
    const bool moved = corner.x != token.variables[3] || corner.y != token.variables[4];
    token.variables[3] = corner.x;
    token.variables[4] = corner.y;
    if (walk) {
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.moreFlags[2] = true;
        pet.LocomoteToPoint2(corner.x, corner.y);
    }
    return moved;
}

void StampStart(PetSprite& pet)
{
    if (KoviInfo* record = pet.GetKoviInfo()) record->initTimes[0] = uint32_t(platform::LocalTime().seconds);
}

void Announce(PetSprite& pet, VrelSprite* target)
{
    pet.PushEvent(EventName(21), target, Get_EmptySprite());
    SteppedPlan::CloseWithReward(pet);
}

void WalkUp(PetSprite& pet, VrelSprite* target, int distance)
{
    pet.EyesMean();
    pet.ResetLocomoteVariables0();
    pet.Perception().locomotion.words[1] = 32;
    pet.Perception().locomotion.distance = distance;
    pet.LocomoteToSprite1(target);
}

} // namespace

void PlanSnubSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* target = token.target1.get();
    if (IsEmpty(target)) {
        Fail(pet);
        return;
    }
    // A rooted target is exempt from the container test.
    if (PhaseOf(token.stepIndex) == eStepRun && pet.IsSpriteInContainer1(target) && !target->GetRooted()) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): WalkUp(pet, target, CloseDistance(pet) / 2); break;
    case Enter(1):
        pet.PlayUAction4(UAction(304), false, target, token.target2.get(), true);
        TrackHead(pet, target);
        break;
    case At(1, eStepSuccess):
        if (WillEat(pet, target)) GoToStep(pet, token, 5);
        break;
    case Enter(2):
        pet.PlayUAction4(UAction(306), false, target, token.target2.get(), true);
        TrackHead(pet, target);
        break;
    case At(2, eStepSuccess):
        // The eating test comes first, so the roll matters only for a pet that still refuses:
        // under 50 ends the snub on the spot, otherwise no jump is made and the retreat in step 3
        // can follow.
        if (WillEat(pet, target)) GoToStep(pet, token, 5);
        else if (Draw() < 50) GoToStep(pet, token, 4);
        break;
    case Enter(3): Retreat(pet, token, target, true); break;
    case At(3, eStepSuccess):
        // Called without walking, Retreat only tells whether the corner has changed since the pet
        // set off. If it has, step 3 is entered again and walks to the new one, so a corner that
        // keeps changing keeps the pet on the move.
        if (WillEat(pet, target)) GoToStep(pet, token, 5);
        else if (Retreat(pet, token, target, false)) GoToStep(pet, token, 3);
        break;
    case Enter(4): CloseWithReward(pet); break;
    case Enter(5): Announce(pet, target); break;
    default: break;
    }
}

void PlanSnubSpriteFinicky::Start(PetSprite& pet, PlanToken& token)
{
    pet.ResetStack(eResetFinish, 5);
    // A target already in the cone is snubbed from where the pet stands, in step 0; for any other,
    // step 0 is skipped and the pet walks up first.
    if (!pet.InMySnubCone(token.target1.get())) GoToStep(pet, token, 1);
}

void PlanSnubSpriteFinicky::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* target = token.target1.get();
    if (IsEmpty(target)) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && pet.IsSpriteInContainer1(target) && !target->GetRooted()) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
        pet.PlayUAction4(UAction(305), false, target, token.target2.get(), true);
        pet.EyeTrackSprite1(target);
        break;
    case At(0, eStepSuccess):
        StampStart(pet);
        // This path passes over steps 1 and 2, since the pet has no need to walk up: a roll of 50
        // or more ends the plan, a lower one leads to the action in step 3.
        if (WillEat(pet, target)) GoToStep(pet, token, 6);
        else GoToStep(pet, token, Draw() >= 50 ? 5 : 3);
        break;
    // Mice are given four times the distance of other targets: with a close distance of 80 that is
    // 160 against 40.
    case Enter(1): WalkUp(pet, target, target->GetIsMice() ? 2 * CloseDistance(pet) : CloseDistance(pet) / 2); break;
    case At(1, eStepSuccess): StampStart(pet); break;
    case Enter(2):
        if (target == Get_g_CursorSprite()) {
            pet.PlayDogAction4(305, false, target, token.target2.get());
            pet.LookAtUser();
        } else {
            pet.PlayUAction4(UAction(304), false, target, token.target2.get(), true);
            TrackHead(pet, target);
        }
        break;
    // From step 2 on the flow is that of PlanSnubSprite one step number later, so the change of
    // mind leads to step 6 here and step 5 there.
    case At(2, eStepSuccess):
        if (WillEat(pet, target)) GoToStep(pet, token, 6);
        break;
    case Enter(3):
        pet.PlayUAction4(UAction(306), false, target, token.target2.get(), true);
        TrackHead(pet, target);
        break;
    case At(3, eStepSuccess):
        if (WillEat(pet, target)) GoToStep(pet, token, 6);
        else if (Draw() < 50) GoToStep(pet, token, 5);
        break;
    case Enter(4): Retreat(pet, token, target, true); break;
    case At(4, eStepSuccess):
        if (WillEat(pet, target)) GoToStep(pet, token, 6);
        else if (Retreat(pet, token, target, false)) GoToStep(pet, token, 4);
        break;
    case Enter(5): CloseWithReward(pet); break;
    case Enter(6): Announce(pet, target); break;
    default: break;
    }
}

void PlanSprayed::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0):
        // The reaction is not fixed here: parameter 0 carries the action's number, and any
        // non-zero parameter 1 sets the flag, so both must be filled in by whatever starts the
        // plan.
        pet.BeSprayedBySprite3(token.target1.get(), UAction(token.parameters[0]), token.parameters[1] != 0);
        break;
    case Enter(1): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanSpraySprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    VrelSprite* other = token.target2.get();
    if (IsEmpty(toy) || IsEmpty(other)) {
        Fail(pet);
        return;
    }
    // The toy has to stay attached only while walking and docking. Step 2 lets go of it, so
    // testing there as well would fail the plan for its own drop.
    if (PhaseOf(token.stepIndex) == eStepRun && StepOf(token.stepIndex) <= 1 && !pet.AmIAttachedToSprite1(toy)) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.words[1] = 64;
        pet.LocomoteToSprite1(other);
        break;
    case Enter(1): {
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(10));
        // Beside the other pet, a standard distance along.
        const XPoint at = pet.GetSpriteLocation1(other);
        // The point lies on the side of larger x, at the same height: with the other pet at (200,
        // 150) and a close distance of 80 it is (280, 150).
        d.words[0] = at.x + CloseDistance(pet);
        d.words[1] = at.y;
        pet.BounceDockToSprite2(other, -1);
        break;
    }
    // A dock that fails while the step's clock is under 11 seconds is tried again; a failure at 11
    // or later ends the plan.
    case At(1, eStepFailure):
        if (token.stepSeconds < kMostDockSeconds) GoToStep(pet, token, 1);
        else Fail(pet);
        break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.DropSprite2(UAction(78), nullptr);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}
