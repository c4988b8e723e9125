/*
 * Runs five step machines in which a pet chases, chews, flirts, circles or pounces. Start, where a
 * plan has one, sets counters or skips steps already met; Step then acts on the token's step and
 * phase. Entry cases launch an action, run cases watch it, and success or failure cases pick the
 * next step; a finished step with no jump is followed by the next number. Counters live in the
 * PlanToken, because the plan objects carry no per-pet state. The two-pet plans follow each other
 * by reading the partner's active goal token.
 */
#include "Kovi/behaviour/plans/ChasePlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

namespace {

using behaviorhelpers::At;

// Whether the running goal still runs this plan on this token (a command may have ended it meanwhile).
bool Holds(PetSprite& pet, const PlanToken& token, int plan)
{
    // The address shows that the token still belongs to the active goal, and the kind shows that
    // it has not been given a different plan meanwhile.
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active && &active->plan == &token && token.kind == plan;
}

using behaviorhelpers::AsPet;

using behaviorhelpers::RunningGoalKind;

} // namespace

// ---- Chasing ----

void PlanChaseSprite::Start(PetSprite& pet, PlanToken& token)
{
    // A toy, or a pet that was not invited, is chased at once.
    if (!(AsPet(pet, token.target1.get()) && token.parameters[0] == 1)) GoToStep(pet, token, 1);
}

// Step 0 invites, step 1 runs after the target, step 2 plays at it and step 3 closes with the
// reward. The target is looked up afresh on each call, so a sprite that vanished between ticks is
// caught before a step uses it.
void PlanChaseSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* chased = token.target1.get();
    // A pet that went away while being chased ends the chase.
    if (IsEmpty(chased)) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && pet.IsSpriteInContainer1(chased)) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        // The event tells an invited pet who is calling; a toy yields no pet here and gets no
        // event.
        if (PetSprite* other = AsPet(pet, chased)) other->PushEvent(EventName(34), Get_EmptySprite(), &pet);
        pet.LookAtSprite1(chased);
        pet.PlayUAction4(UAction(463), false, chased, token.target2.get(), true);
        break;
    case At(0, eStepRun):
        // The other pet's answer is read from its running goal. The invitation is still playing in
        // this phase, so the stack is reset before the jump to the chase.
        if (RunningGoalKind(AsPet(pet, chased)) == eGoalRunAwayFromSprite) {
            pet.ResetStack(eResetSoft, 5);
            GoToStep(pet, token, 1);
        }
        break;
    case At(0, eStepSuccess):
        // An invitation that ends unanswered is played again while stepSeconds is 5 or less; at 6
        // the plan fails.
        if (token.stepSeconds > kInviteSeconds) Fail(pet);
        else GoToStep(pet, token, 0);
        break;
    case Enter(1): {
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.distance = 32;
        l.flags[1] = true;
        l.moreFlags[3] = true;
        l.words[1] = 25;
        pet.LocomoteToSprite1(chased);
        pet.PushUAction(97);
        break;
    }
    case Enter(2):
        pet.PlayUAction4(UAction(463), false, chased, token.target2.get(), true);
        // Playing the action can end the plan at once, so the look is given only if this token
        // still runs the chase.
        if (Holds(pet, token, ePlanChaseSprite)) pet.LookAtSprite1(chased);
        break;
    case At(2, eStepRun):
        // The plan's first integer is the goal's 0/1 pet flag, not a distance: this only fires at distance 0.
        if (pet.GetDistanceToSprite1(chased) < token.parameters[0]) Fail(pet);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Chewing ----

namespace {
// Chews still to play, kept in the token so that Start and Step share the count.
int& ChewsLeft(PlanToken& token) { return token.variables[0]; }
bool HeldAtMouth(PetSprite& pet, VrelSprite* toy)
{
    // Both tests are needed: a toy held at another ball still has to go through the pick-up of
    // step 0.
    return toy && pet.GetControlSprite() == toy && pet.mAttachBall == pet.MapFromUBall(UBall(20));
}
} // namespace

