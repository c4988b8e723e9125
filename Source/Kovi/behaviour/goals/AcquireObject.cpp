/*
 * Chooses how a pet gets at an object and writes the matching plan into the goal's token. RouteTo
 * picks the route, PlanOf maps it to a plan number, and Start joins the two, ending the goal when
 * no plan results. The swat count is kept by the goal manager for its active goal, not here.
 */
#include "Kovi/behaviour/goals/AcquireObject.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Trace.h"

namespace acquire {

Route RouteTo(PetSprite& pet, VrelSprite* object)
{
    if (!object || object == Get_EmptySprite()) return Route::kGiveUp;
    const bool rooted = object->GetRooted();
    // The strong container is tested before the ordinary one, so it gives up rather than swats. A
    // rooted object skips both tests and is approached where it is.
    if (pet.IsSpriteInStrongContainer1(object) && !rooted) return Route::kGiveUp;
    if (pet.IsSpriteInContainer1(object) && !rooted) return Route::kSwat;
    if (pet.GetControlSprite() == object) return Route::kHeld;
    if (pet.CanIPounce() && pet.IsSpriteBeingHeldByCursor1(object)) return Route::kSnag;
    return pet.GetAdjValue(eAdjChrz) != 0 ? Route::kPickUp : Route::kStalk;
}

int PlanOf(Route route, int heldPlan)
{
    switch (route) {
    case Route::kSwat: return ePlanSwatSprite;
    case Route::kSnag: return ePlanSnagHangFromSprite;
    case Route::kPickUp: return ePlanPickUpSprite;
    case Route::kStalk: return ePlanStalkAttackSprite;
    case Route::kHeld: return heldPlan;
    case Route::kGiveUp: break;
    }
    return eNoPlan;
}

Route Start(PetSprite& pet, GoalToken& token, VrelSprite* object, int heldPlan)
{
    return Start(pet, token, object, RouteTo(pet, object), heldPlan);
}

Route Start(PetSprite& pet, GoalToken& token, VrelSprite* object, Route route, int heldPlan)
{
    GoalManager* goals = pet.GetGoalManager();
    // Only the active goal's own token is counted and capped. Four swats are let through; the
    // fifth request becomes kGiveUp and finishes the goal below.
    if (route == Route::kSwat && goals && &token == goals->GetActiveGoalToken()) {
        if (goals->GetActiveGoalSwats() >= kMostSwats) {
            platform::Trace(platform::kTraceBehaviour, "pet %d: goal %d gives up after %d swats", int(pet.GetSessionID()),
                            int(token.kind), kMostSwats);
            route = Route::kGiveUp;
        } else {
            goals->CountActiveGoalSwat();
        }
    }
    const int plan = PlanOf(route, heldPlan);
    // This also catches kHeld when the caller passed eNoPlan as its held plan, so a finished goal
    // is always reported as kGiveUp.
    if (plan == eNoPlan) {
        token.status = eGoalFinished;
        return Route::kGiveUp;
    }
    token.plan.kind = plan;
    token.plan.target1 = object;
    if (route == Route::kSnag || route == Route::kPickUp || route == Route::kStalk) {
        token.plan.parameters[0] = 0;
        token.plan.parameters[1] = 1;
    }
    return route;
}

} // namespace acquire
