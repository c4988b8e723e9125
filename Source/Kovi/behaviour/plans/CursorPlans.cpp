/*
 * Plays out a pet's dealings with the hand and its carrying of toys: sulking when neglected,
 * showing affection, a cat's moment, bringing a toy back ashamed, and taking one thing to another.
 * Each Step launches an action on entry and uses the later phases to repeat, branch or stop.
 * Checks that follow the switch first make sure the step is still in its run phase, and the two
 * longer hand plans also mark the plan run beforehand, since an action may end or replace the plan
 * while the switch is at work.
 */
#include "Kovi/behaviour/plans/CursorPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool Holds(PetSprite& pet, VrelSprite* object)
{
    // The null test matters: without it a missing object would match a pet that controls nothing.
    return object && static_cast<ScriptSprite*>(object) == pet.GetControlSprite();
}

// Neglect called up by the drive no longer.
bool NeglectOver(PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    // Without a record the neglect is not taken as over, so the plan simply plays to its end.
    return record && PetSprite::GetPetBiorhythm2(&pet, PetBiorhythm(7)) < record->header[KoviInfoPOD::kPlayNeglectLimit];
}

constexpr int kTurnAction[2] = {66, 67};
constexpr int kNeglectAction = 501;
constexpr int kNeglectCaptions[2] = {16, 17};
constexpr int kPlayAction = 384;
constexpr int kGoodbyeAction = 385;
constexpr int kFinalAction = 479;
using behaviorhelpers::kDropAction;
constexpr int kShameAction = 500;
using behaviorhelpers::kPickUpAction, behaviorhelpers::kWatchAction, behaviorhelpers::kNoseBall;

// Plan-local values.
constexpr int kHandX = 0;
// These are indices into the token's variables; kHandX and kHandY hold where the hand was when the
// walk ended.
constexpr int kHandY = 1;
constexpr int kPlays = 2;
constexpr int kDockRetries = 3;

} // namespace

// ---- Acting neglected ----

void PlanActNeglected::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* hand = token.target1.get();
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    // Marked before the switch so that the check after it can tell this run from one started by
    // the calls in between.
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    switch (token.stepIndex) {
    case Enter(0):
        pet.EyesSad();
        // A pet already turned near enough to the front skips the turning action.
        if (std::abs(pet.GetSpriteRotation1(&pet)) < kFacingUser) {
            GoToStep(pet, token, 1);
            return;
        }
        pet.PlayUAction4(UAction(kTurnAction[platform::GamePercent() >= 50 ? 1 : 0]), false, hand, hand, true);
        break;
    case Enter(1):
        BannerSprite::RaiseEventCaption(PickFrom2(kNeglectCaptions[0], kNeglectCaptions[1]));
        pet.PlayUAction4(UAction(kNeglectAction), false, hand, hand, true);
        break;
    case Enter(2): CloseWithReward(pet); return;
    default: break;
    }
    // Past this point the plan may be closed, so a run that has ended or been replaced must not
    // get here.
    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    if (NeglectOver(pet)) {
        // The sulking action is still on the stack and is cleared before the plan closes early.
        pet.ResetStack(eResetFinish, 5);
        CloseWithReward(pet);
    }
}

// ---- Affection to the hand ----

void PlanAffectionToCursor::Start(PetSprite&, PlanToken& token)
{
    // The hand's position needs no reset, because the end of step 0 writes it before the later
    // steps compare against it.
    token.variables[kPlays] = 0;
    token.variables[kDockRetries] = 0;
}

