/*
 * Lets two pets lie down and sleep side by side, and has single-pet plans for sleep-walking and
 * for suckling a bottle held by the hand. In the shared sleep both pets run the same plan with
 * separate steps: the leader takes 0 to 5, the partner kPartnerStep and 11 to 16. The leader
 * queues the partner's goal, then each watches the other's step index to time its own moves. The
 * suckling plan instead watches where the bottle is and whether the hand still holds it.
 */
#include "Kovi/behaviour/plans/SleepTogetherPlans.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/plans/TugPlans.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Engine/core/XMath.h"
#include "Platform/Random.h"

namespace {

using behaviorhelpers::At, behaviorhelpers::CloseDistance, behaviorhelpers::Draw;

using shellstate::PlayArea;

// The pointer leads into the other pet's live goal token, so read it at once and don't keep it.
// Null covers a sprite that is no pet, one without an active goal, and one busy with another plan.
const PlanToken* RunningPlanOf(VrelSprite* sprite, int plan)
{
    auto* other = dynamic_cast<PetSprite*>(sprite);
    GoalManager* goals = other ? other->GetGoalManager() : nullptr;
    GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active && active->plan.kind == plan ? &active->plan : nullptr;
}

// The other pet of the pair: the leader's partner is its second target, the partner's leader its first.
PetSprite* OtherOf(const PlanToken& token)
{
    auto* other = dynamic_cast<PetSprite*>(token.target2.get());
    return other ? other : dynamic_cast<PetSprite*>(token.target1.get());
}

bool Leads(const PlanToken& token) { return token.parameters[0] != 0; }

// The settle step noted in goToStep depends on the role, so a leader is not pointed into the
// partner's steps or the other way round.
void Lie(PetSprite& pet, PlanToken& token, int action, VrelSprite* other)
{
    token.goToStep = SteppedPlan::Enter(Leads(token) ? 1 : PlanSleepTogether::kPartnerSettleStep);
    pet.PlayUAction4(UAction(action), false, other, other, true);
}

// Busy: another pet is suckling already.
bool SomeoneSuckles(PetSprite& pet)
{
    XTSmartPtr<CharacterSprite> other;
    if (!pet.GetOtherSuitablePet(other, -1) || !other.get()) return false;
    const int state = pet.GetPetCurrentState1(other.get());
    return state == eStateSucklingStand || state == eStateSucklingOnBack;
}

} // namespace

// ---- Sleeping together ----

void PlanSleepTogether::Start(PetSprite& pet, PlanToken& token)
{
    // The partner returns before the queueing below; otherwise each pet would queue the goal on
    // the other in turn.
    if (!Leads(token)) {
        GoToStep(pet, token, kPartnerStep);
        return;
    }
    // Bring the partner along: it gets the same goal, following this pet.
    if (auto* partner = dynamic_cast<PetSprite*>(token.target2.get())) {
        GoalManager* goals = pet.GetGoalManager();
        GoalToken* mine = goals ? goals->GetActiveGoalToken() : nullptr;
        if (GoalManager* theirs = partner->GetGoalManager())
            theirs->AddGoal(GoalToken(eGoalSleepTogether, mine ? mine->priority : 75, &pet, &pet, 0, 0, 0));
    }
    // A third parameter of 1 leaves out the walk and the settling, and later makes step 3 play the
    // deep-sleep action.
    if (token.parameters[2] == 1) GoToStep(pet, token, 2);
}

void PlanSleepTogether::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = OtherOf(token);
    if (!other) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun &&
        (pet.IsSpriteBeingHeldByCursor1(other) || pet.IsSpriteInContainer1(other))) {
        Fail(pet);
        return;
    }
    const int d = CloseDistance(pet);
    switch (token.stepIndex) {
    // The leader: to a place on the floor, lie down, wait for the partner, sleep, wake.
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.moreFlags[1] = Draw() < 25;
        const XRect screen = PlayArea();
        // Keeps twice the distance clear at each side: on a screen from 0 to 1024 with d at 100, x
        // is drawn between 200 and 824. On one 300 wide the limits would cross, 200 and 100, so
        // both become the middle, 150.
        int lo = screen.left + 2 * d, hi = screen.right - 2 * d;
        if (hi < lo) lo = hi = (screen.left + screen.right) / 2;
        pet.LocomoteToPoint2(rand2(lo, hi), pet.GetSpriteLocation1(&pet).y);
        break;
    }
    case At(0, eStepRun):
        // A place that cannot be reached in time: lie down here.
        if (token.stepSeconds >= kWalkSeconds) GoToStep(pet, token, 1);
        break;
    case At(0, eStepFailure): GoToStep(pet, token, 1); break;
    case Enter(1): Lie(pet, token, kSettleAction, other); break;
    case Enter(2): pet.WaitAndWatchSprite3(other, UAction(kWatchAction), false); break;
    case At(2, eStepRun): {
        // The leader goes on to sleep alone once the wait runs out, whereas a partner whose leader
        // takes too long to lie down fails.
        const PlanToken* theirs = RunningPlanOf(other, ePlanSleepTogether);
        if ((theirs && theirs->stepIndex >= Enter(kPartnerSettleStep)) || token.stepSeconds >= kWaitSeconds)
            GoToStep(pet, token, 3);
        break;
    }
    case At(2, eStepSuccess): GoToStep(pet, token, 2); break;
    case Enter(3): Lie(pet, token, token.parameters[2] == 1 ? kDeepSleepAction : kSleepAction, other); break;
    case Enter(4): Lie(pet, token, kWakeAction, other); break;
    case Enter(5): CloseWithReward(pet); break;
    // The partner: wait until the leader lies down, walk up, lie down at its side.
    case Enter(kPartnerStep): pet.WaitAndWatchSprite3(other, UAction(1), false); break;
    case At(kPartnerStep, eStepRun): {
        // Step 2 is the leader's own wait, so an index at or past it means that the leader has
        // settled or began there.
        const PlanToken* theirs = RunningPlanOf(other, ePlanSleepTogether);
        if (theirs && theirs->stepIndex >= Enter(2)) GoToStep(pet, token, 11);
        else if (token.stepSeconds >= kWaitSeconds) Fail(pet);
        break;
    }
    case At(kPartnerStep, eStepSuccess): GoToStep(pet, token, kPartnerStep); break;
    case Enter(11):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.distance = d;
        pet.Perception().locomotion.moreFlags[1] = true;
        pet.Perception().locomotion.words[1] = 32;
        pet.LocomoteToSprite1(other);
        break;
    case Enter(12): {
        // The jump aims at the walk marker, not at the pet: with the dock ball at 400, 300 the
        // marker lands between 385 and 415 across and between 285 and 315 down. Without a marker
        // the pet lies down where it stands.
        const XPoint side = other->GetBallPoint(other->MapFromUBall(UBall(kDockBall)));
        Sprite_Util* marker = pet.GetWalkMarker();
        if (!marker) {
            GoToStep(pet, token, 13);
            break;
        }
        marker->SetDrawPoint(XPoint(side.x + rand2(-15, 15), side.y + rand2(-15, 15)));
        pet.ResetDockingVariables0();
        pet.BounceDockToSprite2(marker, -1);
        break;
    }
    // Cannot get right beside it: lie down here.
    case At(12, eStepFailure): GoToStep(pet, token, 13); break;
    case Enter(13): Lie(pet, token, kSettleAction, other); break;
    // The partner does not wait for the leader here, and plays the ordinary sleep action even when
    // the leader plays the deep one.
    case Enter(14): Lie(pet, token, kSleepAction, other); break;
    case Enter(15): Lie(pet, token, kWakeAction, other); break;
    case Enter(16): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Sleep-walking ----

