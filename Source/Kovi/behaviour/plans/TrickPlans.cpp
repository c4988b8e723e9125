/*
 * Makes the pet wait by a hand that holds a treat until the hand makes a gesture or offers the
 * treat. Steps 0 to 2 go to the hand, turn and wait; a gesture leads through step 3 to step 4,
 * which picks a trick and hands it to the active goal in that goal's parameters. A treat held to
 * the mouth leads to steps 10 and 11, where it is eaten. Along the way LearnTrick is told true
 * after eating, or false when a later wait ends in a gesture or runs out.
 */
#include "Kovi/behaviour/plans/TrickPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/CursorSprite.h"

#include <cstdlib>

namespace {

int& FacingOffset(PlanToken& token) { return token.variables[0]; }
int& Waits(PlanToken& token) { return token.variables[1]; }
int& Gesture(PlanToken& token) { return token.variables[2]; }
// The gesture's object lives in the token's third target.
XTSmartPtr<VrelSprite>& GestureTarget(PlanToken& token) { return token.target3; }

using behaviorhelpers::CloseDistance;

// Decides which waiting action plays and whether a gesture or a timeout counts as a lesson: in the
// first wait there is no earlier trick to judge.
bool IsFirstWait(const PlanToken& token) { return token.parameters[0] <= 0; }

// The gesture the hand made, or -1; a gesture by a bouncy prop has that prop as its object.
int HandGesture(VrelSprite* hand)
{
    // A null hand, or one that is not a cursor, makes no gesture.
    auto* cursor = dynamic_cast<CursorSprite*>(hand);
    return cursor ? cursor->GetReaction() : -1;
}

void Reward(PetSprite& pet)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    // The reward is tied to the goal's own first target, not the plan's, and is given before
    // PlanSuccess ends the plan.
    pet.HandleRewarded(goals->GetActiveGoalToken()->target1.get(), Get_EmptySprite(), true, false);
    goals->PlanSuccess();
}

} // namespace

void PlanTrickPreWait::Start(PetSprite&, PlanToken& token)
{
    // Cleared here and not in step 0, because the pet returns to step 0 whenever the hand moves
    // off and the count must survive that.
    Waits(token) = 0;
    BannerSprite::RaiseEventCaption(PickFrom5(1, 2, 3, 4, 5));
}

void PlanTrickPreWait::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* treat = token.target1.get();
    VrelSprite* hand = token.target2.get();
    switch (token.stepIndex) {
    case Enter(0):
        Gesture(token) = -1;
        GestureTarget(token) = nullptr;
        pet.DetachSprites(-1, 666);
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.distance = CloseDistance(pet);
        pet.LocomoteToSprite1(hand);
        pet.PushUAction(94);
        break;
    case MakePlanStepIndex(0, eStepSuccess):
        FacingOffset(token) = rand2(-20, 20);
        // A pet already facing near enough to angle 0 skips the turn.
        if (std::abs(pet.GetSpriteRotation1(&pet)) < kFacingTolerance) {
            GoToStep(pet, token, 2);
            return;
        }
        break;
    case Enter(1):
        pet.BounceToRotation1(FacingOffset(token));
        // The turn may end this run at once; looking at the treat would then disturb whatever
        // replaced it.
        if (goals->IsSamePlanRun(token, run)) pet.LookAtSprite1(treat);
        break;
    // A failed turn is no obstacle; the pet waits as it stands.
    case MakePlanStepIndex(1, eStepFailure): GoToStep(pet, token, 2); return;
    case Enter(2):
        pet.LookAtSprite1(treat);
        pet.PlayUAction4(UAction(IsFirstWait(token) ? kFirstWaitAction : kLaterWaitAction), false, treat, hand,
                         true);
        break;
    case MakePlanStepIndex(2, eStepRun): {
        const XPoint mouth = pet.GetBallPoint(pet.MapFromUBall(UBall(10)));
        VrelSprite* held = pet.GetWhatThisSpriteIsHolding1(hand);
        if (!held) {
            Fail(pet);
            return;
        }
        // Eating is tested before gestures, so a gesture made with the food at the mouth is
        // ignored.
        if (pet.GetDistanceFromPointToSprite2(mouth, held) < kMouthDistance) {
            GoToStep(pet, token, 10);
            return;
        }
        // Step 0 stops at one close distance and the pet follows only beyond three. At 40 that
        // means 120, so small movements of the hand do not set it walking.
        if (pet.GetDistanceToSprite1(treat) > 3 * CloseDistance(pet)) {
            GoToStep(pet, token, 0);
            return;
        }
        const int gesture = HandGesture(hand);
        if (gesture != -1) {
            if (!IsFirstWait(token)) pet.LearnTrick(false);
            Gesture(token) = gesture;
            GestureTarget(token) = gesture == 0 ? pet.FindBouncyBallishPropNearSprite(treat) : nullptr;
            pet.ResetStack(eResetSoft, 5);
            GoToStep(pet, token, 3);
            return;
        }
        break;
    }
    case MakePlanStepIndex(2, eStepSuccess):
        // The count is raised before the test, so with a kMostWaits of 3 the fourth wait to play
        // out ends the waiting. The pet then goes on as for gesture 0 with no object, skipping the
        // watching of step 3.
        if (++Waits(token) > kMostWaits) {
            if (!IsFirstWait(token)) pet.LearnTrick(false);
            Gesture(token) = 0;
            GestureTarget(token) = nullptr;
            GoToStep(pet, token, 4);
        } else {
            GoToStep(pet, token, 2);
        }
        return;
    case Enter(3): pet.WaitAndWatchSprite3(treat, UAction(kWatchGestureAction), false); break;
    case Enter(4): {
        // The values start at -1 and are copied to the goal before Reward, which ends the plan.
        PetPlanName plan = PetPlanName(-1);
        int parameter = -1, object = -1;
        pet.GetTrickToDo(treat, Gesture(token), GestureTarget(token).get(), &plan, &parameter, &object);
        GoalToken* goal = goals->GetActiveGoalToken();
        goal->parameters[0] = parameter;
        goal->parameters[1] = object;
        goal->parameters[2] = int(plan);
        Reward(pet);
        return;
    }
    case Enter(10): pet.EatFromHand0(); break;
    case MakePlanStepIndex(10, eStepFailure): GoToStep(pet, token, 0); return;
    // Eating leaves the goal's parameters as they were, since no trick is chosen on this path.
    case Enter(11):
        if (pet.mTricks.alternative != -1) pet.LearnTrick(true);
        Reward(pet);
        return;
    default: break;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && goals->IsSamePlanRun(token, run) && treat &&
        pet.IsSpriteInContainer1(treat))
        Fail(pet);
}
