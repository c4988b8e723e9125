/*
 * Runs a pet's digging as a step machine in which PlanDig::Start settles the hole in target2 and
 * Step acts on each step's entry, run and outcome. Steps 0 to 3 get clear of the case, walk, dock
 * and dig; step 4 drops the carried object or takes one out; steps 7 and 8 dock again and fill,
 * and step 9 closes. Steps 5 and 6 are a second way back to the hole for the filling half.
 * Outcomes without a case here are left to SteppedPlan. The counters and the dock angle live in
 * the token's variables, so they last from step to step.
 */
#include "Kovi/behaviour/plans/DigPlans.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"

#include <algorithm>

#include "Engine/core/XMath.h"
#include "Engine/core/XRegion.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/Fudger.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

namespace {

using behaviorhelpers::Draw, behaviorhelpers::At;

// Tells whether this token is still the plan of the pet's active goal, for use after a call that
// may have changed goals. The address is compared first, so the token's kind is read only once it
// is known to be the active plan. Without a goal manager or an active goal the answer is false.
bool Holds(PetSprite& pet, const PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active && &active->plan == &token && token.kind == ePlanDig;
}

// A missing hole and a negative size both count as depth 0.
int Depth(VrelSprite* hole) { return hole ? std::max(0, hole->GetAdjValue(eAdjSize)) : 0; }

// Slots 0 and 1 are taken by the point FindOrMakeHole draws, so these begin at 2. DigSlack is the
// dock angle for step 2, kept here so that a repeated dock uses the same side.
int& DigSlack(PlanToken& token) { return token.variables[2]; }
int& Digs(PlanToken& token) { return token.variables[3]; }
int& Fills(PlanToken& token) { return token.variables[4]; }
// Any value other than 1 means digging for what lies in the hole.
bool Burying(const PlanToken& token) { return token.parameters[0] == 1; }

// Getting clear of the carrying case before the pet digs (a shelf in the scene means the case stands there).
void ClearOfCaseEnter(PetSprite& pet, PlanToken& token, int next)
{
    Sprite_Case* theCase = Get_g_Case();
    // With no shelf or no case there is nothing to avoid, and the step is skipped without a walk.
    if (!pet.IsShelfHere0() || !theCase) {
        SteppedPlan::GoToStep(pet, token, next);
        return;
    }
    pet.ResetLocomoteVariables0();
    XTPoint<int> corner;
    pet.TargetACornerToAvoidSprite(theCase, &corner);
    pet.LocomoteToPoint2(corner.x, corner.y);
}

void ClearOfCaseRun(PetSprite& pet, PlanToken& token, int next)
{
    Sprite_Case* theCase = Get_g_Case();
    const XPoint at = pet.GetSpriteLocation1(nullptr);
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect play = g ? g->mShlRect : XRect();
    const bool inside = at.x >= play.left && at.y >= play.top && at.x < play.right && at.y < play.bottom;
    // Stays in the step while the pet overlaps the case or stands outside the play area. Right and
    // bottom edges count as outside: with a right edge of 800, x = 799 passes and x = 800 does
    // not. Once clear, the walk is cut short rather than finished.
    if ((theCase && pet.AmIOverlappingWithSprite1(theCase)) || !inside) return;
    pet.ResetStack(eResetFinish, 5);
    SteppedPlan::GoToStep(pet, token, next);
}

// A hole for the pet: the one given, one to bury into, or a new one at a random point of the scene's dig region.
VrelSprite* FindOrMakeHole(PetSprite& pet, PlanToken& token)
{
    if (VrelSprite* hole = pet.GetHoleToBuryInto()) return hole;
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return nullptr;
    const XRegion& region = area->GetAdjRegion(0);
    // An empty region would make the draw below run from 0 to -1.
    if (region.GetCount() == 0) return nullptr;
    // The rectangle is picked by index, whatever its size, so a small one is as likely as a large
    // one.
    const XTRect<int, long>& r = region.GetRect(rand2(0, region.GetCount() - 1));
    token.variables[0] = rand2(int(r.left), int(r.right));
    token.variables[1] = rand2(int(r.top), int(r.bottom));
    return area->MakeHoleHere(XPoint(token.variables[0], token.variables[1]));
}

} // namespace

void PlanDig::ChangeDepth(VrelSprite* hole, int delta)
{
    if (!hole) return;
    // Depth 90 plus 25 stops at 100, and depth 10 minus 25 stops at 0.
    hole->SetAdjValue(eAdjSize, std::clamp(Depth(hole) + delta, 0, kFullDepth));
}

void PlanDig::Start(PetSprite& pet, PlanToken& token)
{
    // Only Start clears the counts. A return to step 0 keeps them, so the limits hold for the
    // whole plan.
    Digs(token) = 0;
    Fills(token) = 0;
    if (!IsEmpty(token.target2.get())) return;
    if (VrelSprite* hole = FindOrMakeHole(pet, token)) {
        token.target2 = hole;
        return;
    }
    pet.DetachSprites(5, 666);
    Fail(pet);
}

