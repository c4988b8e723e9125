#include "Kovi/behaviour/plans/InvestigatePlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/plans/MissedPounces.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

#include <algorithm>

namespace {

using behaviorhelpers::CloseDistance, behaviorhelpers::IsCursor;

// Kinds of sprite that are learnt about on sight, without walking up.
bool KnownOnSight(VrelSprite* sprite)
{
    const int kind = sprite->GetAdjValue(eAdjToyz);
    return kind == 18 || kind == 35 || kind == 11;
}
bool IsHeld(PetSprite& pet, VrelSprite* sprite) { return pet.GetSpriteHoldingSprite1(sprite) != nullptr; }
bool IsBig(VrelSprite* sprite) { return sprite->GetAdjValue(eAdjSize) >= 100; }

// The sniffing rounds at the hand and where the hand was when the pet reached it.
int& Rounds(PlanToken& token) { return token.variables[0]; }
int& HandX(PlanToken& token) { return token.variables[1]; }
int& HandY(PlanToken& token) { return token.variables[2]; }
int& MissedPounces(PlanToken& token) { return token.variables[3]; }

bool HandMoved(PetSprite& pet, PlanToken& token, VrelSprite* cursor)
{
    const XPoint at = pet.GetSpriteLocation1(cursor);
    return at.x != HandX(token) || at.y != HandY(token);
}

void LearnAndClose(PetSprite& pet, VrelSprite* sprite)
{
    if (Personality* personality = pet.GetPersonality()) personality->LearnAboutSprite(sprite);
    pet.PushEvent(eEventUsedSprite, sprite, Get_EmptySprite());
    SteppedPlan::CloseWithReward(pet);
}

// The walk's switches: the pounce at the end of a stalk, the watching on the way, and the two arrival switches.
void SetApproach(PetSprite& pet, int slack, bool pounce)
{
    pet.ResetLocomoteVariables0();
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    l.angles[2] = slack;
    l.moreFlags[0] = pounce;
}

} // namespace

void PlanInvestigateSprite::Start(PetSprite& pet, PlanToken& token)
{
    VrelSprite* target = token.target1.get();
    if (IsEmpty(target)) {
        Fail(pet);
        return;
    }
    Rounds(token) = 0;
    MissedPounces(token) = 0;
    if (KnownOnSight(target)) GoToStep(pet, token, 5);
}

void PlanInvestigateSprite::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* target = token.target1.get();
    VrelSprite* cursor = Get_g_CursorSprite();
    // Gone from the world mid-plan: there is nothing left to learn about.
    if (IsEmpty(target)) {
        goals->PlanFailure();
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): {
        SetApproach(pet, 32, false);
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.moreFlags[1] = true;
        l.distance = 2 * CloseDistance(pet);
        l.moreFlags[4] = true;
        pet.LocomoteToSprite1(target);
        break;
    }
    case MakePlanStepIndex(0, eStepSuccess):
        if (IsCursor(target)) GoToStep(pet, token, 6);
        break;
    case MakePlanStepIndex(0, eStepRun):
    case MakePlanStepIndex(2, eStepRun):
        if (token.stepSeconds > kMostMouseSeconds && pet.IsThisAMouse(target)) GoToStep(pet, token, 5);
        else EndWalkWhereReached(pet);
        break;
    case Enter(1):
        if (platform::GameChance(pet.MapTraitToRange(eTraitConfidence, 0, 50)) && !IsBig(target) &&
            !target->GetRooted() && !IsHeld(pet, target)) {
            GoToStep(pet, token, 2);
            break;
        }
        token.goToStep = Enter(0);
        pet.WaitAndWatchSprite3(
            target, UAction(platform::GameChance(pet.MapTraitToRange(eTraitConfidence, 75, 25)) ? 478 : 477), true);
        break;
    case MakePlanStepIndex(1, eStepRun):
        if (!WithinWalkReach(pet, target)) {
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 0);
        }
        break;
    case MakePlanStepIndex(1, eStepSuccess):
        if (platform::GameChance(50) || IsHeld(pet, target) || target->GetRooted()) GoToStep(pet, token, 5);
        break;
    case Enter(2):
        SetApproach(pet, 32, true);
        pet.Perception().locomotion.flags[0] = false;
        pet.LocomoteToSprite1(target);
        break;
    case MakePlanStepIndex(2, eStepSuccess):
        if (!pet.CanIPounce() || IsBig(target)) GoToStep(pet, token, 5);
        break;
    case Enter(3):
        token.goToStep = Enter(0);
        if (IsHeld(pet, target)) {
            GoToStep(pet, token, 0);
            break;
        }
        pet.ResetDockingVariables0();
        pet.PounceOnSprite1(target);
        break;
    case MakePlanStepIndex(3, eStepFailure):
        // Missed too often: learnt about from where it lies.
        GoToStep(pet, token, pounce::MissedTooOften(MissedPounces(token)) ? 5 : 2);
        break;
    case Enter(4):
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(154), false, target, token.target2.get(), true);
        break;
    case MakePlanStepIndex(4, eStepRun):
        if (!pet.AmIAttachedToSprite1(target)) GoToStep(pet, token, 5);
        break;
    case Enter(5): LearnAndClose(pet, target); return;
    case Enter(6):
        if (!cursor) {
            goals->PlanFailure();
            return;
        }
        token.target1 = cursor;
        SetApproach(pet, 64, false);
        pet.LocomoteToSprite1(cursor);
        break;
    case MakePlanStepIndex(6, eStepSuccess): {
        const XPoint at = pet.GetSpriteLocation1(target);
        HandX(token) = at.x;
        HandY(token) = at.y;
        break;
    }
    case Enter(7): {
        token.goToStep = Enter(6);
        pet.LookForward();
        pet.EyeTrackSprite1(target);
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(10));
        d.marker = std::clamp(pet.GetSpriteRotation1(&pet), -64, 64);
        pet.BounceDockToSprite2(target, -1);
        break;
    }
    case MakePlanStepIndex(7, eStepRun):
        if (IsCursor(target) && HandMoved(pet, token, target)) GoToStep(pet, token, 5);
        break;
    case MakePlanStepIndex(7, eStepFailure):
        if (token.stepSeconds < 11) GoToStep(pet, token, 7);
        break;
    case Enter(8):
        if (++Rounds(token) >= 2) {
            GoToStep(pet, token, 5);
            break;
        }
        pet.LookForward();
        pet.EyeTrackSprite1(target);
        pet.PlayUAction4(UAction(386), false, target, target, true);
        break;
    case MakePlanStepIndex(8, eStepRun):
        if (IsCursor(target) && HandMoved(pet, token, target)) {
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 6);
        }
        break;
    case MakePlanStepIndex(8, eStepSuccess):
        GoToStep(pet, token, token.stepSeconds < 10 || platform::GameChance(50) ? 8 : 5);
        break;
    default: break;
    }
    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    // Put away in a box or a basket while the pet was on its way: there is nothing to find out here.
    target = token.target1.get();
    if (!IsEmpty(target) && !IsCursor(target) && pet.IsSpriteInContainer1(target) && !target->GetRooted()) {
        goals->PlanFailure();
        return;
    }
    // Given up, it is learnt about from where it is, as a mouse out of reach is: a thing the pet never comes to
    // know is reported again and again, and the pet would go back to it, or run from it, for good.
    if (token.planSeconds >= kMostSeconds) GoToStep(pet, token, 5);
}