void PlanSleepWalk::Start(PetSprite& pet, PlanToken& token)
{
    // Step 2 makes room first, and its success leads back to step 0 for the action itself.
    if (token.parameters[2] == 1) GoToStep(pet, token, 2);
}

void PlanSleepWalk::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0):
        pet.PlayDogSleepWalkAction4(token.parameters[0], token.parameters[1] != 0, token.target1.get(),
                                    token.target2.get());
        break;
    case Enter(1): CloseWithReward(pet); break;
    case Enter(2): pet.GimmeSpace0(); break;
    case At(2, eStepSuccess): GoToStep(pet, token, 0); break;
    default: break;
    }
}

// ---- Suckling ----

void PlanSuckleSprite::Start(PetSprite& pet, PlanToken& token)
{
    // A newborn does not walk to the bottle: it waits at step 5, suckles at step 2 and closes at
    // step 4.
    if (pet.GetIsNewborn()) GoToStep(pet, token, 5);
}

void PlanSuckleSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* bottle = token.target1.get();
    if (IsEmpty(bottle)) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && pet.IsSpriteInContainer1(bottle)) {
        Fail(pet);
        return;
    }
    const auto atMouth = [&] { return tug::ToyDistanceFromMouth(bottle, pet) < kReach && !SomeoneSuckles(pet); };
    switch (token.stepIndex) {
    case Enter(0): {
        pet.DetachSprites(-1, 666);
        pet.ResetLocomoteVariables0();
        auto& walk = pet.Perception().locomotion;
        walk.angles[0] = -64;
        walk.angles[1] = 64;
        walk.words[1] = 64;
        walk.moreFlags[1] = Draw() < 50;
        pet.LocomoteToSprite1(bottle);
        break;
    }
    case Enter(1): pet.WaitAndWatchSprite3(bottle, UAction(1), false); break;
    // The order matters: a bottle the hand lets go ends the plan, one moved away sends the pet
    // walking again, and only then is the mouth tested. A pet close enough whose mouth is still
    // out of reach keeps waiting.
    case At(1, eStepRun):
        if (!pet.IsSpriteBeingHeldByCursor1(bottle)) Fail(pet);
        else if (!pet.IsLocomotionTargetReached(bottle)) GoToStep(pet, token, 0);
        else if (atMouth()) GoToStep(pet, token, 2);
        break;
    case At(1, eStepSuccess): GoToStep(pet, token, 1); break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.SuckleSprite1(bottle);
        break;
    // A full pet that is not newborn goes on to step 3 and its extra action; one still below
    // kFull, or a newborn, closes straight away.
    case At(2, eStepSuccess):
        if (PetSprite::GetPetBiorhythm2(&pet, eBioFullness) < kFull || pet.GetIsNewborn()) GoToStep(pet, token, 4);
        break;
    case Enter(3): pet.PlayUAction4(UAction(404), false, bottle, token.target2.get(), true); break;
    case Enter(4): CloseWithReward(pet); break;
    case Enter(5): pet.WaitAndWatchSprite3(bottle, UAction(429), false); break;
    // No walk is tried from here, so the hand has to bring the bottle to the mouth.
    case At(5, eStepRun):
        if (!pet.IsSpriteBeingHeldByCursor1(bottle)) Fail(pet);
        else if (atMouth()) GoToStep(pet, token, 2);
        break;
    case At(5, eStepSuccess): GoToStep(pet, token, 5); break;
    default: break;
    }
}
