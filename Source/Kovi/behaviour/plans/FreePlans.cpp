/*
 * Drives two fits of wild behaviour, each repeating one step as often as a number drawn in Start
 * says, then closing with a reward. The dashes run to random floor points and go on whether or not
 * the pet arrives. The shelf fit needs the carrying case throughout.
 */
#include "Kovi/behaviour/plans/FreePlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

namespace {

// A random point of the floor: below the horizon, inside the play area.
XPoint FloorPoint()
{
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect play = g ? g->mShlRect : XRect(0, 0, 1024, 768);
    const int x = rand2(int(play.left) + 40, int(play.right) - 40);
    const Area* area = g_Oberon.GetCurrentArea();
    // The horizon is read at the x just drawn, so x has to come first.
    const int horizon = area ? area->GetHorizonAt(XPoint(x, 0)) : int(play.top);
    const int top = std::max(horizon + 10, int(play.top));
    // The inner max keeps the range from turning over: with a bottom of 768 and a horizon of 745,
    // both ends are 755.
    return XPoint(x, rand2(top, std::max(top, int(play.bottom) - 20)));
}

} // namespace

void PlanInsanity::Start(PetSprite&, PlanToken& token) { token.variables[0] = rand2(kFewestDashes, kMostDashes); }

void PlanInsanity::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0):
        pet.PlayUAction4(UAction(kWildAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(1): {
        const XPoint to = FloorPoint();
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.mode = kDashGait;
        pet.LocomoteToPoint2(to.x, to.y);
        break;
    }
    case MakePlanStepIndex(1, eStepRun):
        if (token.stepSeconds >= kDashSeconds) GoToStep(pet, token, 2);
        break;
    // A failed dash counts like one that arrives, so an unreachable point cannot hold up the fit.
    case MakePlanStepIndex(1, eStepFailure):
    case MakePlanStepIndex(1, eStepSuccess): GoToStep(pet, token, 2); break;
    case Enter(2):
        // A draw of 4 falls to 3, 2, 1 and 0, giving four dashes; the wild action of step 0 is not
        // repeated.
        if (--token.variables[0] > 0) GoToStep(pet, token, 1);
        else CloseWithReward(pet);
        break;
    default: break;
    }
}

void PlanBounceOffShelf::Start(PetSprite& pet, PlanToken& token)
{
    if (!pet.IsShelfHere0() || !Get_g_Case()) {
        Fail(pet);
        return;
    }
    token.variables[0] = rand2(kFewestKnocks, kMostKnocks);
}

void PlanBounceOffShelf::Step(PetSprite& pet, PlanToken& token)
{
    Sprite_Case* box = Get_g_Case();
    if (!box) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        pet.LocomoteToSprite1(box);
        break;
    case Enter(1):
        pet.ResetDockingVariables0();
        pet.BounceDockToSprite2(box, -1);
        break;
    case Enter(2):
        pet.KnockRandomToyOffShelf();
        pet.PlayUAction4(UAction(PlanInsanity::kWildAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case MakePlanStepIndex(2, eStepSuccess):
        // A draw of 2 repeats the step after the first success but not after the second.
        if (--token.variables[0] > 0) GoToStep(pet, token, 2);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}
