// A cat that notices the sink jumps up on its ledge to drink (the drinking is the ledge behaviour's).
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalSinkDrink final : public Goal {
public:
    GoalSinkDrink();
    Goal* Clone() const override { return new GoalSinkDrink(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
