/*
 * Steps a pet through a meal, from a bowl or from a catch it holds, and notes it in the veterinary
 * history if there is one. The bowl plan walks up, docks at the rim and eats in steps 0 to 2, may
 * play a closing action in step 3, and ends at step 18. If someone else holds the bowl, it turns
 * aside to steps 9 and 10, following the holder and begging until the bowl is free or time runs
 * out. Its two flags and one variable in the token carry the retry and the begging time between
 * steps. The catch plan picks up, eats and closes.
 */
#include "Kovi/behaviour/plans/EatingPlans.h"

#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/VeterinaryHistory.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

namespace {


// Stores the pet's fatness at the moment of the call. A pet without a record or history eats all
// the same, with nothing noted.
void NoteMeal(PetSprite& pet, uint32_t code)
{
    KoviInfo* record = pet.GetKoviInfo();
    if (record && record->vetHistory)
        record->vetHistory->Record(code, PetSprite::GetPetBiorhythm2(&pet, eBioFatness), 60);
}

// Set when a dock fails, so that the next approach is made in a hurry.
bool& RetryApproach(PlanToken& token) { return token.flags[0]; }
// Begging at the holder is timed from the first beg, not from each repeat of the beg step.
bool& Begging(PlanToken& token) { return token.flags[1]; }
// Plan time of the first beg, meaningful only while Begging is true.
int& BegStart(PlanToken& token) { return token.variables[0]; }

// Marks a dock without a set angle; the rim point is then worked out from the pet's own rotation.
constexpr int kNoDockAngle = -999;
constexpr int kBowlAdjDockedStraight = 6;
// The dock that brings the head down to the rim.
constexpr int kBowlDockAction = 73;

} // namespace

void PlanEatDrinkFromBowl::Start(PetSprite&, PlanToken& token)
{
    RetryApproach(token) = false;
    Begging(token) = false;
}

