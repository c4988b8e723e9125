// Running, rolling, fleeing and scaring, claws and riding: a pet races about or rolls on a spot of the scene,
// runs off to be chased by a pet it likes, scares another pet, flees what frightens it (or a run target a script
// puts in the scene), sharpens its claws, and chases a moving toy to ride it.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalToken;

#define KOVI_FLEE_GOAL_CLASS(Name)                                                                                 \
    class Name final : public Goal {                                                                               \
    public:                                                                                                        \
        Name();                                                                                                    \
        Goal* Clone() const override { return new Name(*this); }                                                   \
        void Execute(CharacterSprite& pet, GoalToken& token) override;                                             \
        int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,                \
                   XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,              \
                   int& parameter2, int& parameter3) override;                                                     \
    };

KOVI_FLEE_GOAL_CLASS(GoalRideOnSprite)
KOVI_FLEE_GOAL_CLASS(GoalRollOnGround)
KOVI_FLEE_GOAL_CLASS(GoalRunAround)
KOVI_FLEE_GOAL_CLASS(GoalRunAwayFlirt)
KOVI_FLEE_GOAL_CLASS(GoalRunAwayFromSprite)
KOVI_FLEE_GOAL_CLASS(GoalScarePet)
KOVI_FLEE_GOAL_CLASS(GoalSharpenClawsOnSprite)
#undef KOVI_FLEE_GOAL_CLASS

namespace flee {

// A sprite whose adjective 2 is this is a run target; the run goal hands it on as its parameter.
constexpr int kRunTarget = 36;
// A failed flight is tried again until this many flights have run.
constexpr int kMostFlights = 4;
// Of 100 draws, how many pick a scratching spot of the scene over a scratchable toy when both are there.
constexpr int kSpotChance = 40;

// The ride goal's swat-instead switch and the flight's retry counter: the token's int after its plan.
int& SwitchOf(GoalToken& token);

} // namespace flee
