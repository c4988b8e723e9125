// Eating: food held out by the user, a treat in the room, a bowl, or a catch the pet carries. The filter weighs
// hunger, energy and the kind of food; the execution sorts the food and starts the plan that fits.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalEat final : public Goal {
public:
    // Food kinds, kept in the token while the goal runs.
    enum FoodKind { kInContainer = 0, kLoose = 1, kCarried = 2, kBowl = 3, kSnubbed = 4 };
    // Attempts in a row after which the pet plays its give-up action instead of trying again.
    static constexpr int kTriesBeforeGivingUpAction = 3;
    // Restarts in all after which the goal ends: without it a pet could swat or give up for ever.
    static constexpr int kMostRestarts = 8;
    // Seconds out before a finicky pet snubs food rather than swatting it.
    static constexpr int kSnubAfterSeconds = 30;

    GoalEat();
    Goal* Clone() const override { return new GoalEat(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    static int& FoodKindOf(GoalToken& token);
    static int& TriesOf(GoalToken& token);
    static int& RestartsOf(GoalToken& token);
};
