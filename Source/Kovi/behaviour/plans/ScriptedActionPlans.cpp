/*
 * Runs three small step machines that play actions through the pet and end by closing or failing
 * the plan. The lonely plan loops on a mope until company turns up, and leaves its find in the
 * first target for the greeting and then for the goal. It keeps the other pet seen so far in the
 * third target and the mope count in values[0]. The other two play their piece in step 0 and close
 * in step 1.
 */
#include "Kovi/behaviour/plans/ScriptedActionPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

#include <cstdlib>

namespace {

constexpr int kMopeAction = 502;
constexpr int kCompanyAction = 505;
constexpr int kTurnCloseEnough = 24;
constexpr int kMostTurnSeconds = 11;
// The hand counts as moving until it has been still this many frames.
constexpr int kHandStillFrames = 10;
constexpr int kMopesBeforeGivingUp = 2;
constexpr int kGiveUpAbove = 74;

// The other pet found on entry, kept with the plan.
XTSmartPtr<VrelSprite>& SuitablePet(PlanToken& token) { return token.target3; }

VrelSprite* FindSuitablePet(PetSprite& pet)
{
    XTSmartPtr<CharacterSprite> found;
    return pet.GetOtherSuitablePet(found, -1) ? found.get() : nullptr;
}

} // namespace

void PlanLonely::Start(PetSprite& pet, PlanToken& token)
{
    token.values[0] = 0;
    // A pet already there at the start fills the slot and so does not count as company; only one
    // found while the slot is empty ends the mope.
    SuitablePet(token) = FindSuitablePet(pet);
}

void PlanLonely::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    CursorSprite* cursor = Get_g_CursorSprite();
    switch (token.stepIndex) {
    case Enter(0): {
        const int heading = rand2(-10, 10);
        // A small error is left alone: at rotation 30 a heading of 10 differs by 20 and goes
        // straight to the mope, while a heading of 0 differs by 30 and makes the pet turn.
        if (std::abs(heading - pet.GetSpriteRotation1(&pet)) > kTurnCloseEnough) {
            pet.BounceToRotation1(heading);
            pet.LookForward();
        } else {
            GoToStep(pet, token, 1);
        }
        break;
    }
    case MakePlanStepIndex(0, eStepFailure):
        if (token.stepSeconds < kMostTurnSeconds) GoToStep(pet, token, 0);
        else if (goals) goals->PlanFailure();
        break;
    case Enter(1):
        pet.PlayUAction4(UAction(kMopeAction), false, token.target1.get(), token.target2.get(), true);
        pet.EyesSad();
        break;
    case MakePlanStepIndex(1, eStepRun):
        if (cursor && cursor->GetStillFrames() < kHandStillFrames) {
            token.target1 = cursor;
        } else if (!SuitablePet(token)) {
            VrelSprite* found = FindSuitablePet(pet);
            if (!found) break;
            SuitablePet(token) = found;
            token.target1 = found;
        } else {
            break;
        }
        // The mope is still running here, so the stack is reset before the greeting is played.
        pet.ResetStack(eResetSoft, 5);
        GoToStep(pet, token, 2);
        break;
    case MakePlanStepIndex(1, eStepSuccess):
        ++token.values[0];
        // Mopes 1 and 2 always lead to another; from the third on, a draw of 75 or more gives up.
        if (token.values[0] > kMopesBeforeGivingUp && platform::GamePercent() > kGiveUpAbove) {
            if (goals) goals->PlanFailure();
        } else {
            GoToStep(pet, token, 1);
        }
        break;
    case Enter(2): {
        VrelSprite* company = token.target1.get();
        pet.PlayUAction4(UAction(kCompanyAction), false, company, token.target2.get(), true);
        // The null test comes first, since a missing company and a missing cursor would otherwise
        // compare equal and count as the hand.
        if (company && company == static_cast<VrelSprite*>(cursor)) pet.LookAtUser();
        else pet.LookAtSprite1(company);
        pet.EyesNormal();
        break;
    }
    case Enter(3):
        // The goal's next stage follows the company found.
        if (goals) goals->GetActiveGoalToken()->target1 = token.target1;
        CloseWithReward(pet);
        break;
    default: break;
    }
}

void PlanLookAroundAtToys::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): pet.LookAroundAtToys1(UAction(1)); break;
    case Enter(1): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanMetascript::Start(PetSprite& pet, PlanToken& token)
{
    if (token.parameters[2] == 1) GoToStep(pet, token, 2);
}

void PlanMetascript::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        const int action = token.parameters[0];
        const bool flag = token.parameters[1] != 0;
        VrelSprite* target1 = token.target1.get();
        VrelSprite* target2 = token.target2.get();
        // From 100000 up the number is handed on whole, with nothing subtracted; an eAdjChrz of 1
        // picks the dog call and any other value the cat call.
        if (action < kFirstSpeciesAction) pet.PlayUAction4(UAction(action), flag, target1, target2, true);
        else if (pet.GetAdjValue(eAdjChrz) == 1) pet.PlayDogAction4(action, flag, target1, target2);
        else pet.PlayCatAction4(action, flag, target1, target2);
        break;
    }
    case Enter(1): CloseWithReward(pet); break;
    case Enter(2): pet.GimmeSpace0(); break;
    case MakePlanStepIndex(2, eStepSuccess): GoToStep(pet, token, 0); break;
    default: break;
    }
}