void PlanChewOnSprite::Start(PetSprite& pet, PlanToken& token)
{
    ChewsLeft(token) = rand2(kFewestChews, kMostChews);
    // A toy already in place needs no pick-up, so the chewing begins directly.
    if (HeldAtMouth(pet, token.target1.get())) GoToStep(pet, token, 1);
}

void PlanChewOnSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    if (IsEmpty(toy)) {
        Fail(pet);
        return;
    }
    // Once picked up, a toy taken away or dropped ends the chewing.
    if (PhaseOf(token.stepIndex) == eStepRun && StepOf(token.stepIndex) > 0 && !pet.AmIAttachedToSprite1(toy) &&
        pet.GetControlSprite() != toy) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetPickUpVariables0();
        pet.Perception().pickUp.ball = pet.MapFromUBall(UBall(20));
        pet.PickUpSprite4(toy, UAction(kPickUpAction), nullptr, false);
        break;
    case Enter(1): pet.PlayUAction4(UAction(kChewAction), false, toy, token.target2.get(), true); break;
    case At(1, eStepSuccess):
        // The count drops after a finished chew. With 3 drawn, the successes leave 2 and 1, which
        // repeat the step, and then 0, which lets the plan go on to the reward: three chews in
        // all.
        if (--ChewsLeft(token) > 0) GoToStep(pet, token, 1);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- A chase in two roles ----

namespace {
// Gives null for a missing partner, a partner without a goal manager, no active goal, or a goal of
// kind -1, so callers need a single test.
const GoalToken* PartnerGoal(PetSprite* partner)
{
    GoalManager* goals = partner ? partner->GetGoalManager() : nullptr;
    const GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
    return top && top->kind != -1 ? top : nullptr;
}
// The partner runs away (goal 80) and has got this far in its plan.
bool PartnerFledPast(PetSprite* partner, PlanStepIndex index)
{
    // The comparison is strict: a partner standing exactly at the given index has not got far
    // enough yet.
    const GoalToken* theirs = PartnerGoal(partner);
    return theirs && theirs->kind == eGoalRunAwayFlirt && theirs->plan.stepIndex > index;
}
} // namespace

