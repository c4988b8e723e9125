#include "Kovi/behaviour/plans/HoopPlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/goals/ToyGameGoals.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"

namespace {

using behaviorhelpers::CloseDistance;

// Where the hoop stood when the plan began; the side the run-up starts from (-1 left of it, 1 right).
int& HoopX(PlanToken& token) { return token.variables[0]; }
int& HoopY(PlanToken& token) { return token.variables[1]; }
int& Side(PlanToken& token) { return token.variables[2]; }
// The height the run-up keeps (see LineUpPoint).
int& LineUpY(PlanToken& token) { return token.variables[3]; }

void WalkTo(PetSprite& pet, int x, int y)
{
    pet.ResetLocomoteVariables0();
    pet.LocomoteToPoint2(x, y);
}

} // namespace

XPoint PlanJumpThroughHoop::LineUpPoint(PetSprite& pet, VrelSprite& hoop)
{
    const int feetBelowMiddle = pet.GetDrawRect().bottom - pet.GetSpriteLocation1(nullptr).y;
    return XPoint(pet.GetSpriteLocation1(&hoop).x, pet.GetSpriteDrawRect1(&hoop).bottom - feetBelowMiddle);
}

void PlanJumpThroughHoop::Start(PetSprite& pet, PlanToken& token)
{
    VrelSprite* hoop = GoalJumpThroughHoop::FreeHoop(pet, token.target1.get());
    if (!hoop) {
        Fail(pet);
        return;
    }
    const XPoint at = pet.GetSpriteLocation1(hoop);
    HoopX(token) = int(at.x), HoopY(token) = int(at.y);
    Side(token) = pet.GetSpriteLocation1(nullptr).x < at.x ? -1 : 1;
    LineUpY(token) = LineUpPoint(pet, *hoop).y;
}

void PlanJumpThroughHoop::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* hoop = GoalJumpThroughHoop::FreeHoop(pet, token.target1.get());
    // A hoop moved before the leap spoils the run-up; once the leap has begun the pet may knock it about.
    const bool beforeLeap = StepOf(token.stepIndex) < kLeapStep || token.stepIndex == Enter(kLeapStep);
    const bool moved = !hoop || pet.GetSpriteLocation1(hoop) != XPoint(HoopX(token), HoopY(token));
    if (beforeLeap && PhaseOf(token.stepIndex) != eStepFailure && moved) {
        Fail(pet);
        return;
    }
    const int runUp = kRunUpCloseDistances * CloseDistance(pet);
    switch (token.stepIndex) {
    case Enter(0): WalkTo(pet, HoopX(token) + Side(token) * runUp, LineUpY(token)); break;
    // A short step towards the hoop leaves the pet facing it.
    case Enter(1):
        WalkTo(pet, HoopX(token) + Side(token) * (runUp - CloseDistance(pet) / 4), LineUpY(token));
        break;
    case Enter(kLeapStep): pet.PlayUAction4(kLeap, false, hoop, nullptr, true); break;
    case Enter(3): WalkTo(pet, HoopX(token) - Side(token) * runUp, LineUpY(token)); break;
    case Enter(4): CloseWithReward(pet); break;
    default: break;
    }
}
