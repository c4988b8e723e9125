// A pet misbehaving on its own: a naughty action played at the user, or the toys knocked out of the case and
// swatted about. The urge is the pet's inherited goal attitude 4.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalNaughty final : public Goal {
public:
    // Of 100 draws, how many play a naughty action rather than make a mess.
    static constexpr int kActionChance = 80;
    static constexpr int kFirstAction = 575;
    static constexpr int kLastAction = 578;

    GoalNaughty();
    Goal* Clone() const override { return new GoalNaughty(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // While the pet generates goals of its own and is free to act, with no target offered.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
