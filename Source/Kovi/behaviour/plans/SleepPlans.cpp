/*
 * Takes one pet onto a bed to sleep, and a pair of pets through putting a newborn to bed. In both
 * plans Start notes where to begin, and the first entry of step 0 jumps there. Each Step first
 * checks that the bed or the partner still allows the plan to go on, then acts on the current step
 * and phase. The pair keep together by reading each other's active goal, and the newborn also
 * reads the carrier's step index to know when to join in.
 */
#include "Kovi/behaviour/plans/SleepPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Model/script/Fudger.h"
#include "Platform/Random.h"

namespace {


// The step the plan begins at, when not 0: taken once by step 0's enter phase.
int& FirstStep(PlanToken& token) { return token.variables[0]; }

// Clearing the value before the jump makes it work once, so a later return to step 0 really waits.
// On true the caller must return at once, as the plan has been sent to another step.
bool TakeFirstStep(PetSprite& pet, PlanToken& token)
{
    const int first = FirstStep(token);
    if (first == 0) return false;
    FirstStep(token) = 0;
    SteppedPlan::GoToStep(pet, token, first);
    return true;
}

bool Held(PetSprite& pet, VrelSprite* bed) { return pet.GetSpriteHoldingSprite1(bed) != nullptr; }

// Jumps onto the bed that have failed in this run of the plan.
int& FailedDocks(PlanToken& token) { return token.variables[1]; }

} // namespace

// ---- Sleeping on a bed ----

void PlanSleepOnSprite::Start(PetSprite& pet, PlanToken& token)
{
    VrelSprite* bed = token.target1.get();
    // A held bed wins over the third parameter: the pet walks up to it from step 1 without waiting
    // first. Otherwise a third parameter of 1 starts at step 3, past the walk and the jump.
    FirstStep(token) = !IsEmpty(bed) && Held(pet, bed) ? 1 : token.parameters[2] == 1 ? 3 : 0;
    FailedDocks(token) = 0;
}

void PlanSleepOnSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* bed = token.target1.get();
    if (IsEmpty(bed)) {
        Fail(pet);
        return;
    }
    const int step = StepOf(token.stepIndex);
    pet.KeepInFrontOfBed(bed, step == 3 || step == 4 || step == 6);
    if (PhaseOf(token.stepIndex) == eStepRun) {
        if (pet.IsSpriteInContainer1(bed)) {
            Fail(pet);
            return;
        }
        // The bounds 4 and 11 are compared with the packed index, which holds step and phase, not
        // with the step number from StepOf. In that range a bed picked up sends the pet back to
        // waiting.
        if (Held(pet, bed) && token.stepIndex >= 4 && token.stepIndex <= 11) {
            GoToStep(pet, token, 0);
            return;
        }
    }
    VrelSprite* other = token.target2.get();
    switch (token.stepIndex) {
    case Enter(0):
        if (TakeFirstStep(pet, token)) return;
        pet.WaitAndWatchSprite3(bed, UAction(1), false);
        pet.EyesTired();
        break;
    // A bed no longer held lets the plan go on to the walk. While it is held the wait repeats,
    // until stepSeconds reaches 11 and the plan fails.
    case MakePlanStepIndex(0, eStepSuccess):
        if (!Held(pet, bed)) break;
        if (token.stepSeconds < kMostWaitSeconds) GoToStep(pet, token, 0);
        else Fail(pet);
        break;
    case Enter(1):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.flags[0] = platform::GamePercent() < 10;
        pet.LocomoteToSprite1(bed);
        break;
    case Enter(2): {
        token.goToStep = Enter(0);
        pet.Perception().target = bed;
        pet.ResetDockingVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(27));
        d.marker = pet.GetSpriteRotation1(&pet);
        pet.BounceDockToSprite2(bed, -1);
        break;
    }
    // Failures 1 to 4 lead back to the walk and the fifth ends the plan; the count is cleared only
    // in Start, so a return to step 0 keeps it.
    case MakePlanStepIndex(2, eStepFailure):
        // A bed the pet can never get onto would have it walk up and jump for ever.
        if (++FailedDocks(token) >= kMostFailedDocks) Fail(pet);
        else GoToStep(pet, token, 1);
        break;
    case Enter(3):
        // A bed that is itself a pet always skips the lie-down. Otherwise the second parameter
        // must be 0 for the even chance to skip; with 1 the pet lies down and the success of step
        // 3 closes the plan without the sleep action.
        if ((platform::GamePercent() < 50 && token.parameters[1] == 0) || pet.IsThisAPet(bed)) {
            GoToStep(pet, token, 4);
            return;
        }
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(kLieDownAction), false, bed, other, true);
        break;
    // The pet is on the bed by now, so it can't just go back to waiting: step 6 has it jump off
    // first.
    case MakePlanStepIndex(3, eStepRun):
    case MakePlanStepIndex(4, eStepRun):
        if (Held(pet, bed)) GoToStep(pet, token, 6);
        break;
    case MakePlanStepIndex(3, eStepSuccess):
        if (token.parameters[1] == 1) GoToStep(pet, token, 5);
        break;
    case Enter(4):
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(token.parameters[0]), false, bed, other, true);
        break;
    case Enter(5): CloseWithReward(pet); break;
    case Enter(6):
        pet.Perception().target = nullptr;
        pet.ResetStack(eResetHard, 5);
        pet.SupressNextAutoTransition();
        pet.PlayUAction4(UAction(kJumpOffAction), false, bed, other, true);
        break;
    case MakePlanStepIndex(6, eStepSuccess): GoToStep(pet, token, 0); break;
    default: break;
    }
}