// Follows a partner that runs PlanRunAwayFlirt's steps on its own token. Steps 0 to 2 make room,
// call and invite; step 3 runs after the partner and step 4 plays at it, going back to 3 when the
// partner has fled further. Neither pet commands the other here: progress is read from the
// partner's goal.
void PlanChaseFlirt::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = AsPet(pet, token.target2.get());
    if (!partner) {
        Fail(pet);
        return;
    }
    // While a step runs, a partner that has left the matching plan fails this one. The success
    // case of step 4 is outside this test, so a partner that has just finished can still lead to
    // the reward.
    if (PhaseOf(token.stepIndex) == eStepRun) {
        const GoalToken* theirs = PartnerGoal(partner);
        if (!theirs || theirs->plan.kind != ePlanRunAwayFlirt) {
            Fail(pet);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(0): pet.GimmeSpace0(); break;
    case Enter(1):
        pet.LookAtSprite1(partner);
        pet.PlayUAction4(UAction(470), false, token.target1.get(), partner, true);
        break;
    case Enter(2): pet.PlayUAction4(UAction(471), false, token.target1.get(), partner, true); break;
    case At(2, eStepRun):
        if (PartnerFledPast(partner, 15)) {
            pet.ResetStack(eResetSoft, 5);
            GoToStep(pet, token, 3);
        }
        break;
    // A failed invitation is repeated; the partner test above ends the plan once the partner no
    // longer takes part.
    case At(2, eStepFailure): GoToStep(pet, token, 2); break;
    case Enter(3): {
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.words[1] = 32;
        l.moreFlags[2] = true;
        l.words[2] = PickFrom3(27, 8, 31);
        pet.LocomoteToSprite1(partner);
        pet.PushUAction(94);
        break;
    }
    case Enter(4):
        pet.LookAtSprite1(partner);
        pet.PlayUAction4(UAction(506), false, token.target1.get(), partner, true);
        break;
    case At(4, eStepRun):
        // Index 31 is a later mark than the 15 used in step 2, so the second run waits for the
        // partner to get further in its plan.
        if (PartnerFledPast(partner, 31)) {
            pet.ResetStack(eResetSoft, 5);
            GoToStep(pet, token, 3);
        }
        break;
    case At(4, eStepSuccess): {
        const GoalToken* theirs = PartnerGoal(partner);
        // While the partner still has the run-away goal, step 4 is played again; otherwise step 5
        // closes the chase.
        GoToStep(pet, token, theirs && theirs->kind == eGoalRunAwayFlirt ? 4 : 5);
        break;
    }
    case Enter(5): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Circling together ----

namespace {
// PlanCircleTogether::Circles reads the same slot, so the two must change together.
int& CircleCount(PlanToken& token) { return token.variables[0]; }
} // namespace

void PlanCircleTogether::Start(PetSprite& pet, PlanToken& token)
{
    CircleCount(token) = 0;
    PetSprite* partner = AsPet(pet, token.target2.get());
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* mine = goals ? goals->GetActiveGoalToken() : nullptr;
    // The pet whose first parameter is 1 brings the partner in, with its own priority and the same
    // duration. The new goal carries 0 in the place before the duration, so the partner does not
    // send a goal back in turn.
    if (token.parameters[0] == 1 && partner && partner->GetGoalManager() && mine)
        partner->GetGoalManager()->AddGoal(
            GoalToken(eGoalCircleTogether, mine->priority, &pet, &pet, 0, token.parameters[1], 0));
}

// Step 0 walks around the partner for a set time, step 1 stops to look and play, and then chance
// decides on another circle. A partner that has stopped counts as a good end, so both early exits
// give the reward.
void PlanCircleTogether::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = AsPet(pet, token.target2.get());
    if (PhaseOf(token.stepIndex) == eStepRun) {
        // The circling ends well when the partner stops (or is gone).
        const GoalToken* theirs = PartnerGoal(partner);
        if (!theirs || theirs->plan.kind != ePlanCircleTogether) {
            CloseWithReward(pet);
            return;
        }
    }
    if (!partner) {
        CloseWithReward(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): {
        // An interrupted circle resumes from its entry, which sets up the walk again and also
        // raises the circle count again.
        token.goToStep = Enter(0);
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.words[1] = 32;
        l.distanceLimit = -1;
        l.distance = pet.GetInternals().edgeMarginX / 2;
        // Counted on entry, so the count is already 1 when step 1 first works out the chance of
        // another circle.
        ++CircleCount(token);
        l.words[2] = 5;
        pet.LocomoteToSprite1(partner);
        break;
    }
    case At(0, eStepRun):
        // The second parameter is the length of a circle in seconds; reaching it ends the walk by
        // jumping to step 1.
        if (token.stepSeconds >= token.parameters[1]) GoToStep(pet, token, 1);
        break;
    case Enter(1):
        token.goToStep = Enter(1);
        pet.LookAtSprite1(partner);
        pet.PlayUAction4(UAction(471), false, token.target1.get(), partner, true);
        break;
    case At(1, eStepSuccess):
        // Another circle: 60 % after the first, 40 % after the second, none after the third.
        if (CircleCount(token) < kMostCircles && rand2(0, 99) < (4 - CircleCount(token)) * 20) GoToStep(pet, token, 0);
        else CloseWithReward(pet);
        break;
    default: break;
    }
}

// ---- Capturing a toy ----

namespace {
// Failed pounces so far. The count lasts across returns to step 0, which is what lets the limit be
// reached.
int& Pounces(PlanToken& token) { return token.variables[1]; }
} // namespace

void PlanCaptureSprite::Start(PetSprite& pet, PlanToken& token)
{
    Pounces(token) = 0;
    VrelSprite* toy = token.target1.get();
    // A toy whose size value is 100 is refused before any step is taken.
    if (toy && toy->GetAdjValue(eAdjSize) == 100) Fail(pet);
}

// Two routes share this machine. On the ordinary one the pet stalks the toy (0), pounces (1) and
// closes (2); for a toy on a flagged ledge it walks to a spot below (9), docks there (10), leans
// on the ledge (11) and closes (12).
void PlanCaptureSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    if (IsEmpty(toy)) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): {
        if (Ledge* ledge = toy->GetCurrentLedge()) {
            // Only a dog old enough goes up after a toy on a shelf.
            if (pet.GetAdjValue(eAdjChrz) != 1 ||
                PetSprite::GetPetBiorhythm2(&pet, eBioAge) < KoviInfo::GetJuvenileAge()) {
                Fail(pet);
                return;
            }
            // Kept for step 11, which leans on this ledge. A ledge without the first flag still
            // uses the ordinary walk and pounce.
            token.ledges[0] = ledge;
            if (ledge->GetFirstFlag()) {
                GoToStep(pet, token, 9);
                return;
            }
        }
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.moreFlags[0] = true;
        l.words[1] = 64;
        l.words[0] = 2;
        l.flags[0] = rand2(0, 99) < 10;
        pet.LocomoteToSprite1(toy);
        break;
    }
    case Enter(1):
        // The toy may have moved by the time the plan resumes, so the approach is made again
        // before another pounce.
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.PounceOnSprite1(toy);
        break;
    case At(1, eStepFailure):
        // Failures 1 to 4 go back to the walk; the fifth makes the count equal to kMostPounces and
        // fails the plan.
        if (++Pounces(token) < kMostPounces) {
            GoToStep(pet, token, 0);
        } else {
            platform::Trace(platform::kTraceBehaviour, "pet %d: gives up the capture after %d pounces",
                            int(pet.GetSessionID()), kMostPounces);
            Fail(pet);
        }
        break;
    case Enter(2):
    case Enter(12): CloseWithReward(pet); break;
    case Enter(9): {
        const XPoint at = pet.GetSpriteLocation1(toy);
        // The spot lies 25 to the left of the toy and 5 below the horizon at that place. A toy at
        // x 300 with the horizon at 200 gives (275, 205); without a current area the horizon
        // counts as 0.
        XPoint spot(at.x - 25, at.y);
        const Area* area = g_Oberon.GetCurrentArea();
        spot.y = (area ? area->GetHorizonAt(spot) : 0) + 5;
        Sprite_Util* marker = pet.GetUtilitySprite(0);
        if (!marker) {
            Fail(pet);
            return;
        }
        // The utility sprite stands in as a target for the walk. Step 10 docks to the same sprite,
        // so it has to stay there between the two steps.
        marker->SetDrawPoint(spot);
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.angles[0] = 100;
        pet.Perception().locomotion.angles[1] = -100;
        pet.LocomoteToSprite1(marker);
        break;
    }
    case Enter(10): {
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(6));
        pet.Perception().docking.marker = 128;
        pet.BounceDockToSprite2(pet.GetUtilitySprite(0), -1);
        break;
    }
    case At(10, eStepFailure):
        // Docking is tried again while stepSeconds is at most 10, then the plan fails.
        if (token.stepSeconds <= 10) GoToStep(pet, token, 10);
        else Fail(pet);
        break;
    case Enter(11):
        // Resuming at step 0 reads the toy's ledge again instead of relying on the stored one.
        token.goToStep = Enter(0);
        pet.LeanOnLedge2(token.ledges[0], toy);
        break;
    default: break;
    }
    // After the step's own work: a toy boxed or taken by another ends the capture.
    if (PhaseOf(token.stepIndex) == eStepRun && token.kind == ePlanCaptureSprite) {
        // The pet holding the toy itself is no loss, so only another holder counts. The kind was
        // tested first because the step's own calls may have ended this plan, and Fail must not
        // hit its successor.
        VrelSprite* holder = pet.GetSpriteHoldingSprite1(toy);
        if (pet.IsSpriteInContainer1(toy) || (holder && holder != &pet)) Fail(pet);
    }
}