// Walk to the hand (0), dock at it (1), play several times (2), finish (3) and close (4). If the
// hand moves during docking or play, the pet goes to the goodbye in step 5 and from there back to
// 4.
void PlanAffectionToCursor::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    // The target is set to the cursor sprite on entering step 0, replacing whatever the token
    // held.
    if (token.stepIndex == Enter(0)) token.target2 = Get_g_CursorSprite();
    VrelSprite* hand = token.target2.get();
    if (!hand) {
        goals->PlanFailure();
        return;
    }
    // The comparison is exact, so a shift of one unit in either direction counts as a move.
    const auto handMoved = [&] {
        const XPoint at = pet.GetSpriteLocation1(hand);
        return at.x != token.variables[kHandX] || at.y != token.variables[kHandY];
    };
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.angles[2] = 64;
        pet.LocomoteToSprite1(hand);
        break;
    case MakePlanStepIndex(0, eStepSuccess): {
        const XPoint at = pet.GetSpriteLocation1(hand);
        token.variables[kHandX] = at.x;
        token.variables[kHandY] = at.y;
        break;
    }
    case Enter(1): {
        // After an interruption the hand may be elsewhere, so the walk is done again and its
        // position recorded anew.
        token.goToStep = Enter(0);
        pet.LookForward();
        pet.EyeTrackSprite1(hand);
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(kNoseBall));
        // Keeps the pet's present heading within 64 either way: 100 becomes 64, while -20 stays as
        // it is.
        d.marker = std::clamp(pet.GetSpriteRotation1(&pet), -64, 64);
        pet.BounceDockToSprite2(hand, -1);
        break;
    }
    case MakePlanStepIndex(1, eStepRun):
        if (handMoved()) GoToStep(pet, token, 5);
        break;
    case MakePlanStepIndex(1, eStepFailure):
        // A retry starts in the next tick and so gains no time: count them as well.
        if (token.stepSeconds < kRetrySeconds && ++token.variables[kDockRetries] <= kMostDockRetries)
            GoToStep(pet, token, 1);
        else
            goals->PlanFailure();
        // Leaves before the time limit below, since the plan may already have failed here.
        return;
    case Enter(2):
        // Counted on entry, so kMostPlays plays are allowed and the next entry goes to the finish
        // instead.
        if (++token.variables[kPlays] > kMostPlays) {
            GoToStep(pet, token, 3);
            return;
        }
        pet.LookForward();
        pet.EyeTrackSprite1(hand);
        pet.PlayUAction4(UAction(kPlayAction), false, hand, hand, true);
        break;
    case MakePlanStepIndex(2, eStepRun):
        if (handMoved()) {
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 5);
        }
        break;
    case MakePlanStepIndex(2, eStepSuccess):
        // Before 10 seconds the play repeats without a draw; after that about half the draws
        // repeat it, and the others let the plan go on to step 3.
        if (token.stepSeconds < 10 || platform::GamePercent() < 50) GoToStep(pet, token, 2);
        break;
    case Enter(3): pet.PlayUAction4(UAction(kFinalAction), false, hand, hand, true); break;
    case Enter(4): CloseWithReward(pet); return;
    case Enter(5): pet.PlayUAction4(UAction(kGoodbyeAction), false, hand, hand, true); break;
    // The closing step has a lower number than the goodbye, so it has to be reached by a jump.
    case MakePlanStepIndex(5, eStepSuccess): GoToStep(pet, token, 4); break;
    default: break;
    }
    // Limits the whole plan, not one step. The run test keeps the failure from hitting a plan that
    // took this one's place.
    if (PhaseOf(token.stepIndex) == eStepRun && goals->IsSamePlanRun(token, run) && token.planSeconds >= kMostSeconds)
        goals->PlanFailure();
}

// ---- A cat's moment ----

void PlanCatMoment::Step(PetSprite& pet, PlanToken& token)
{
    // The whole behaviour is one call on the pet, followed by the reward.
    switch (token.stepIndex) {
    case Enter(0): pet.CatMoment0(); break;
    case Enter(1): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Bringing a toy back in shame ----

void PlanBringToyInShame::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.moreFlags[1] = true;
        l.distance = pet.mBodySize;
        // The walk goes to the cursor sprite; the token's first target is the toy being carried.
        pet.LocomoteToSprite1(Get_g_CursorSprite());
        pet.EyesSad();
        break;
    }
    case Enter(1):
        // Once the toy is down, an interruption resumes at the ashamed look.
        token.goToStep = Enter(2);
        pet.DropSprite2(UAction(kDropAction), nullptr);
        break;
    case Enter(2): pet.PlayUAction4(UAction(kShameAction), false, toy, toy, true); break;
    case Enter(3): CloseWithReward(pet); return;
    default: break;
    }
    // A toy that is gone or boxed ends the plan in whichever step is running. The closing step
    // returns earlier, so it does not come here.
    if (PhaseOf(token.stepIndex) == eStepRun && (!toy || pet.IsSpriteInContainer1(toy))) Fail(pet);
}

// ---- Carrying one thing to another ----

void PlanBringSpriteToSprite::Start(PetSprite& pet, PlanToken& token)
{
    // An object already under the pet's control needs no pick-up.
    if (Holds(pet, token.target1.get())) GoToStep(pet, token, 1);
}

// Pick up (0), carry (1), put down (2), watch the place (3) and close (4). Both sprites are needed
// throughout, so losing either one fails the plan in any phase.
void PlanBringSpriteToSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* object = token.target1.get();
    VrelSprite* place = token.target2.get();
    if (!object || !place) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(object, UAction(kPickUpAction), nullptr, false);
        break;
    case Enter(1): {
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.angles[2] = 32;
        l.distance = pet.mBodySize / 2;
        pet.LocomoteToSprite1(place);
        break;
    }
    case MakePlanStepIndex(1, eStepRun):
        // Dropped on the way: there is nothing left to bring.
        if (!pet.AmIAttachedToSprite1(object)) Fail(pet);
        break;
    case Enter(2):
        // A resumed plan walks to the place again before putting the object down.
        token.goToStep = Enter(1);
        // If the object has come loose by the time the pet arrives, there is nothing to drop and
        // the plan goes on to the watching.
        if (!pet.AmIAttachedToSprite1(object)) {
            GoToStep(pet, token, 3);
            break;
        }
        pet.DropSprite2(UAction(kDropAction), nullptr);
        break;
    case Enter(3): pet.WaitAndWatchSprite3(place, UAction(kWatchAction), false); break;
    case MakePlanStepIndex(3, eStepSuccess):
        // With a first parameter of 0 about three watches in four are followed by another; any
        // other value gives a single watch.
        if (platform::GamePercent() < 75 && token.parameters[0] == 0) GoToStep(pet, token, 3);
        break;
    case Enter(4): CloseWithReward(pet); break;
    default: break;
    }
}
