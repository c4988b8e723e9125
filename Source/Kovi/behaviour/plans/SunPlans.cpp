/*
 * Sends the pet to a randomly drawn spot and has it play its actions there, then closes the plan
 * with a reward. Both plans fail on entering step 0 when the region they need has no rectangles.
 * The spot is kept in the token, and entering step 0 again draws a new one.
 */
#include "Kovi/behaviour/plans/SunPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/core/XRegion.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/SunGoals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {

constexpr int kRestAction = 1;
constexpr int kSunAction = 424;
constexpr int kCloudAction = 425;

} // namespace

void PlanSunYourself::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        const XRegion& sunny = sun::RoomRegion(sun::kSunnyRegion);
        // This must come before the draw below, where a count of zero would be a division by zero.
        if (sunny.GetCount() < 1) {
            Fail(pet);
            return;
        }
        // The remainder picks the rectangle: with 3 rectangles, a draw of 7 gives number 1. Each
        // rectangle has a like chance whatever its size.
        const auto& r = sunny.GetRect(platform::GameDraw() % sunny.GetCount());
        token.variables[0] = int(r.left), token.variables[1] = int(r.top);
        token.variables[2] = int(r.right), token.variables[3] = int(r.bottom);
        token.variables[4] = rand2(int(r.left), int(r.right));
        token.variables[5] = rand2(int(r.top), int(r.bottom));
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.angles[0] = -64;
        pet.Perception().locomotion.angles[1] = 64;
        pet.LocomoteToPoint2(token.variables[4], token.variables[5]);
        break;
    }
    // Called at each update while the walk runs, so the walk can be ended before it reaches the
    // exact point.
    case MakePlanStepIndex(0, eStepRun): EndWalkWhereReached(pet); break;
    case Enter(1):
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(kRestAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(kSunAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanWatchClouds::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        // Only the presence of sky is tested; its rectangles play no part in choosing the spot.
        if (sun::RoomRegion(sun::kSkyRegion).GetCount() < 1) {
            Fail(pet);
            return;
        }
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.angles[0] = 100;
        pet.Perception().locomotion.angles[1] = -100;
        // Without shell globals a screen of 1024 by 768 is assumed.
        const XRect bounds = Get_ShlGlobals() ? Get_ShlGlobals()->mShlRect : XRect(0, 0, 1024, 768);
        // The left edge is added back so that the middle is right for a screen that does not begin
        // at 0: bounds of 100 to 1124 have their middle at 612, and the spot falls between about
        // 412 and 812.
        const int x = rand2(-kSpread, kSpread) + int(bounds.left) + int(bounds.right - bounds.left) / 2;
        const Area* area = g_Oberon.GetCurrentArea();
        // The horizon is asked for at the x just drawn, so x must come first. A horizon of 250
        // gives 280; with no current area the spot lies at 30.
        const int y = (area ? area->GetHorizonAt(XPoint(x, 0)) : 0) + kBelowHorizon;
        token.variables[4] = x, token.variables[5] = y;
        pet.LocomoteToPoint2(x, y);
        break;
    }
    case MakePlanStepIndex(0, eStepRun): EndWalkWhereReached(pet); break;
    case Enter(1):
        token.goToStep = Enter(0);
        pet.LookForward();
        pet.PlayUAction4(UAction(kCloudAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}