void PlanDig::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* hole = token.target2.get();
    if (IsEmpty(hole)) {
        Fail(pet);
        return;
    }
    const int step = StepOf(token.stepIndex);
    // While burying, losing the object before the hole is ready ends the plan. From step 4 on the
    // pet is meant to have let go of it, so the test stops at step 3.
    if (PhaseOf(token.stepIndex) == eStepRun && Burying(token) && step <= 3 &&
        !pet.AmIAttachedToSprite1(token.target1.get())) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): ClearOfCaseEnter(pet, token, 1); break;
    case At(0, eStepRun): ClearOfCaseRun(pet, token, 1); break;
    // The walk ended without the run check finding the pet clear, so the plan gives up.
    case At(0, eStepSuccess): Fail(pet); break;
    case Enter(1): {
        token.goToStep = Enter(0);
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        if (!Burying(token)) {
            l.mode = 4;
            l.flags[1] = false;
            pet.LookForward();
        }
        l.words[1] = 32;
        l.angles[0] = -96;
        l.angles[1] = 96;
        l.flags[0] = Draw() < 25;
        pet.LocomoteToSprite1(hole);
        break;
    }
    case At(1, eStepSuccess):
        DigSlack(token) = rand2(-64, 64);
        GoToStep(pet, token, 2);
        break;
    case Enter(2): {
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(25));
        d.marker = DigSlack(token);
        pet.BounceDockToSprite2(hole, -1);
        // The dock call may have ended this plan, so the look is given only if the token is still
        // active.
        if (Holds(pet, token)) pet.LookAtSprite1(hole);
        break;
    }
    case At(2, eStepFailure):
        if (token.stepSeconds < kDockSeconds) GoToStep(pet, token, 2);
        else Fail(pet);
        break;
    case Enter(3):
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(kDigAction), false, token.target1.get(), hole, true);
        break;
    // From depth 0 the digs give 25, 50, 75 and 100, and the fourth leads to step 4 without being
    // counted. If the depth never moves, the eighth finished dig leads on instead.
    case At(3, eStepSuccess):
        ChangeDepth(hole, kDepthStep);
        if (Depth(hole) >= kFullDepth) {
            GoToStep(pet, token, 4);
        } else if (++Digs(token) >= kMostDigs) {
            platform::Trace(platform::kTraceBehaviour, "pet %d: the hole stays at depth %d after %d digs: on",
                            int(pet.GetSessionID()), Depth(hole), kMostDigs);
            GoToStep(pet, token, 4);
        } else if (Draw() < 10) {
            // Now and then the pet digs on from another side.
            DigSlack(token) = rand2(-64, 64);
            GoToStep(pet, token, 2);
        } else {
            GoToStep(pet, token, 3);
        }
        break;
    case Enter(4):
        token.goToStep = Enter(0);
        if (Burying(token)) {
            pet.DropSprite2(UAction(kDropAction), hole);
            break;
        }
        if (VrelSprite* found = pet.MyGet1VrelByAdj(false, hole, -1)) {
            // What is found becomes the first target, so the fill action in step 8 is given it
            // too.
            token.target1 = found;
            pet.PickUpSprite4(found, UAction(kTakeAction), hole, false);
        } else {
            GoToStep(pet, token, 7);
        }
        break;
    case At(4, eStepSuccess): GoToStep(pet, token, 7); break;
    case Enter(5): ClearOfCaseEnter(pet, token, 6); break;
    case At(5, eStepRun): ClearOfCaseRun(pet, token, 6); break;
    case At(5, eStepSuccess): Fail(pet); break;
    case Enter(6):
        // Points at step 5, not 0, because step 0 leads on through digging again.
        token.goToStep = Enter(5);
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.words[1] = 32;
        pet.LocomoteToSprite1(hole);
        break;
    case Enter(7): {
        token.goToStep = Enter(5);
        pet.ResetDockingVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(26));
        // The angle is taken around the pet's present heading, unlike the dig dock's, and may
        // leave the range: 100 + 60 = 160 wraps to -96.
        d.marker = NormalizeAngleFunc(pet.GetSpriteRotation1(&pet) + rand2(-64, 64));
        d.words[0] = 5;
        pet.BounceDockToSprite2(hole, -1);
        if (Holds(pet, token)) pet.LookAtSprite1(hole);
        break;
    }
    case Enter(8):
        token.goToStep = Enter(5);
        pet.PlayUAction4(UAction(kFillAction), false, token.target1.get(), hole, true);
        break;
    case At(8, eStepSuccess):
        ChangeDepth(hole, -kDepthStep);
        if (Depth(hole) <= 0) {
            GoToStep(pet, token, 9);
        } else if (++Fills(token) >= kMostFills) {
            platform::Trace(platform::kTraceBehaviour, "pet %d: the hole stays at depth %d after %d fills: on",
                            int(pet.GetSessionID()), Depth(hole), kMostFills);
            GoToStep(pet, token, 9);
        } else {
            GoToStep(pet, token, 8);
        }
        break;
    case Enter(9): CloseWithReward(pet); break;
    default: break;
    }
}
