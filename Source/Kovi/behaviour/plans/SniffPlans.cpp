/*
 * Brings two pets nose to nose, and lets one pet sniff a toy or spot, each as a switch on the
 * token's step index. The pet that starts a meeting hands its partner the goal in Start, then
 * walks up, docks and measures the gap between the noses, going back to the approach when the
 * final bounce fails; the partner stays in steps 10 and 11. Completed plans end through
 * CloseWithReward, broken ones through Fail or PlanFailure. Phases with no case here are left to
 * SteppedPlan.
 */
#include "Kovi/behaviour/plans/SniffPlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Platform/Random.h"

#include <cmath>

namespace {


using behaviorhelpers::PartnerOf;

using behaviorhelpers::kNoseBall;
constexpr int kBounceAction = 71;
constexpr int kWaitAction = 1;
constexpr int kContactKind = 50;
constexpr int kSniffAction = 418;
// A roll under this after the sniffing action ends the plan at step 3; only the remaining rolls
// leave room for the walk after the toy.
constexpr int kBackToToyChance = 80;
constexpr int kKeepFollowingChance = 20;

XPoint NosePoint(PetSprite& pet) { return pet.GetBallPoint(pet.MapFromUBall(UBall(kNoseBall))); }

} // namespace

// ---- Two pets sniffing each other ----

void PlanSniffPet::Start(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = PartnerOf(pet, token);
    GoalManager* goals = pet.GetGoalManager();
    if (!partner || !goals) {
        Fail(pet);
        return;
    }
    // Zero marks the pet being sniffed. It adds no goal of its own, so the two pets do not keep
    // handing the goal back and forth.
    if (token.parameters[0] == 0) {
        GoToStep(pet, token, 10);
        return;
    }
    // The partner is given its own goal to be sniffed by this pet.
    const GoalToken* active = goals->GetActiveGoalToken();
    // This pet is passed as both targets, and the priority is copied from its own active goal, or
    // is 75 when it has none.
    if (GoalManager* theirs = partner->GetGoalManager())
        theirs->AddGoal(GoalToken(eGoalSniffPet, active ? active->priority : 75, &pet, &pet, 0, 0, 0));
    GoToStep(pet, token, 1);
}

void PlanSniffPet::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = PartnerOf(pet, token);
    // A partner gone, shut in, in the hand or on its way out ends the sniffing.
    if (!partner || (PhaseOf(token.stepIndex) == eStepRun &&
                     (pet.IsSpriteInContainer1(partner) || pet.IsSpriteBeingHeldByCursor1(partner) ||
                      partner->GetIsBehindPetDoor()))) {
        Fail(pet);
        return;
    }
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    PetPerception::Docking& d = pet.Perception().docking;
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        l.angles[2] = 32;
        pet.LocomoteToSprite1(partner);
        break;
    case MakePlanStepIndex(0, eStepRun):
        // The limit is on the age of the whole plan, so coming back here after a failed bounce
        // does not grant another sixteen seconds.
        if (token.planSeconds >= kMostApproachSeconds) Fail(pet);
        break;
    case Enter(1):
        pet.ResetLocomoteVariables0();
        l.mode = 1;
        l.ball = partner->MapFromUBall(UBall(kNoseBall));
        l.angles[2] = 16;
        pet.LocomoteToSprite1(partner);
        break;
    case MakePlanStepIndex(1, eStepRun):
        // Arrival is polled during the walk, so docking can start before the walk reports success;
        // a walk that succeeds first goes to the distance test in step 3 instead.
        if (pet.IsLocomotionTargetReached(partner)) GoToStep(pet, token, 2);
        break;
    case MakePlanStepIndex(1, eStepSuccess): GoToStep(pet, token, 3); break;
    case Enter(2): {
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        // The pet's docking marker stands at the partner's nose.
        Sprite_Util* marker = pet.GetUtilitySprite(0);
        if (!marker) {
            GoToStep(pet, token, 3);
            break;
        }
        marker->SetDrawPoint(NosePoint(*partner));
        pet.BlendDockToSprite1(marker);
        break;
    }
    case MakePlanStepIndex(2, eStepSuccess): GoToStep(pet, token, 5); break;
    case MakePlanStepIndex(2, eStepFailure): GoToStep(pet, token, 3); break;
    case Enter(3): {
        const XPoint a = NosePoint(pet), b = NosePoint(*partner);
        const double apart = std::hypot(double(a.x - b.x), double(a.y - b.y));
        // The gap is rounded before the comparison: 30 across and 39 down is 49.2, so 49, and the
        // meeting counts; 30 and 40 is exactly 50 and leads to the bounce.
        GoToStep(pet, token, std::lround(apart) < kNoseContactDistance ? 5 : 4);
        break;
    }
    case Enter(4):
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        d.balls[0] = pet.MapFromUBall(UBall(kNoseBall));
        d.balls[1] = partner->MapFromUBall(UBall(kNoseBall));
        d.marker = 0;
        pet.BounceContactDockToSprite2(partner, UAction(kBounceAction));
        break;
    case MakePlanStepIndex(4, eStepFailure): GoToStep(pet, token, 0); break;
    case Enter(5): CloseWithReward(pet); break;
    case Enter(10): pet.BeContactedBySprite4(partner, kContactKind, UAction(kWaitAction), true); break;
    case Enter(11): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Sniffing a toy or a spot ----

void PlanSniffSprite::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    VrelSprite* target = token.target1.get();
    // Marked before the switch because a step may end or replace the plan; the check after the
    // switch uses the mark to avoid judging a different run.
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    switch (token.stepIndex) {
    case Enter(0):
        if (IsEmpty(target)) {
            goals->PlanFailure();
            return;
        }
        pet.ResetLocomoteVariables0();
        l.distance = 50;
        l.angles[2] = 32;
        l.mode = 2;
        l.flags[1] = false;
        pet.LocomoteToSprite1(target);
        break;
    case Enter(1): pet.PlayUAction4(UAction(kSniffAction), false, target, token.target2.get(), true); break;
    case MakePlanStepIndex(1, eStepSuccess):
        if (platform::GamePercent() < kBackToToyChance) GoToStep(pet, token, 3);
        break;
    case Enter(2): {
        token.goToStep = Enter(0);
        pet.ResetLocomoteVariables0();
        l.flags[1] = false;
        l.distanceLimit = -1;
        l.moreFlags[1] = true;
        pet.LookForward();
        // An empty target does not end the walk: the pet's own marker takes its place as the
        // destination.
        VrelSprite* to = IsEmpty(target) ? pet.GetUtilitySprite(0) : target;
        pet.LocomoteToSprite1(to);
        break;
    }
    case MakePlanStepIndex(2, eStepSuccess):
        // Before 15 seconds of plan time every finished walk leads to another; after that about
        // one in five does.
        if (token.planSeconds < kLeastFollowSeconds || platform::GamePercent() < kKeepFollowingChance)
            GoToStep(pet, token, 2);
        break;
    // Returns rather than breaks, so the check below does not run on a plan that has just been
    // closed.
    case Enter(3): CloseWithReward(pet); return;
    default: break;
    }
    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    // Put away, or picked up by someone else: there is nothing left to sniff.
    target = token.target1.get();
    // A target held by nobody or by this pet passes; only another holder counts.
    if (!IsEmpty(target) && (pet.IsSpriteInContainer1(target) || [&] {
            VrelSprite* holder = pet.GetSpriteHoldingSprite1(target);
            return holder && holder != &pet;
        }()))
        goals->PlanFailure();
}
