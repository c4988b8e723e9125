/*
 * Gets a pet onto a ledge and keeps it there for a bounded time, and runs the docking and drinking
 * at a sink. Start picks the ledge once and keeps it in the token, so later steps work on that
 * ledge even as the pet moves. Step is then called with the current step index and either issues
 * one pet action or moves the plan on.
 */
#include "Kovi/behaviour/plans/LedgePlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

#include <climits>
#include <cstdlib>

namespace {

using behaviorhelpers::At;

Ledge* LedgeOf(VrelSprite* sprite)
{
    // An empty target gives null, which lets ChooseLedge fall through to its next candidate.
    if (IsEmpty(sprite)) return nullptr;
    if (Ledge* under = sprite->GetCurrentLedge()) return under;
    return sprite->GetLedge();
}

Ledge* NearestLedgeForPets(PetSprite& pet)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return nullptr;
    tlvector<XTSmartPtr<Ledge>> ledges;
    area->GetLedgeList(ledges, false, false);
    const XPoint here = pet.GetSpriteLocation1(nullptr);
    Ledge* best = nullptr;
    long bestDistance = LONG_MAX;
    for (Ledge* ledge : ledges) {
        if (!ledge || !ledge->GetPetsAllowed()) continue;
        const XRect& b = ledge->GetBounds();
        // Horizontal distance is zero anywhere between the ends. With bounds 100 to 300, x = 40
        // gives 60, x = 200 gives 0 and x = 350 gives 50.
        const long dx = here.x < b.left ? b.left - here.x : here.x > b.right ? here.x - b.right : 0;
        const long dy = here.y - b.top;
        const long d = dx * dx + dy * dy;
        // Squared distances are enough for comparing, and they drop the sign of dy. On a tie the
        // ledge listed first stays; if none allows pets, best is still null.
        if (d < bestDistance) best = ledge, bestDistance = d;
    }
    return best;
}

// The end of the ledge nearer the pet: 6 the left, 7 the right.
EdgeName NearerEnd(PetSprite& pet, const Ledge& ledge)
{
    // With ends at 100 and 300 the middle is 200: x = 199 picks 6, while 200 itself picks 7.
    const XRect& b = ledge.GetBounds();
    return pet.GetSpriteLocation1(nullptr).x < (b.left + b.right) / 2 ? 6 : 7;
}

} // namespace

// ---- On a ledge ----

Ledge* PlanBeOnLedge::ChooseLedge(PetSprite& pet, const PlanToken& token)
{
    if (Ledge* ledge = LedgeOf(token.target2.get())) return ledge;
    GoalManager* goals = pet.GetGoalManager();
    GoalToken* goal = goals ? goals->GetActiveGoalToken() : nullptr;
    if (Ledge* ledge = goal ? LedgeOf(goal->target1.get()) : nullptr) return ledge;
    return NearestLedgeForPets(pet);
}

void PlanBeOnLedge::Start(PetSprite& pet, PlanToken& token)
{
    token.ledges[0] = ChooseLedge(pet, token);
    if (token.ledges[0].get()) return;
    // No way up: the failure is reported from the first step, which the goal reads as final.
    token.stepIndex = At(0, eStepFailure);
    Fail(pet);
}

void PlanBeOnLedge::Step(PetSprite& pet, PlanToken& token)
{
    Ledge* ledge = token.ledges[0].get();
    switch (token.stepIndex) {
    case Enter(0):
        if (!ledge) {
            Fail(pet);
            break;
        }
        // A pet already on the chosen ledge skips the jump and goes straight to the stay.
        if (pet.GetCurrentLedge() == ledge) GoToStep(pet, token, 1);
        else pet.JumpToLedge2(token.ledges[0], NearerEnd(pet, *ledge));
        break;
    case Enter(1):
        if (!ledge) {
            Fail(pet);
            break;
        }
        token.goToStep = Enter(0);
        pet.BeOnLedge1(token.ledges[0]);
        break;
    case At(1, eStepRun):
        // Running out of time is a normal end here: step 2 closes with a reward, not a failure.
        if (token.stepSeconds >= kMostSecondsOnLedge) GoToStep(pet, token, 2);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- The drink at the sink ----

void PlanSinkDrink::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* sink = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0):
        // The reset comes first so that the ball and flag set below survive into the dock.
        pet.ResetDockingVariables0();
        pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(25));
        pet.Perception().rotationTarget = pet.GetSpriteRotation1(&pet);
        pet.Perception().docking.flag = true;
        pet.BounceDockToSprite2(sink, -1);
        break;
    case Enter(1): pet.PlayCatAction4(kDrinkAction, false, sink, token.target2.get()); break;
    case Enter(2): pet.PlayCatAction4(kFinishAction, false, sink, token.target2.get()); break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}
