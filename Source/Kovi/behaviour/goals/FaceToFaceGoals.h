// Two pets idle together: they meet nose to nose and play one of five pairs of actions.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalIdleWithPet final : public Goal {
public:
    GoalIdleWithPet();
    Goal* Clone() const override { return new GoalIdleWithPet(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // Proposed towards a pet nearby (event 19), or answering its invitation, between pets whose affinity kind is
    // 1 on both sides.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