// ---- Putting a newborn to bed ----

namespace {

bool IsCarrier(const PlanToken& token) { return token.parameters[0] != 0; }

// The other pet's running goal token, or null when it has none or is gone.
GoalToken* OtherGoal(VrelSprite* other)
{
    auto* pet = dynamic_cast<PetSprite*>(other);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    return goals ? goals->GetActiveGoalToken() : nullptr;
}

// Whether the newborn has been seen running its part; until then the carrier waits for it.
int& PartnerJoined(PlanToken& token) { return token.variables[1]; }

// The goal the carrier queued on the newborn is still waiting in its stack: a newborn's writhing runs at a higher
// priority, so the newborn takes its part only when that ends.
bool StillQueued(PetSprite& carrier, VrelSprite* other)
{
    // The goal kind and both carrier pointers must match what Start passes to AddGoal, or the
    // queued goal would not be found.
    auto* pet = dynamic_cast<PetSprite*>(other);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    return goals && goals->GetCurrentGoalOf(eGoalPutToBed, &carrier, &carrier, 0);
}

} // namespace

void PlanPutToBed::Start(PetSprite& pet, PlanToken& token)
{
    FirstStep(token) = 0;
    PartnerJoined(token) = 0;
    if (!IsCarrier(token)) {
        FirstStep(token) = 6;
        return;
    }
    auto* newborn = dynamic_cast<PetSprite*>(token.target2.get());
    GoalManager* mine = pet.GetGoalManager();
    GoalToken* running = mine ? mine->GetActiveGoalToken() : nullptr;
    // The newborn's goal takes the carrier's own priority, or 98 when the carrier has no active
    // goal. If the newborn has no goal manager nothing is queued, and the carrier's first run
    // phase fails the plan.
    if (newborn && newborn->GetGoalManager())
        newborn->GetGoalManager()->AddGoal(
            GoalToken(eGoalPutToBed, running ? running->priority : 98, &pet, &pet, 0, 0, 0));
}

