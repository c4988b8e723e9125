// How a goal gets hold of the object it wants before it uses it: several goals (eating, play, fetch, spraying)
// route the same way. A strong container that is not rooted ends the goal; a container is swatted at; a loose
// object is snagged from the hand by a pet that pounces, else picked up (dogs) or stalked (cats); an object the
// pet already carries goes to the goal's own plan.
#pragma once
#include "Kovi/behaviour/engine/BehaviorTypes.h"

#include <cstdint>

class GoalToken;
class PetSprite;
class VrelSprite;

namespace acquire {

enum class Route { kGiveUp, kSwat, kSnag, kPickUp, kStalk, kHeld };

// A goal that keeps swatting a toy that never comes out would loop for ever: this many swats per goal, then the
// goal ends.
constexpr int kMostSwats = 4;

// The route to the object for this pet now. An empty object gives up.
Route RouteTo(PetSprite& pet, VrelSprite* object);
// The plan of a route: 96, 83, 64, 92; the held plan for kHeld; eNoPlan when giving up.
int PlanOf(Route route, int heldPlan);

// Writes the route's plan into the running token (its first target the object, the snag, pick-up and stalk with
// parameters 0 and 1). Giving up, or a swat past the cap for this goal, sets the token finished (the cap is
// traced). Answers the route taken (kGiveUp when it ended the goal).
Route Start(PetSprite& pet, GoalToken& token, VrelSprite* object, int heldPlan);
// Starts a route already chosen; the same rules as Start.
Route Start(PetSprite& pet, GoalToken& token, VrelSprite* object, Route route, int heldPlan);

} // namespace acquire