void PlanEatDrinkFromBowl::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* bowl = token.target1.get();
    if (IsEmpty(bowl)) {
        Fail(pet);
        return;
    }
    GoalManager* goals = pet.GetGoalManager();
    const int step = StepOf(token.stepIndex);
    if (PhaseOf(token.stepIndex) == eStepRun) {
        // A loose bowl inside a container cannot be used, but a rooted one can. Step 3 is exempt,
        // as the eating is over by then.
        if (pet.IsSpriteInContainer1(bowl) && !bowl->GetRooted() && step != 3) {
            Fail(pet);
            return;
        }
        VrelSprite* holder = pet.GetSpriteHoldingSprite1(bowl);
        // Limited to steps before 3, or the begging steps would be sent back to step 9 on each
        // run.
        if (holder && holder != &pet && token.stepIndex < Enter(3)) {
            GoToStep(pet, token, 9);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(0): {
        Begging(token) = false;
        if (pet.AmIAttachedToSprite1(bowl)) pet.DetachSprites(-1, 666);
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.mode = 1;
        l.distance = 64;
        l.flags[0] = platform::GamePercent() < 10;
        l.flags[1] = RetryApproach(token);
        pet.mWalk.hurry = RetryApproach(token);
        pet.LocomoteToSprite1(bowl);
        break;
    }
    case Enter(1): {
        pet.DetachSprites(-1, 666);
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.action = kBowlDockAction;
        d.balls[0] = pet.MapFromUBall(UBall(10));
        pet.LookForward();
        pet.EyeTrackSprite1(bowl);
        const int turn = pet.GetSpriteRotation1(&pet);
        // This kind of bowl leaves the marker as the reset set it. For others a rotation of 40 is
        // kept, 90 becomes 50 and -100 becomes -50, while exactly 64 or 128 is kept as it is.
        if (bowl->GetAdjValue(eAdjFlavor) == kBowlAdjDockedStraight) {
            d.mode = 3;
        } else {
            // Facing more than a quarter turn away, the pet comes round only so far.
            d.marker = turn > 64 && turn < 128 ? 50 : turn < -64 && turn > -128 ? -50 : turn;
            d.mode = 1;
        }
        const XPoint rim = bowl->GetEatOffset(d.marker != kNoDockAngle ? d.marker : turn);
        d.words[0] = rim.x;
        d.words[1] = rim.y;
        pet.BounceDockToSprite2(bowl, -1);
        break;
    }
    case MakePlanStepIndex(1, eStepRun):
        // Measured in plan time, since failed docks bounce between steps 0 and 1 and the limit has
        // to cover all those tries together.
        if (token.planSeconds > kMostApproachSeconds) Fail(pet);
        break;
    case MakePlanStepIndex(1, eStepFailure):
        RetryApproach(token) = true;
        GoToStep(pet, token, 0);
        break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.EatDrinkFromBowl1(bowl);
        // Noted on entering the step, not on success, so a meal broken off is still recorded and a
        // second entry records again.
        NoteMeal(pet, kFedCode);
        break;
    case MakePlanStepIndex(2, eStepSuccess):
        // The trait sets a chance between 25 and 90 for going straight to the end. Otherwise the
        // finished step is left to the base class.
        if (platform::GamePercent() < pet.MapTraitToRange(0, 25, 90)) GoToStep(pet, token, 18);
        break;
    case Enter(3):
        token.goToStep = Enter(18);
        // Fullness 95 still plays 414; 96 plays 512.
        pet.PlayUAction4(UAction(PetSprite::GetPetBiorhythm2(&pet, eBioFullness) <= 95 ? 414 : 512), true, bowl,
                         Get_g_CursorSprite(), true);
        break;
    case MakePlanStepIndex(3, eStepSuccess): GoToStep(pet, token, 18); break;
    case Enter(9):
        if (!Begging(token)) {
            Begging(token) = true;
            BegStart(token) = token.planSeconds;
        }
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.distance = 32;
        pet.LocomoteToSprite1(bowl);
        break;
    case MakePlanStepIndex(9, eStepRun):
    case MakePlanStepIndex(10, eStepRun):
        // A holder who has moved off is followed again before anything else is checked. Whether
        // the bowl is free is then seen in step 9.
        if (step == 10 && !pet.IsLocomotionTargetReached(bowl)) {
            GoToStep(pet, token, 9);
            break;
        }
        if (!pet.GetSpriteHoldingSprite1(bowl)) {
            pet.ResetStack(eResetFinish, 5);
            // Step 0 clears Begging, so being held again later starts a new count.
            GoToStep(pet, token, 0);
        }
        break;
    case Enter(10):
        token.goToStep = Enter(9);
        pet.PlayUAction4(UAction(528), false, bowl, pet.GetSpriteHoldingSprite1(bowl), true);
        break;
    case MakePlanStepIndex(10, eStepSuccess):
        // Tested only when a beg action finishes. With begging begun at second 12, one ending at
        // 22 is repeated and one ending at 23 fails the plan.
        if (token.planSeconds - BegStart(token) <= kMostBegSeconds) GoToStep(pet, token, 10);
        else if (goals) goals->PlanFailure();
        break;
    case Enter(18): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanEatCapturedSprite::Start(PetSprite& pet, PlanToken& token)
{
    // Already in the mouth: no pick-up.
    VrelSprite* prey = token.target1.get();
    // A catch held on another ball still goes through the pick-up. A null target is left for Step
    // to fail.
    if (prey && pet.GetControlSprite() == prey && pet.mAttachBall == pet.MapFromUBall(UBall(3)))
        GoToStep(pet, token, 1);
}

void PlanEatCapturedSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* prey = token.target1.get();
    if (IsEmpty(prey)) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(prey, UAction(90), nullptr, true);
        break;
    case Enter(1):
        // Noted before the eating call, so the fatness stored is that from before the meal.
        NoteMeal(pet, kCatchCode);
        pet.EatCapturedSprite0();
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}