void PlanPutToBed::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* bed = token.target1.get();
    VrelSprite* other = token.target2.get();
    const bool carrier = IsCarrier(token);
    if (PhaseOf(token.stepIndex) == eStepRun) {
        // The two pets keep in step through each other's goal: a partner gone or doing something else ends it.
        GoalToken* theirs = OtherGoal(other);
        const bool joined = theirs && theirs->kind == eGoalPutToBed;
        if (joined) PartnerJoined(token) = 1;
        // The carrier gives the newborn as long to take its part as the newborn gives the carrier to bring it to bed.
        const bool waiting = carrier && !PartnerJoined(token) && token.planSeconds <= kMostNewbornWaitSeconds &&
                             StillQueued(pet, other);
        // Only the carrier may wait, and only until the newborn has once joined; after that a
        // newborn that leaves the goal ends the plan at once.
        if (!joined && !waiting) {
            Fail(pet);
            return;
        }
        if (carrier) {
            // The carrying check stops at step 2, where the newborn is put down; from there on the
            // pet carries nothing and the check would fail it.
            if (token.stepIndex < Enter(2) && (!pet.GetPetIAmCarrying() || pet.GetPetIAmCarrying() != other)) {
                Fail(pet);
                return;
            }
            if (IsEmpty(bed) || pet.IsSpriteInContainer1(bed) || Held(pet, bed)) {
                Fail(pet);
                return;
            }
        }
    }
    // A failed jump is left out because step 1 goes back to the walk and tries again. Other
    // failures also reset the partner's stack before ending this pet's plan.
    if (PhaseOf(token.stepIndex) == eStepFailure && token.stepIndex != MakePlanStepIndex(1, eStepFailure)) {
        if (auto* otherPet = dynamic_cast<PetSprite*>(other)) otherPet->ResetStack(eResetFinish, 5);
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        if (TakeFirstStep(pet, token)) return;
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.angles[2] = 32;
        pet.Perception().locomotion.distance = pet.mBodySize / 2;
        pet.LocomoteToSprite1(bed);
        break;
    case MakePlanStepIndex(0, eStepRun):
        // Running out of time is not a failure: at 20 seconds the newborn is put down wherever the
        // carrier stands, and the jump in step 1 does the same at 15.
        if (token.stepSeconds >= kMostCarrySeconds) GoToStep(pet, token, 2);
        break;
    case Enter(1): {
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(28));
        d.marker = rand2(32, 64);
        d.words[0] = 20;
        pet.BounceDockToSprite2(bed, -1);
        break;
    }
    case MakePlanStepIndex(1, eStepRun):
        if (token.stepSeconds >= kMostJumpSeconds) GoToStep(pet, token, 2);
        break;
    case MakePlanStepIndex(1, eStepFailure): GoToStep(pet, token, 0); break;
    case Enter(2):
        if (auto* newborn = dynamic_cast<PetSprite*>(other)) newborn->Perception().target = bed;
        pet.DropSprite2(UAction(78), nullptr);
        break;
    // Both pets run this step, the newborn coming from step 6. Actions 353 and 354 need a draw
    // below 1 and two pets that are not newborn; all other cases get 355 and 356.
    case Enter(3): {
        auto* otherPet = dynamic_cast<PetSprite*>(other);
        const bool grownUps = !pet.GetIsNewborn() && otherPet && !otherPet->GetIsNewborn();
        if (platform::GamePercent() < 1 && grownUps) pet.PlayMaltoUAction4(UAction(353), UAction(354), false, other);
        else pet.PlayMaltoUAction4(UAction(355), UAction(356), false, other);
        break;
    }
    case Enter(4):
        if (carrier) {
            GoToStep(pet, token, 5);
            return;
        }
        pet.PlayUAction4(UAction(455), false, bed, other, true);
        break;
    case Enter(5): CloseWithReward(pet); break;
    case Enter(6):
        token.goToStep = Enter(0);
        pet.WaitAndWatchSprite3(other, UAction(27), true);
        break;
    case MakePlanStepIndex(6, eStepRun): {
        GoalToken* theirs = OtherGoal(other);
        // Any step from 3 on counts, so the newborn still joins if the carrier has moved past the
        // start of step 3 between two checks. The plan kind is tested first because a step index
        // means something else in another plan.
        if (theirs && theirs->plan.kind == ePlanPutToBed && theirs->plan.stepIndex >= Enter(3))
            GoToStep(pet, token, 3);
        else if (token.stepSeconds > kMostNewbornWaitSeconds) Fail(pet);
        break;
    }
    case MakePlanStepIndex(6, eStepSuccess): GoToStep(pet, token, 6); break;
    default: break;
    }
}
